/*
 * Reads the activity of a computer task in two steps. decode() checks keys, types and known names;
 * validate() then compares the result with the expected reference and applies the size limits.
 * decode() does not call validate(), so a caller that needs verified data has to do so before
 * using the snapshot. latest() goes by the order of the items and not by their times.
 */
#include "TolmCore/TolmComputerTaskSnapshot.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolmComputerTaskReference.h"

#include <QSet>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

namespace {

// The match is exact, so "Running" throws. The text "unknown" is a status of its own and not the
// fallback for other texts.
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

// An unlisted kind throws, and as decode() does not catch it, one such item fails the whole
// snapshot.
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
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmComputerTaskSnapshot::Item item;
    item.id = reader.requiredText("id"_L1);
    item.kind = readKind(reader.requiredText("kind"_L1));
    item.text = reader.requiredText("text"_L1);
    // The range of the time is not checked here; itemWithinLimits() refuses negative and
    // non-finite values.
    item.at = reader.requiredNumber("at"_L1);
    item.final = reader.requiredFlag("final"_L1);
    item.label = reader.optionalText("label"_L1);
    item.status = reader.optionalText("status"_L1);
    item.command = reader.optionalText("command"_L1);
    reader.throwIfFailed("activity item");
    return item;
}

// Counts bytes, not the UTF-16 units that size() of a QString gives: "é" as a single character is
// one unit but two bytes.
qsizetype utf8Size(const QString& text) {
    return text.toUtf8().size();
}

// The id is limited in graphemes, the text, command and label in bytes. The bounds are inclusive:
// 1024 two-byte letters make 2048 bytes and fit as text, 1025 do not. An empty text is accepted,
// an empty id is not.
bool itemWithinLimits(const TolmComputerTaskSnapshot::Item& item) {
    return !item.id.isEmpty() && !Text::exceedsGraphemes(item.id, 200) && std::isfinite(item.at) &&
           item.at >= 0 && utf8Size(item.text) <= 2048 &&
           (!item.command || utf8Size(*item.command) <= 2000) &&
           (!item.label || utf8Size(*item.label) <= 160);
}

} // namespace

TolmComputerTaskSnapshot TolmComputerTaskSnapshot::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmComputerTaskSnapshot snapshot;
    snapshot.taskId = reader.requiredText("taskId"_L1);
    snapshot.provider = reader.requiredText("provider"_L1);
    snapshot.status = readStatus(reader.requiredText("status"_L1));
    snapshot.connected = reader.requiredFlag("connected"_L1);
    snapshot.needsReview = reader.requiredFlag("needsReview"_L1);
    snapshot.revision = reader.requiredText("revision"_L1);
    const QJsonArray items = reader.requiredArray("items"_L1);
    snapshot.items.reserve(items.size());
    for (const QJsonValue& item : items) {
        snapshot.items.append(readItem(item));
    }
    snapshot.truncated = reader.requiredFlag("truncated"_L1);
    snapshot.sessionId = reader.optionalText("sessionId"_L1);
    reader.throwIfFailed("task snapshot");
    return snapshot;
}

void TolmComputerTaskSnapshot::validate(const TolmComputerTaskReference& reference) const {
    // Every failed check below throws this same error, so the caller cannot tell which rule was
    // broken.
    const auto unverified = [] { return Error(QStringLiteral("Task activity could not be verified.")); };
    if (taskId != reference.taskId || provider != reference.provider) {
        throw unverified();
    }
    if (revision.size() != 64 || !Text::isLowercaseHex(revision)) {
        throw unverified();
    }
    // 32 items pass and 33 fail. Testing this first keeps the loops below short whatever the
    // service sends.
    if (items.size() > 32) {
        throw unverified();
    }
    // Ids must be unique within a snapshot. They are compared exactly, so "a" and "A" are two
    // different ids.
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
    // A missing session id is accepted; only one that is present has its length checked.
    if (sessionId && Text::exceedsGraphemes(*sessionId, 512)) {
        throw unverified();
    }
}

// The unknown status counts as unfinished, just like running.
bool TolmComputerTaskSnapshot::finished() const {
    return status == Status::completed || status == Status::failed || status == Status::interrupted;
}

std::optional<TolmComputerTaskSnapshot::Item> TolmComputerTaskSnapshot::latest() const {
    // A finished task prefers its last final output, even when other items follow it: with a final
    // output "Done" and then a tool item, a completed task gives "Done", while a running one gives
    // the tool item. Without such an output the general search below applies.
    if (finished()) {
        for (auto item = items.crbegin(); item != items.crend(); ++item) {
            if (item->kind == Item::Kind::output && item->final && !item->text.isEmpty()) {
                return *item;
            }
        }
    }
    // Searches from the end, passing over status items and items with nothing to show. A command
    // with empty text still counts, so an empty-text item with command "ls" followed by a status
    // item gives the command.
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        if (item->kind != Item::Kind::status &&
            (!item->text.isEmpty() || (item->command && !item->command->isEmpty()))) {
            return *item;
        }
    }
    return std::nullopt;
}

} // namespace tolm
