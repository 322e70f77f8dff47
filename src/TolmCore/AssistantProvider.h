#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The three assistants, in display order; the raw value is what the service, the socket and the
// connector's files carry.
enum class AssistantProvider { claude, codex, quib };

namespace AssistantProviders {

const QList<AssistantProvider>& allCases();
QString rawValue(AssistantProvider provider);
// Nothing for an unknown raw value; decoders skip the item that carries it.
std::optional<AssistantProvider> fromRawValue(const QString& rawValue);
QString displayName(AssistantProvider provider);

} // namespace AssistantProviders

} // namespace tolm
