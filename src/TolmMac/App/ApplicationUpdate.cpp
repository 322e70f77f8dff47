/*
 * Asks the feed for a newer release and holds the one on offer. Both checks await the same request
 * and pass their result to setOffered(), which signals only a real change; they differ in timing,
 * notices and the handling of failure.
 */
#include "TolmMac/App/ApplicationUpdate.h"

#include "TolmCore/Clock.h"
#include "TolmMac/App/NoticeBoard.h"
#include "TolmMac/App/UpdateChecker.h"

#include <QPointer>

namespace tolm {

ApplicationUpdate::ApplicationUpdate(Feed feed, Clock& clock, NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_clock(clock)
    , m_notices(notices) {}

QString ApplicationUpdate::availableSentence(const QString& version) {
    return QStringLiteral("Tolm ") + version + QStringLiteral(" is available.");
}

void ApplicationUpdate::setOffered(std::optional<AppRelease> release) {
    // The comparison covers version, address and notes, so changed notes alone also signal.
    if (release == m_offered) {
        return;
    }
    m_offered = std::move(release);
    Q_EMIT offeredChanged();
}

QCoro::Task<> ApplicationUpdate::checkWhenDue() {
    const qint64 now = m_clock.monotonicMilliseconds();
    // At exactly 21,600,000 ms the check is not yet due; one millisecond later it is.
    if (m_lastCheck && now - *m_lastCheck <= intervalMilliseconds) {
        co_return;
    }
    // Noted before the wait, so a second call during the request returns early and a failed check
    // also uses up the interval. checkNow() leaves this time alone.
    m_lastCheck = now;
    QPointer<ApplicationUpdate> self(this);
    const UpdateChecker::Outcome outcome = co_await UpdateChecker::outcome(
        m_feed.transport, m_feed.address, m_feed.currentVersion, m_feed.websiteHost);
    // The object may be destroyed while the request is pending; no member may be touched before
    // this test.
    if (!self) {
        co_return;
    }
    setOffered(outcome.kind == UpdateChecker::Outcome::Kind::available ? outcome.release : std::nullopt);
}

QCoro::Task<> ApplicationUpdate::checkNow() {
    QPointer<ApplicationUpdate> self(this);
    const UpdateChecker::Outcome outcome = co_await UpdateChecker::outcome(
        m_feed.transport, m_feed.address, m_feed.currentVersion, m_feed.websiteHost);
    if (!self) {
        co_return;
    }
    switch (outcome.kind) {
    case UpdateChecker::Outcome::Kind::available:
        setOffered(outcome.release);
        m_notices.show(Notice::Tone::info, availableSentence(outcome.release->version));
        break;
    case UpdateChecker::Outcome::Kind::upToDate:
        setOffered(std::nullopt);
        m_notices.show(Notice::Tone::success, upToDate);
        break;
    case UpdateChecker::Outcome::Kind::failed:
        m_notices.show(Notice::Tone::warning, checkFailed);
        break;
    }
}

} // namespace tolm
