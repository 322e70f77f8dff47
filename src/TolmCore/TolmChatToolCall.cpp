#include "TolmCore/TolmChatToolCall.h"

#include "TolmCore/StrictJSON.h"

namespace tolm {

TolmChatToolCall TolmChatToolCall::decode(const QJsonValue& value) {
    const QJsonObject object = StrictJSON::object(value, "a tool call");
    const QJsonValue id = object.value(QStringLiteral("id"));
    return TolmChatToolCall{
        id.isString() ? id.toString() : QString(),
        TolmComputerTaskReference::decodeIfValid(object.value(QStringLiteral("activity")))};
}

} // namespace tolm
