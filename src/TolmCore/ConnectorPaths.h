#pragma once

#include <QString>

namespace tolm {

// Where the connector keeps its files under one home folder. Every path is computed on use and none
// touches the disk.
class ConnectorPaths {
public:
    // A trailing separator on `home` is ignored, so "/home/me" and "/home/me/" give the same paths.
    explicit ConnectorPaths(const QString& home);

    const QString& home() const { return m_home; }
    QString configDirectory() const;
    QString config() const;
    QString status() const;
    QString current() const;
    QString bundleMarker() const;
    QString node() const;
    QString cli() const;
    QString command() const;
    QString launchAgent() const;

    // `relative` joined to `home` with exactly one separator.
    static QString underHome(const QString& home, const QString& relative);

    friend bool operator==(const ConnectorPaths&, const ConnectorPaths&) = default;

private:
    QString m_home;
};

} // namespace tolm
