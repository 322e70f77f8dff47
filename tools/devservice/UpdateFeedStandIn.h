#pragma once

#include "devservice/HttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tolm::devservice {

// The web site's application update feed: "latest.json" in the "macapp" (production) and "macappdev"
// (development) folders. A folder answers 404 until a feed is published in it.
class UpdateFeedStandIn {
public:
    explicit UpdateFeedStandIn(HttpServer& server);

    static inline const QString production = QStringLiteral("macapp");
    static inline const QString development = QStringLiteral("macappdev");

    // What GET "/<folder>/latest.json" answers from now on.
    void publish(const QString& folder, QByteArray body, int status = 200);
    static QString path(const QString& folder) { return u'/' + folder + QStringLiteral("/latest.json"); }

private:
    struct Answer {
        int status = 404;
        QByteArray body;
    };

    QHash<QString, Answer> m_answers;
};

} // namespace tolm::devservice
