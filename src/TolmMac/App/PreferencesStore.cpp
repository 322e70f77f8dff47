#include "TolmMac/App/PreferencesStore.h"

#include "TolmCore/AtomicFile.h"
#include "TolmCore/CappedFile.h"
#include "TolmMac/Support/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <system_error>

namespace tolm {

namespace {

const QString dataKey = QStringLiteral("data");

} // namespace

PreferencesStore::PreferencesStore(QString file)
    : m_file(std::move(file)) {
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) {
        return;
    }
    const std::optional<QByteArray> bytes = CappedFile::read(m_file, fileLimit);
    const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    if (!document.isObject()) {
        qCWarning(Log::app()) << "preferences unreadable, starting empty";
        return;
    }
    m_values = document.object();
}

QString PreferencesStore::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.json"));
}

std::optional<QJsonValue> PreferencesStore::value(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void PreferencesStore::setValue(const QString& key, const QJsonValue& value) {
    m_values.insert(key, value);
    write();
}

void PreferencesStore::remove(const QString& key) {
    m_values.remove(key);
    write();
}

std::optional<QByteArray> PreferencesStore::data(const QString& key) const {
    const std::optional<QJsonValue> stored = value(key);
    if (!stored || !stored->isObject() || stored->toObject().size() != 1) {
        return std::nullopt;
    }
    const QJsonValue encoded = stored->toObject().value(dataKey);
    if (!encoded.isString()) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

void PreferencesStore::setData(const QString& key, const QByteArray& value) {
    setValue(key, QJsonObject{{dataKey, QString::fromLatin1(value.toBase64())}});
}

void PreferencesStore::write() const {
    if (m_file.isEmpty()) {
        return;
    }
    try {
        AtomicFile::createFolders(QFileInfo(m_file).path());
        AtomicFile::write(m_file, QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    } catch (const std::system_error& error) {
        qCWarning(Log::app()) << "preferences not saved:" << error.what();
    }
}

} // namespace tolm
