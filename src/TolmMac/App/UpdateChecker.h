#pragma once

#include "TolmMac/App/AppRelease.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

class HttpTransport;

// Learns of a newer release of the application from the web site's feed. It only reports: nothing is
// downloaded or installed, and every problem folds into `failed`.
namespace UpdateChecker {

struct Outcome {
    enum class Kind { available, upToDate, failed };

    Kind kind = Kind::failed;
    // Only with `available`.
    std::optional<AppRelease> release;

    static Outcome available(AppRelease release) { return {Kind::available, std::move(release)}; }
    static Outcome upToDate() { return {Kind::upToDate, std::nullopt}; }
    static Outcome failed() { return {Kind::failed, std::nullopt}; }

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline constexpr qint64 timeoutMilliseconds = 15'000;
// A feed must be smaller than this.
inline constexpr qint64 feedLimit = 65'536;

// GETs the feed with the user agent "tolm-mac/<current>"; only a 200 answer under 64 KiB is read.
QCoro::Task<Outcome> outcome(HttpTransport& transport, QUrl feed, QString current, QString websiteHost);
// The decision on the feed's body: a valid release (a version, an "https" address on the web site's own
// host) newer than the running version is `available`; a running version that does not parse is up to date.
Outcome outcome(const QByteArray& body, const QString& current, const QString& websiteHost);

// The scheme and host exactly as written in an address, or nothing when it has none.
std::optional<QString> writtenScheme(const QString& address);
std::optional<QString> writtenHost(const QString& address);

} // namespace UpdateChecker

} // namespace tolm
