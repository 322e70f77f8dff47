/*
 * Converts the usage record to and from JSON in the settings store and works out streaks of active
 * days. Loading goes through decode, which starts from a fresh record and overwrites just the
 * fields that read well; saving goes through encode. Marking a day changes the record in memory
 * alone, so it lasts only once save is called.
 */
#include "TolmMac/App/LocalStats.h"

#include "TolmMac/Awake/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolm {

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");
// A stored lid-closed time beyond a century is not one this Mac could have spent.
constexpr double awakeSecondsLimit = 100.0 * 366 * 24 * 3600;

// Counts only grow from 0; a negative or unreasonably large one was not written by this application.
qint64 wholeCount(const QJsonValue& value) {
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    // The range is checked before the cast, because converting a double that does not fit into
    // qint64 is undefined. The bound lies just below 2^53, up to which a double holds every whole
    // number exactly. A fraction such as 2.5 gives 0, not 2.
    if (!std::isfinite(number) || number != std::floor(number) || number < 0 || number > 9.0e15) {
        return 0;
    }
    return static_cast<qint64>(number);
}

double awakeDuration(const QJsonValue& value) {
    if (!value.isDouble()) {
        return 0;
    }
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || seconds < 0 || seconds > awakeSecondsLimit) {
        return 0;
    }
    return seconds;
}

QDate parseDay(const QString& text) {
    if (text.size() != 10) {
        return {};
    }
    return QDate::fromString(text, dayFormat);
}

// Drops entries from the front, where the earliest added are: 401 days lose the first one. The
// order of adding decides, not the dates themselves.
void keepNewest(QStringList& days) {
    if (days.size() > LocalStats::activeDaysLimit) {
        days = days.mid(days.size() - LocalStats::activeDaysLimit);
    }
}

} // namespace

LocalStats LocalStats::fresh(double now) {
    LocalStats stats;
    stats.firstUse = now;
    return stats;
}

LocalStats LocalStats::load(const SettingsStore& defaults, double now) {
    const std::optional<QByteArray> data = defaults.data(key);
    return data ? decode(*data, now) : fresh(now);
}

LocalStats LocalStats::decode(const QByteArray& data, double now) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return fresh(now);
    }
    const QJsonObject object = document.object();
    LocalStats stats = fresh(now);
    stats.tasksSent = wholeCount(object.value(QStringLiteral("tasksSent")));
    stats.approvalsAnswered = wholeCount(object.value(QStringLiteral("approvalsAnswered")));
    stats.awakeSeconds = awakeDuration(object.value(QStringLiteral("awakeSeconds")));
    const QJsonValue firstUse = object.value(QStringLiteral("firstUse"));
    if (firstUse.isDouble() && std::isfinite(firstUse.toDouble())) {
        // The stored value counts from 2001 and the field from 1970, so a stored 0 becomes
        // 978307200; encode subtracts the same offset. Without a usable number the field keeps
        // `now` from the fresh record.
        stats.firstUse = firstUse.toDouble() + referenceDateOffset;
    }
    QSet<QString> seen;
    for (const QJsonValue& day : object.value(QStringLiteral("activeDays")).toArray()) {
        // The first of several equal days keeps its place. The text is not checked as a date here;
        // streaks skips what it cannot parse.
        if (day.isString() && !seen.contains(day.toString())) {
            seen.insert(day.toString());
            stats.activeDays.append(day.toString());
        }
    }
    keepNewest(stats.activeDays);
    return stats;
}

QByteArray LocalStats::encode() const {
    QJsonObject object;
    object.insert(QStringLiteral("tasksSent"), static_cast<double>(tasksSent));
    object.insert(QStringLiteral("approvalsAnswered"), static_cast<double>(approvalsAnswered));
    // JSON has no form for NaN or infinity, so 0 is written in their place.
    object.insert(QStringLiteral("awakeSeconds"), std::isfinite(awakeSeconds) ? awakeSeconds : 0.0);
    object.insert(QStringLiteral("activeDays"), QJsonArray::fromStringList(activeDays));
    object.insert(QStringLiteral("firstUse"), std::isfinite(firstUse) ? firstUse - referenceDateOffset : 0.0);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void LocalStats::save(SettingsStore& defaults) const {
    defaults.setData(key, encode());
}

void LocalStats::markActive(const QDateTime& moment) {
    const QString day = dayString(moment.toLocalTime().date());
    if (activeDays.contains(day)) {
        return;
    }
    activeDays.append(day);
    keepNewest(activeDays);
}

QString LocalStats::dayString(const QDate& day) {
    return day.toString(dayFormat);
}

LocalStats::Streaks LocalStats::streaks(const QStringList& days, const QDate& today) {
    QList<QDate> sorted;
    for (const QString& text : days) {
        const QDate day = parseDay(text);
        if (day.isValid()) {
            sorted.append(day);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    // std::unique removes only neighbours, so the sort must come first. A repeated day left in
    // would be 0 days from its twin and restart the run at 1.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    Streaks result;
    int run = 0;
    for (qsizetype index = 0; index < sorted.size(); ++index) {
        // Days 1, 2, 3 and 5 of a month give runs of 1, 2, 3 and 1, so the longest is 3.
        run = index > 0 && sorted[index - 1].daysTo(sorted[index]) == 1 ? run + 1 : 1;
        result.longest = std::max(result.longest, run);
    }
    const QSet<QDate> present(sorted.cbegin(), sorted.cend());
    QDate cursor = today;
    // A day without activity so far does not end the streak: with today the 6th and the 4th and
    // 5th active, counting starts at the 5th and gives 2. If the 5th is missing too, the result is
    // 0.
    if (!present.contains(cursor)) {
        cursor = cursor.addDays(-1);
    }
    while (present.contains(cursor)) {
        ++result.current;
        cursor = cursor.addDays(-1);
    }
    return result;
}

} // namespace tolm
