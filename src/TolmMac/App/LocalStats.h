#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace tolm {

class SettingsStore;

// Usage counts kept on this Mac only, stored as JSON under "stats.local".
struct LocalStats {
    static inline const QString key = QStringLiteral("stats.local");
    static constexpr qsizetype activeDaysLimit = 400;
    // Seconds from 1970 to the reference date of the stored "firstUse" (1 January 2001, UTC).
    static constexpr double referenceDateOffset = 978'307'200;

    qint64 tasksSent = 0;
    qint64 approvalsAnswered = 0;
    double awakeSeconds = 0;
    // "yyyy-MM-dd", in the order they were added, no duplicates.
    QStringList activeDays;
    // Seconds since 1970.
    double firstUse = 0;

    struct Streaks {
        int current = 0;
        int longest = 0;
        friend bool operator==(const Streaks&, const Streaks&) = default;
    };

    // A fresh record first used at `now` (seconds since 1970).
    static LocalStats fresh(double now);
    // The stored record, or a fresh one when there is none or it is not a JSON object. Each field is read on
    // its own: one that is missing or of the wrong type takes its default and the others are kept, so that
    // the next save does not erase the user's counts.
    static LocalStats load(const SettingsStore& defaults, double now);
    static LocalStats decode(const QByteArray& data, double now);
    QByteArray encode() const;
    void save(SettingsStore& defaults) const;

    // Adds the day of `moment` in the system's time zone, keeping the newest 400 days.
    void markActive(const QDateTime& moment);
    static QString dayString(const QDate& day);
    static Streaks streaks(const QStringList& days, const QDate& today);

    friend bool operator==(const LocalStats&, const LocalStats&) = default;
};

} // namespace tolm
