/*
 * Reads a tool call tolerantly: a missing or non-text id becomes an empty string, and an invalid
 * activity becomes none without failing the call.
 */
#include "TolmCore/TolmChatToolCall.h"

#include "TolmCore/StrictJSONReader.h"

namespace tolm {

TolmChatToolCall TolmChatToolCall::decode(const QJsonValue& value) {
    StrictJSONReader::ofValue(value).throwIfFailed("tool call");
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    return TolmChatToolCall{
        id.isString() ? id.toString() : QString(),
        TolmComputerTaskReference::decodeIfValid(object.value(QStringLiteral("activity")))};
}

} // namespace tolm
