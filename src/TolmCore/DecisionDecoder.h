#pragma once

#include "TolmCore/TerminalDecision.h"

#include <QJsonValue>
#include <QList>

#include <optional>

// Reads the service's decision objects; one malformed question, option or choice drops the whole decision.
namespace tolm::DecisionDecoder {

inline constexpr qsizetype maximumListElements = 20;

// Nothing for an absent value, a non-object or an unreadable decision.
std::optional<TerminalDecision> decode(const QJsonValue& value);
// The readable decisions among the first 20 elements of an array; empty for anything else.
QList<TerminalDecision> decodeList(const QJsonValue& value);

} // namespace tolm::DecisionDecoder
