/*
 * Converts decision kinds to text and back; the reverse lookup compares against the forward
 * mapping, so each name is written once.
 */
#include "TolmCore/TerminalDecision.h"

namespace tolm {

QString TerminalDecision::kindRawValue(Kind kind) {
    switch (kind) {
    case Kind::question:
        return QStringLiteral("question");
    case Kind::command:
        return QStringLiteral("command");
    case Kind::file:
        return QStringLiteral("file");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<TerminalDecision::Kind> TerminalDecision::kindFromRawValue(const QString& raw) {
    // A new kind must join this list as well as the switch, or its text reads as unknown.
    for (Kind kind : {Kind::question, Kind::command, Kind::file}) {
        if (kindRawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace tolm
