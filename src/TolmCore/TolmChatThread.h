#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm {

// One chat thread as listed or found by search. Read strictly.
struct TolmChatThread {
    struct Match {
        std::optional<QString> messageId;
        QString excerpt;

        friend bool operator==(const Match&, const Match&) = default;
    };

    QString id;
    std::optional<QString> title;
    std::optional<QString> kind;
    std::optional<bool> pinned;
    std::optional<Match> match;

    static TolmChatThread decode(const QJsonValue& value);
    QString displayTitle() const;

    friend bool operator==(const TolmChatThread&, const TolmChatThread&) = default;
};

} // namespace tolm
