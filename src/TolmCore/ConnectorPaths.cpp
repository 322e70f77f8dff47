/*
 * Computes the connector's paths by joining fixed relative paths to a home folder. The constructor
 * strips the home's trailing separators once, and each accessor goes through underHome() for the
 * join.
 */
#include "TolmCore/ConnectorPaths.h"

namespace tolm {

namespace {

QString withoutTrailingSeparators(QString path) {
    // Stops at one character so that the root folder "/" survives; "//" also becomes "/".
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

const QString configDirectoryPath = QStringLiteral("Library/Application Support/TolmConnector");
// Built from the constant above, which must stay first because constants in one file are
// initialised in order.
const QString currentPath = configDirectoryPath + QStringLiteral("/current");

} // namespace

ConnectorPaths::ConnectorPaths(const QString& home)
    : m_home(withoutTrailingSeparators(home)) {}

// Strips `home` again because outside callers may pass it raw. The root is the case that still
// ends in a slash: "/" and "Library" give "/Library". `relative` must not begin with a separator,
// since it is appended as it stands.
QString ConnectorPaths::underHome(const QString& home, const QString& relative) {
    const QString base = withoutTrailingSeparators(home);
    return base.endsWith(u'/') ? base + relative : base + u'/' + relative;
}

QString ConnectorPaths::configDirectory() const {
    return underHome(m_home, configDirectoryPath);
}

QString ConnectorPaths::config() const {
    return underHome(m_home, configDirectoryPath + QStringLiteral("/config.json"));
}

QString ConnectorPaths::status() const {
    return underHome(m_home, configDirectoryPath + QStringLiteral("/status.json"));
}

QString ConnectorPaths::current() const {
    return underHome(m_home, currentPath);
}

QString ConnectorPaths::bundleMarker() const {
    return underHome(m_home, currentPath + QStringLiteral("/.tolm-bundle.json"));
}

QString ConnectorPaths::node() const {
    return underHome(m_home, currentPath + QStringLiteral("/runtime/node"));
}

QString ConnectorPaths::cli() const {
    return underHome(m_home, currentPath + QStringLiteral("/connector/cli.mjs"));
}

QString ConnectorPaths::command() const {
    return underHome(m_home, QStringLiteral(".local/bin/tolm-connector"));
}

QString ConnectorPaths::launchAgent() const {
    return underHome(m_home, QStringLiteral("Library/LaunchAgents/com.ardenfel.connector.plist"));
}

} // namespace tolm
