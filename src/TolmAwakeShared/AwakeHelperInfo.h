#pragma once

#include <QJsonObject>
#include <QString>

namespace tolm {

// What the daemon is: its protocol and version. Daemon to application.
struct AwakeHelperInfo {
    qint64 protocolVersion = 0;
    QString helperVersion;

    AwakeHelperInfo() = default;
    AwakeHelperInfo(qint64 protocolVersion, QString helperVersion)
        : protocolVersion(protocolVersion)
        , helperVersion(std::move(helperVersion)) {}

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static AwakeHelperInfo fromJson(const QJsonObject& object);

    friend bool operator==(const AwakeHelperInfo&, const AwakeHelperInfo&) = default;
};

} // namespace tolm
