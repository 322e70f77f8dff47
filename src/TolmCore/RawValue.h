#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <optional>

namespace tolm {

// Specialised by each string enumeration the wire carries: `cases` lists its values beside their raw
// values, e.g. `static constexpr std::array cases{std::pair{Role::user, QLatin1String("user")}}`.
template <typename Enum> struct RawValueTable;

template <typename Enum> QString rawValue(Enum value) {
    for (const auto& [candidate, raw] : RawValueTable<Enum>::cases) {
        if (candidate == value) {
            return QString(raw);
        }
    }
    return {};
}

// Nothing for a raw value the enumeration does not know.
template <typename Enum> std::optional<Enum> fromRawValue(QStringView raw) {
    for (const auto& [candidate, known] : RawValueTable<Enum>::cases) {
        if (raw == known) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace tolm
