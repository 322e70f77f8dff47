/*
 * Folds decoded socket events and the user's own prompts into one session's state. addOptimistic
 * puts a prompt in as sending; later accepted, delta and done events go through upsert, which
 * finds a line by request id and role and changes it in place, or appends a new one. A state event
 * goes to applyState, which replaces the lines but carries over unconfirmed prompts of the same
 * session. Both routes keep the newest 200 lines at most. The measure in m_growing describes one
 * exact text buffer, so it is dropped wherever a text is replaced.
 */
#include "TolmCore/AssistantConversationState.h"

#include "TolmCore/Text.h"

namespace tolm {

namespace {

QString cutText(const QString& text) {
    return Text::graphemePrefix(text, AssistantConversationState::maximumText);
}

// Merges the lambdas into one callable, so std::visit picks the handler by payload type. A payload
// type without a handler does not compile.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// clang 14 does not deduce aggregate template arguments by itself.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

// A busy session still takes a prompt when its terminal is bound; an open decision or a pending
// stop blocks sending in either case.
bool AssistantConversationState::canSend() const {
    return connection == AssistantConnection::connected && terminal.ready && !stopping &&
           decisions.isEmpty() && (!busy || terminal.bound);
}

void AssistantConversationState::apply(const AssistantServerEvent& event, const QDateTime& now) {
    using Event = AssistantServerEvent;
    std::visit(Overloaded{
                   [&](const Event::StatePayload& state) { applyState(state); },
                   [&](const Event::Accepted& accepted) {
                       // Finds the line that addOptimistic made, puts the service's text in it and
                       // clears its delivery mark. A prompt with no such line is appended with the
                       // accepted time.
                       upsert(accepted.requestId, AssistantMessage::Role::user, accepted.text, false,
                              accepted.at);
                       busy = true;
                       activeRequestId = accepted.requestId;
                       error.reset();
                   },
                   [&](const Event::Delta& delta) {
                       // The first delta of a request creates the assistant line; later ones grow
                       // it.
                       upsert(delta.requestId, AssistantMessage::Role::assistant, delta.text, true, now);
                       busy = true;
                       activeRequestId = delta.requestId;
                       tool.reset();
                   },
                   [&](const Event::Tool& used) {
                       // Tool news of a request that is not the active one is dropped, so it can't
                       // label the wrong work.
                       if (activeRequestId == used.requestId) {
                           tool = used.started ? std::optional<QString>(used.name) : std::nullopt;
                       }
                   },
                   [&](const Event::Done& done) {
                       // The final text replaces whatever the deltas built up, so a lost or
                       // repeated piece does not last.
                       upsert(done.requestId, AssistantMessage::Role::assistant, done.text, false, done.at);
                       if (activeRequestId == done.requestId) {
                           endRequest();
                           stopping = false;
                       }
                   },
                   [&](const Event::Error& failure) {
                       error = failure.message;
                       // An error without a request id ends the running request, whichever it is,
                       // and marks no line as failed.
                       if (!failure.requestId) {
                           busy = false;
                           activeRequestId.reset();
                           tool.reset();
                           return;
                       }
                       for (qsizetype index = 0; index < messages.size(); ++index) {
                           const AssistantMessage& line = messages.at(index);
                           // Only a line still carrying a delivery mark can fail; a prompt the
                           // service has confirmed keeps its place as delivered.
                           if (line.requestId == failure.requestId &&
                               line.role == AssistantMessage::Role::user && line.delivery) {
                               messages[index].delivery = AssistantMessage::Delivery::failed;
                               break;
                           }
                       }
                       if (activeRequestId == failure.requestId) {
                           endRequest();
                       }
                   },
                   [&](const Event::DecisionSubmitted& submitted) {
                       // An id that is not among the open decisions is ignored, so no answering
                       // mark is left for a decision already gone.
                       for (const TerminalDecision& decision : std::as_const(decisions)) {
                           if (decision.id == submitted.decisionId) {
                               answeringDecisions.insert(submitted.decisionId);
                               return;
                           }
                       }
                   },
                   [&](const Event::DecisionError& failure) {
                       answeringDecisions.remove(failure.decisionId);
                       decisionErrors.insert(failure.decisionId, failure.message);
                   },
                   [&](const Event::CancelError& failure) {
                       stopping = false;
                       stopError = failure.message;
                   },
                   [&](const Event::ProviderError& failure) { error = failure.message; },
                   [&](const Event::Ignored&) {},
               },
               event.payload());
}

void AssistantConversationState::applyState(const AssistantServerEvent::StatePayload& state) {
    m_growing = {};
    // Must be worked out before sessionKey is overwritten below; it decides whether local marks
    // and pending prompts survive.
    const bool same = sessionKey && *sessionKey == state.sessionKey;
    connection = AssistantConnection::connected;
    if (!same || !state.busy) {
        stopping = false;
    }

    if (same) {
        QSet<QString> listed;
        for (const TerminalDecision& decision : state.decisions) {
            listed.insert(decision.id);
        }
        // Marks and errors stay only for decisions the new state still lists. With marks on A and
        // B and a list of B and C, only B stays marked.
        answeringDecisions.intersect(listed);
        for (auto entry = decisionErrors.begin(); entry != decisionErrors.end();) {
            // erase returns the entry after the removed one, so the loop advances exactly once
            // either way.
            entry = listed.contains(entry.key()) ? std::next(entry) : decisionErrors.erase(entry);
        }
    } else {
        answeringDecisions.clear();
        decisionErrors.clear();
    }
    decisions = state.decisions;

    QSet<QString> served;
    for (const AssistantMessage& line : state.messages) {
        if (line.requestId) {
            served.insert(*line.requestId);
        }
    }
    QList<AssistantMessage> merged = state.messages;
    if (same) {
        for (const AssistantMessage& line : std::as_const(messages)) {
            // A prompt the service already lists under its request id is not added again; the
            // others go after the served lines, failed ones included.
            if (line.delivery && !served.contains(line.requestId.value_or(QString()))) {
                merged.append(line);
            }
        }
    }
    messages = unique(merged);

    sessionKey = state.sessionKey;
    selectedProvider = state.selectedProvider;
    busy = state.busy;
    activeRequestId = state.activeRequestId;
    // A state without a terminal leaves the previous one in place.
    if (state.terminal) {
        terminal = *state.terminal;
    }
    tool.reset();
}

void AssistantConversationState::addOptimistic(const QString& requestId, const QString& text,
                                               const QDateTime& now) {
    AssistantMessage line;
    // The same id form that upsert gives a new user line.
    line.id = requestId + QStringLiteral(":user");
    line.requestId = requestId;
    line.role = AssistantMessage::Role::user;
    line.text = cutText(text);
    line.at = now;
    line.delivery = AssistantMessage::Delivery::sending;
    messages.append(std::move(line));
    keepNewestMessages();
    busy = true;
    // A prompt sent while another request runs does not take over as the active one.
    if (!activeRequestId) {
        activeRequestId = requestId;
    }
    error.reset();
}

void AssistantConversationState::upsert(const QString& requestId, AssistantMessage::Role role,
                                        const QString& text, bool append, const QDateTime& at) {
    // Read through const access so that looking does not detach a shared list.
    const QList<AssistantMessage>& lines = messages;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const AssistantMessage& found = lines.at(index);
        if (found.role != role || found.requestId != requestId) {
            continue;
        }
        // The non-const index may detach the list, so `found` must not be used after this.
        AssistantMessage& line = messages[index];
        if (append) {
            appendToLine(line, text);
        } else {
            // A new text could land at the old address with the same length, and the stale measure
            // would then seem to fit.
            m_growing = {};
            line.text = cutText(text);
        }
        line.delivery.reset();
        return;
    }
    m_growing = {};
    AssistantMessage line;
    line.id = requestId + u':' + AssistantMessage::roleRawValue(role);
    line.requestId = requestId;
    line.role = role;
    line.text = cutText(text);
    line.at = at;
    messages.append(std::move(line));
    keepNewestMessages();
}

void AssistantConversationState::appendToLine(AssistantMessage& line, const QString& piece) {
    if (line.text.size() + piece.size() <= maximumText) {
        // No more UTF-16 units than the limit, so no more characters either.
        line.text.append(piece);
        return;
    }
    // Id, buffer address and length must all match, or the line is counted afresh. This spares a
    // full count for each delta on a long line. A piece added by the short path above changes the
    // length, so the next capped append measures again.
    const bool measured = m_growing.id == line.id && m_growing.data == line.text.constData() &&
                          m_growing.size == line.text.size();
    if (!measured) {
        m_growing.id = line.id;
        m_growing.tally = GraphemeTally::of(line.text);
    }
    m_growing.tally.appendCapped(line.text, piece, maximumText);
    // Noted after the append, which may have moved the text to another buffer.
    m_growing.data = line.text.constData();
    m_growing.size = line.text.size();
}

void AssistantConversationState::endRequest() {
    busy = false;
    activeRequestId.reset();
    tool.reset();
}

void AssistantConversationState::keepNewestMessages() {
    if (messages.size() > maximumMessages) {
        // Drops from the front, where the oldest lines are: 203 lines lose the first 3.
        messages.remove(0, messages.size() - maximumMessages);
    }
}

// The first line with an id wins, so a served line beats a local one of the same id. Duplicates go
// before the limit is applied and so use up none of the 200 places.
QList<AssistantMessage> AssistantConversationState::unique(const QList<AssistantMessage>& lines) {
    QList<AssistantMessage> kept;
    kept.reserve(lines.size());
    QSet<QString> seen;
    for (const AssistantMessage& line : lines) {
        if (!seen.contains(line.id)) {
            seen.insert(line.id);
            kept.append(line);
        }
    }
    if (kept.size() > maximumMessages) {
        kept.remove(0, kept.size() - maximumMessages);
    }
    return kept;
}

} // namespace tolm
