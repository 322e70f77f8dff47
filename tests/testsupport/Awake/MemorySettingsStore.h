/*
 * Keeps settings in a hash that tests can fill or inspect directly, without raising the write
 * count.
 */
#pragma once

#include "TolmMac/Awake/SettingsStore.h"

#include <QHash>

namespace tolm {

// User defaults held in memory, for tests.
class MemorySettingsStore final : public SettingsStore {
public:
    QHash<QString, QByteArray> values;
    int writes = 0;

    std::optional<QByteArray> data(const QString& key) const override {
        const auto found = values.constFind(key);
        // A missing key gives an empty optional, while a stored empty value gives an optional
        // holding empty bytes.
        return found == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    void setData(const QString& key, const QByteArray& value) override {
        values.insert(key, value);
        ++writes;
    }
};

} // namespace tolm
