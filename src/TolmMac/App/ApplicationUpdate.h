#pragma once

#include "TolmMac/App/AppRelease.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

class Clock;
class HttpTransport;
class NoticeBoard;

namespace testing {
class ModelStateWriter;
}

// The newer release of the application on offer, learnt from the web site's feed: quietly at most every
// 6 hours, or at once when the user asks, then with a notice of the outcome.
class ApplicationUpdate final : public QObject {
    Q_OBJECT

public:
    struct Feed {
        HttpTransport& transport;
        QUrl address;
        QString currentVersion;
        QString websiteHost;
    };

    static constexpr qint64 intervalMilliseconds = 21'600'000;
    static inline const QString upToDate = QStringLiteral("Tolm is up to date.");
    static inline const QString checkFailed =
        QStringLiteral("Tolm could not check for updates. Try again later.");
    static QString availableSentence(const QString& version);

    ApplicationUpdate(Feed feed, Clock& clock, NoticeBoard& notices, QObject* parent = nullptr);

    const std::optional<AppRelease>& offered() const { return m_offered; }

    // The quiet check, when the last one is more than the interval ago; a failed check clears the offer.
    QCoro::Task<> checkWhenDue();
    // The user's check: keeps the offer on a failure and says what came of it.
    QCoro::Task<> checkNow();

Q_SIGNALS:
    void offeredChanged();

private:
    friend class testing::ModelStateWriter;

    void setOffered(std::optional<AppRelease> release);

    Feed m_feed;
    Clock& m_clock;
    NoticeBoard& m_notices;
    std::optional<AppRelease> m_offered;
    std::optional<qint64> m_lastCheck;
};

} // namespace tolm
