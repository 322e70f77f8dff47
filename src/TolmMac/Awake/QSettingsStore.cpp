/*
 * Keeps byte arrays under string keys in an INI file through QSettings, writing each change out at
 * once.
 */
#include "TolmMac/Awake/QSettingsStore.h"

namespace tolm {

QSettingsStore::QSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Tolm"), QStringLiteral("Tolm for Mac"))) {}

QSettingsStore::QSettingsStore(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

std::optional<QByteArray> QSettingsStore::data(const QString& key) const {
    const QVariant value = m_settings->value(key);
    // A missing key gives an invalid QVariant and so nothing. A value of another type, such as a
    // plain string, is not converted either.
    if (value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value.toByteArray();
}

void QSettingsStore::setData(const QString& key, const QByteArray& value) {
    m_settings->setValue(key, value);
    // setValue alone may leave the change in memory until QSettings next synchronizes.
    m_settings->sync();
}

} // namespace tolm
