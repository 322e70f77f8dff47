#include "TolmCore/TolmComputerTaskSnapshot.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/StrictJSON.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolmComputerTaskReference.h"

#include <QSet>

#include <cmath>

namespace tolm {

namespace {

TolmComputerTaskSnapshot::Status readStatus(const QString& raw) {
    using Status = TolmComputerTaskSnapshot::Status;
    static const QList<std::pair<QString, Status>> table{{QStringLiteral("running"), Status::running},
                                                         {QStringLiteral("completed"), Status::completed},
                                                         {QStringLiteral("failed"), Status::failed},
                                                         {QStringLiteral("interrupted"), Status::interrupted},
                                                         {QStringLiteral("unknown"), Status::unknown}};
    for (const auto& [name, status] : table) {
        if (name == raw) {
            return status;
        }
    }
    throw DecodingError(QStringLiteral("Unknown task status."));
}

TolmComputerTaskSnapshot::Item::Kind readKind(const QString& raw) {
    using Kind = TolmComputerTaskSnapshot::Item::Kind;
    static const QList<std::pair<QString, Kind>> table{{QStringLiteral("output"), Kind::output},
                                                       {QStringLiteral("status"), Kind::status},
                                                       {QStringLiteral("review"), Kind::review},
                                                       {QStringLiteral("tool"), Kind::tool},
                                                       {QStringLiteral("command"), Kind::command}};
    for (const auto& [name, kind] : table) {
        if (name == raw) {
            return kind;
        }
    }
    throw DecodingError(QStringLiteral("Unknown activity kind."));
}

TolmComputerTaskSnapshot::Item readItem(const QJsonValue& value) {
    const QJsonObject object = StrictJSON::object(value, "an activity item");
    TolmComputerTaskSnapshot::Item item;
    item.id = StrictJSON::requiredString(object, QStringLiteral("id"));
    item.kind = readKind(StrictJSON::requiredString(object, QStringLiteral("kind")));
    item.text = StrictJSON::requiredString(object, QStringLiteral("text"));
    item.at = StrictJSON::requiredDouble(object, QStringLiteral("at"));
    item.final = StrictJSON::requiredBool(object, QStringLiteral("final"));
    item.label = StrictJSON::optionalString(object, QStringLiteral("label"));
    item.status = StrictJSON::optionalString(object, QStringLiteral("status"));
    item.command = StrictJSON::optionalString(object, QStringLiteral("command"));
    return item;
}

qsizetype utf8Size(const QString& text) {
    return text.toUtf8().size();
}

bool itemWithinLimits(const TolmComputerTaskSnapshot::Item& item) {
    return !item.id.isEmpty() && !Text::exceedsGraphemes(item.id, 200) && std::isfinite(item.at) &&
           item.at >= 0 && utf8Size(item.text) <= 2048 &&
           (!item.command || utf8Size(*item.command) <= 2000) &&
           (!item.label || utf8Size(*item.label) <= 160);
}

} // namespace

TolmComputerTaskSnapshot TolmComputerTaskSnapshot::decode(const QJsonValue& value) {
    const QJsonObject object = StrictJSON::object(value, "a task snapshot");
    TolmComputerTaskSnapshot snapshot;
    snapshot.taskId = StrictJSON::requiredString(object, QStringLiteral("taskId"));
    snapshot.provider = StrictJSON::requiredString(object, QStringLiteral("provider"));
    snapshot.status = readStatus(StrictJSON::requiredString(object, QStringLiteral("status")));
    snapshot.connected = StrictJSON::requiredBool(object, QStringLiteral("connected"));
    snapshot.needsReview = StrictJSON::requiredBool(object, QStringLiteral("needsReview"));
    snapshot.revision = StrictJSON::requiredString(object, QStringLiteral("revision"));
    const QJsonArray items = StrictJSON::requiredArray(object, QStringLiteral("items"));
    snapshot.items.reserve(items.size());
    for (const QJsonValue& item : items) {
        snapshot.items.append(readItem(item));
    }
    snapshot.truncated = StrictJSON::requiredBool(object, QStringLiteral("truncated"));
    snapshot.sessionId = StrictJSON::optionalString(object, QStringLiteral("sessionId"));
    return snapshot;
}

void TolmComputerTaskSnapshot::validate(const TolmComputerTaskReference& reference) const {
    const auto unverified = [] { return Error(QStringLiteral("Task activity could not be verified.")); };
    if (taskId != reference.taskId || provider != reference.provider) {
        throw unverified();
    }
    if (revision.size() != 64 || !Text::isLowercaseHex(revision)) {
        throw unverified();
    }
    if (items.size() > 32) {
        throw unverified();
    }
    QSet<QString> seen;
    for (const Item& item : items) {
        if (seen.contains(item.id)) {
            throw unverified();
        }
        seen.insert(item.id);
    }
    for (const Item& item : items) {
        if (!itemWithinLimits(item)) {
            throw unverified();
        }
    }
    if (sessionId && Text::exceedsGraphemes(*sessionId, 512)) {
        throw unverified();
    }
}

bool TolmComputerTaskSnapshot::finished() const {
    return status == Status::completed || status == Status::failed || status == Status::interrupted;
}

std::optional<TolmComputerTaskSnapshot::Item> TolmComputerTaskSnapshot::latest() const {
    if (finished()) {
        for (auto item = items.crbegin(); item != items.crend(); ++item) {
            if (item->kind == Item::Kind::output && item->final && !item->text.isEmpty()) {
                return *item;
            }
        }
    }
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        if (item->kind != Item::Kind::status &&
            (!item->text.isEmpty() || (item->command && !item->command->isEmpty()))) {
            return *item;
        }
    }
    return std::nullopt;
}

} // namespace tolm
