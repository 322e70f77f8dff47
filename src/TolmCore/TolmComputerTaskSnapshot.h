#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tolm {

struct TolmComputerTaskReference;

// The activity of one computer task as the service reports it; read strictly, then verified.
struct TolmComputerTaskSnapshot {
    enum class Status { running, completed, failed, interrupted, unknown };

    struct Item {
        enum class Kind { output, status, review, tool, command };

        QString id;
        Kind kind = Kind::output;
        QString text;
        double at = 0;
        bool final = false;
        std::optional<QString> label;
        std::optional<QString> status;
        std::optional<QString> command;

        friend bool operator==(const Item&, const Item&) = default;
    };

    QString taskId;
    QString provider;
    Status status = Status::unknown;
    bool connected = false;
    bool needsReview = false;
    QString revision;
    QList<Item> items;
    bool truncated = false;
    std::optional<QString> sessionId;

    // Throws DecodingError for a missing or mistyped key, or an unknown status or item kind.
    static TolmComputerTaskSnapshot decode(const QJsonValue& value);

    // Throws Error "Task activity could not be verified." when the snapshot is not about the
    // reference's task or breaks one of its limits.
    void validate(const TolmComputerTaskReference& reference) const;

    bool finished() const;
    // The item a task card shows.
    std::optional<Item> latest() const;

    friend bool operator==(const TolmComputerTaskSnapshot&, const TolmComputerTaskSnapshot&) = default;
};

} // namespace tolm
