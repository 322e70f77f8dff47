#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace tolm {

// major.minor.patch, ordered numerically. Pre-release labels are dropped when reading.
struct SemanticVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    static std::optional<SemanticVersion> parse(const QString& text);
    QString description() const;

    friend auto operator<=>(const SemanticVersion&, const SemanticVersion&) = default;
};

} // namespace tolm
