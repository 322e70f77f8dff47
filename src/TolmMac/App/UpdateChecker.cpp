/*
 * Fetches a release feed and decides whether it offers a newer version than the running one. The
 * coroutine makes the request and passes the body to the second outcome overload, which decides
 * from its arguments alone. That one accepts a release only if its version parses and its address
 * is valid, uses https and names the expected host. writtenScheme and writtenHost read these parts
 * from the address text itself.
 */
#include "TolmMac/App/UpdateChecker.h"

#include "TolmCore/SemanticVersion.h"
#include "TolmMac/Support/HttpTransport.h"

#include <QRegularExpression>

namespace tolm::UpdateChecker {

QCoro::Task<Outcome> outcome(HttpTransport& transport, QUrl feed, QString current, QString websiteHost) {
    HttpRequest request;
    request.url = feed;
    request.setHeader("User-Agent", "tolm-mac/" + current.toUtf8());
    request.idleTimeoutMilliseconds = timeoutMilliseconds;
    request.totalTimeoutMilliseconds = timeoutMilliseconds;
    // The transport's limit and the check below agree: the largest body accepted is one byte under
    // feedLimit.
    request.maxResponseBytes = feedLimit - 1;
    HttpResponse response;
    try {
        response = co_await transport.send(std::move(request));
    } catch (...) {
        co_return Outcome::failed();
    }
    if (response.status != 200 || response.body.size() >= feedLimit) {
        co_return Outcome::failed();
    }
    co_return outcome(response.body, current, websiteHost);
}

Outcome outcome(const QByteArray& body, const QString& current, const QString& websiteHost) {
    const std::optional<AppRelease> release = AppRelease::decode(body);
    if (!release) {
        return Outcome::failed();
    }
    const std::optional<SemanticVersion> offered = SemanticVersion::parse(release->version);
    if (!offered || !QUrl(release->url, QUrl::StrictMode).isValid()) {
        return Outcome::failed();
    }
    // Both comparisons are case-sensitive and use the text as written, whereas QUrl would lower
    // the case first. An address beginning with "HTTPS" is therefore refused.
    if (writtenScheme(release->url) != QStringLiteral("https") || writtenHost(release->url) != websiteHost) {
        return Outcome::failed();
    }
    const std::optional<SemanticVersion> running = SemanticVersion::parse(current);
    // An equal or older offer counts as up to date, and so does a running version that cannot be
    // parsed.
    if (!running || !(*running < *offered)) {
        return Outcome::upToDate();
    }
    return Outcome::available(*release);
}

std::optional<QString> writtenScheme(const QString& address) {
    const qsizetype colon = address.indexOf(u':');
    // Covers both a missing colon (-1) and an empty scheme (0).
    if (colon <= 0) {
        return std::nullopt;
    }
    const QString scheme = address.left(colon);
    for (const QChar character : scheme) {
        // isLetterOrNumber also accepts letters outside ASCII, so the second test is needed to
        // refuse them.
        if (!(character.isLetterOrNumber() || character == u'+' || character == u'-' || character == u'.') ||
            character.unicode() > 0x7f) {
            return std::nullopt;
        }
    }
    return scheme;
}

std::optional<QString> writtenHost(const QString& address) {
    const std::optional<QString> scheme = writtenScheme(address);
    if (!scheme) {
        return std::nullopt;
    }
    const QString rest = address.mid(scheme->size() + 1);
    if (!rest.startsWith(QStringLiteral("//"))) {
        return std::nullopt;
    }
    QString authority = rest.mid(2);
    // The authority is cut off first, so that an "@" or ":" in the path or query cannot be taken
    // for part of it.
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0) {
        authority.truncate(end);
    }
    // Drops user information up to the last "@"; without one, lastIndexOf gives -1 and the whole
    // text stays. "a@b:8443" becomes "b:8443" here and "b" once the port is removed.
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    QString host = authority;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        // Brackets protect the colons inside them from the port rule: "[x]:443" has its closing
        // bracket at 2, so one character from position 1 gives "x". An unclosed bracket gives no
        // host.
        host = close < 0 ? QString() : authority.mid(1, close - 1);
    } else if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
        host = authority.left(colon);
    }
    if (host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}

} // namespace tolm::UpdateChecker
