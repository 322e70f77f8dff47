#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/MacSessionState.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tolm {

// One assistant session on a linked Mac.
struct MacSession {
    // Unique within its device and provider.
    QString id;
    QString deviceId;
    AssistantProvider provider = AssistantProvider::claude;
    // Raw, as the service sends it; may hold the assistant's markup.
    QString title;
    QString cwd;
    MacSessionState state = MacSessionState::offline;
    bool connected = false;
    std::optional<QString> model;

    // "<deviceId>/<provider>/<id>": the identity of a session wherever per-session state is kept.
    QString conversationKey() const;
    // Connected and ready or busy.
    bool selectable() const;
    // The visible title, or "<provider name> session" when nothing of the title is visible.
    QString displayTitle() const;

    // The title without the assistant's leading wrapper blocks and pasted content.
    static QString visibleTitle(const QString& title);
    static QString withoutPastes(const QString& text);

    friend bool operator==(const MacSession&, const MacSession&) = default;
};

// Equal sessions have equal keys.
size_t qHash(const MacSession& session, size_t seed = 0) noexcept;

} // namespace tolm
