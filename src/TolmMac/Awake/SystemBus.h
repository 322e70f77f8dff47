#pragma once

#include <QProcessEnvironment>
#include <QString>

class QDBusConnection;

namespace tolm::SystemBus {

// Whether a system bus can be found at all: an address in the environment or the standard socket. Where
// none can, nothing connects, so the D-Bus library is never loaded for nothing.
bool findable(const QProcessEnvironment& environment, const QString& root = QStringLiteral("/"));

// Whether the named service is running on the bus now (not merely activatable).
bool serviceRuns(const QDBusConnection& bus, const QString& service);

} // namespace tolm::SystemBus
