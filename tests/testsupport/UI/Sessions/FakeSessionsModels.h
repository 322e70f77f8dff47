/*
 * Supplies the sessions views with feeds, a live conversation and commands that a test controls.
 * State goes in through setters that emit on change, and user actions come out as entries and
 * counters in the recording classes. The two sides are not connected: answering a decision does
 * not remove it from the pending list, so a test that needs this sets the list itself.
 */
#pragma once

#include "TolmMac/UI/Components/FolderOpener.h"
#include "TolmMac/UI/Sessions/DecisionsFeed.h"
#include "TolmMac/UI/Sessions/LiveConversation.h"
#include "TolmMac/UI/Sessions/SessionCommands.h"
#include "TolmMac/UI/Sessions/SessionsFeed.h"
#include "TolmMac/UI/Sessions/SessionsViewModels.h"

#include <QStringList>

namespace tolm {

// Models of the sessions views whose state is set by hand, for tests, the gallery and benchmarks. Setters
// notify only when the value changed, as the application's models do.
class FakeSessionsFeed final : public SessionsFeed {
    Q_OBJECT

public:
    QList<MacSession> sessions() const override { return m_sessions; }
    std::optional<QString> openSessionKey() const override { return m_openSessionKey; }
    bool linkConnected() const override { return m_linkConnected; }
    std::optional<QString> thisDeviceId() const override { return m_thisDeviceId; }

    void setSessions(const QList<MacSession>& sessions);
    void setOpenSessionKey(const std::optional<QString>& key);
    void setLinkConnected(bool connected);
    void setThisDeviceId(const std::optional<QString>& deviceId);

private:
    QList<MacSession> m_sessions;
    std::optional<QString> m_openSessionKey;
    // Starts connected, so a test of the disconnected state must call setLinkConnected(false).
    bool m_linkConnected = true;
    std::optional<QString> m_thisDeviceId;
};

// Two independent parts, each with its own signal: the pending decisions, and the inbox's answers
// under way with its errors. Setting one leaves the other as it was.
class FakeDecisionsFeed final : public DecisionsFeed {
    Q_OBJECT

public:
    QList<PendingDecision> pendingDecisions() const override { return m_pending; }
    QSet<QString> answeringInbox() const override { return m_answering; }
    QMap<QString, QString> inboxErrors() const override { return m_errors; }

    void setPendingDecisions(const QList<PendingDecision>& pending);
    void setInbox(const QSet<QString>& answering, const QMap<QString, QString>& errors);

private:
    QList<PendingDecision> m_pending;
    QSet<QString> m_answering;
    QMap<QString, QString> m_errors;
};

class FakeLiveConversation final : public LiveConversation {
    Q_OBJECT

public:
    // Returns a reference to the member, which setState overwrites in place: a caller that keeps
    // the reference sees the new state, so copy it to compare before and after.
    const AssistantConversationState& state() const override { return m_state; }
    void setState(const AssistantConversationState& state);

private:
    AssistantConversationState m_state;
};

// Records every command; `send` answers with `sendResult`.
class RecordingSessionCommands final : public SessionCommands {
public:
    void refresh() override { ++refreshes; }
    void open(const MacSession& session) override { opened.append(session); }
    void review(const PendingDecision& decision) override { reviewed.append(decision); }
    // The overload follows the decision's type, and each keeps its own list, so a test can tell an
    // answer to a pending decision from one to a terminal decision.
    void answer(const PendingDecision& decision, const DecisionAnswer& answer) override {
        pendingAnswers.append({decision, answer});
    }
    void answer(const TerminalDecision& decision, const DecisionAnswer& answer) override {
        liveAnswers.append({decision, answer});
    }
    bool send(const QString& text) override {
        // Recorded whatever the result, so a text refused with sendResult false still appears in
        // sent.
        sent.append(text);
        return sendResult;
    }
    void stop() override { ++stops; }
    // Covers both answer lists, so an answer sent by the other route cannot slip past a test that
    // expects none.
    bool answeredNothing() const { return pendingAnswers.isEmpty() && liveAnswers.isEmpty(); }

    int refreshes = 0;
    QList<MacSession> opened;
    QList<PendingDecision> reviewed;
    QList<std::pair<PendingDecision, DecisionAnswer>> pendingAnswers;
    QList<std::pair<TerminalDecision, DecisionAnswer>> liveAnswers;
    QStringList sent;
    bool sendResult = true;
    int stops = 0;
};

// Reports success for each folder, so it cannot play a folder that fails to open.
class RecordingFolderOpener final : public FolderOpener {
public:
    bool showFolder(const QString& path) override {
        shown.append(path);
        return true;
    }

    QStringList shown;
};

// One of each, wired into the views' model bundle.
struct FakeSessionsModels {
    FakeSessionsFeed sessions;
    FakeDecisionsFeed decisions;
    FakeLiveConversation conversation;
    RecordingSessionCommands commands;
    RecordingFolderOpener folders;
    QString home = QStringLiteral("/Users/ada");

    // The feeds are QObjects and cannot be copied, so the bundle refers to the members here. Keep
    // this struct alive as long as the views built from it.
    SessionsViewModels models() {
        return SessionsViewModels{sessions, decisions, conversation, commands, folders, home};
    }
};

} // namespace tolm
