/*
 * Supplies the application's version text and its settings, parsed from a size-limited JSON file
 * and kept for the life of the process.
 */
#include "TolmMac/Support/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolm::Bundle {

QString shortVersion() {
    const QString version = QStringLiteral(TOLM_SHORT_VERSION);
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

QString settingsFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TolmMac.settings.json"));
}

QVariantMap readSettingsFile(const QString& path) {
    constexpr qint64 limit = 64 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Asking for one byte past the limit tells a file of exactly 65536 bytes, which is accepted,
    // from a longer one, which is refused.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap{};
}

QVariantMap information() {
    // Initialised on the first call only, so a changed file takes effect at the next start.
    static const QVariantMap settings = readSettingsFile(settingsFilePath());
    return settings;
}

} // namespace tolm::Bundle
