/*
 * Carries out what the user asks for on the pages by calling the backend, the live socket, the
 * preferences or the terminal launcher, and puts the result into the model. The backend actions
 * share one pattern: take a ticket, send the request, check that this object still exists, then
 * apply the returned snapshot under that ticket. Errors caught on the way go to warn, except for a
 * waiting decision, whose error is stored under its id. Messages and approvals are added to the
 * local statistics once they have been accepted.
 */
#include "TolmMac/App/SessionActions.h"

#include "TolmCore/Error.h"
#include "TolmCore/MacSnapshotDecoder.h"
#include "TolmCore/ProjectCatalog.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/FailureSentence.h"
#include "TolmMac/App/LinkAndSnapshot.h"
#include "TolmMac/App/PreferencesSlice.h"
#include "TolmMac/App/SessionSlice.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Connector/TerminalLauncher.h"

#include <QPointer>

namespace tolm {

SessionActions::SessionActions(AppModel& model, TerminalOpener& terminal, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_terminal(terminal) {}

void SessionActions::warn(const std::exception_ptr& failure) {
    m_model.showNotice(Notice::Tone::warning,
                       failureSentence(failure, QStringLiteral("Could not reach Tolm.")));
}

// The statistics are changed on a copy and set back whole; saving comes last so that it includes
// the new count.
void SessionActions::countApproval() {
    LocalStats stats = m_model.stats();
    ++stats.approvalsAnswered;
    m_model.setStats(stats);
    m_model.saveStats();
}

QCoro::Task<> SessionActions::setThisMacEnabled(bool enabled) {
    const std::optional<QString> deviceId = m_model.thisDeviceId();
    // Without an id for this Mac there is nothing to address, so no request is sent and no notice
    // appears.
    if (!deviceId) {
        co_return;
    }
    QPointer<SessionActions> self(this);
    LinkAndSnapshot& link = m_model.linkAndSnapshot();
    // Taken before the wait, so that apply receives the state in which the request was made and
    // not the one in which the answer arrived.
    const LinkAndSnapshot::Ticket ticket = link.ticket();
    try {
        MacSnapshot snapshot = co_await m_model.backend().setConnection(*deviceId, enabled);
        if (!self) {
            co_return;
        }
        link.apply(ticket, std::move(snapshot));
    } catch (...) {
        // An exception can also arrive after this object is gone, and warn uses m_model, so the
        // check comes first here too.
        if (!self) {
            co_return;
        }
        warn(std::current_exception());
    }
    // Reached after success and failure alike, so the link is worked out again even when the
    // request changed nothing.
    m_model.computeLink();
}

// The device is taken by value because the coroutine outlives the call: after the first suspension
// a reference to the caller's object could dangle.
QCoro::Task<> SessionActions::removeDevice(MacDevice device) {
    QPointer<SessionActions> self(this);
    LinkAndSnapshot& link = m_model.linkAndSnapshot();
    const LinkAndSnapshot::Ticket ticket = link.ticket();
    try {
        const QByteArray body = co_await m_model.backend().send(
            "DELETE", BackendClient::devicePath(device.id), std::nullopt, deviceTimeoutMilliseconds);
        if (!self) {
            co_return;
        }
        // Decoding sits inside the try block, so an exception from it ends in the same warning as
        // a failed request.
        link.apply(ticket, MacSnapshotDecoder::decode(body));
    } catch (...) {
        if (!self) {
            co_return;
        }
        warn(std::current_exception());
    }
    m_model.computeLink();
}

QCoro::Task<> SessionActions::open(MacSession session) {
    QPointer<SessionActions> self(this);
    // The page and the open conversation are set before the request, so the view changes without
    // waiting for the service. They stay set if the selection fails.
    m_model.setPage(AppPage::sessions);
    m_model.setOpenSessionKey(session.conversationKey());
    // A session that is already selected needs no request and goes straight to the socket.
    if (!m_model.snapshot().isSelected(session)) {
        LinkAndSnapshot& link = m_model.linkAndSnapshot();
        const LinkAndSnapshot::Ticket ticket = link.ticket();
        try {
            MacSnapshot snapshot = co_await m_model.backend().select(session);
            if (!self) {
                co_return;
            }
            link.apply(ticket, std::move(snapshot));
        } catch (...) {
            if (self) {
                warn(std::current_exception());
            }
            // After a failed selection the socket keeps its provider and no wait for the session
            // begins.
            co_return;
        }
    }
    m_model.socket().setProvider(session.provider);
    co_await m_model.socket().waitForSession(session.conversationKey(), openWaitMilliseconds);
}

bool SessionActions::send(const QString& text) {
    // A message the socket refuses is neither counted nor marked as activity, and the caller
    // learns of it from the false result.
    if (!m_model.socket().send(text)) {
        return false;
    }
    LocalStats stats = m_model.stats();
    ++stats.tasksSent;
    stats.markActive(m_model.services().clock.now());
    m_model.setStats(stats);
    m_model.saveStats();
    return true;
}

void SessionActions::answer(const TerminalDecision& decision, const DecisionAnswer& answer) {
    if (m_model.socket().answer(decision, answer)) {
        countApproval();
    }
}

// Only navigates to the decision's session; it neither answers the decision nor selects the
// session at the service.
void SessionActions::review(const PendingDecision& decision) {
    const QList<MacSession>& sessions = m_model.snapshot().sessions;
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [&](const MacSession& session) { return decision.belongsTo(session); });
    if (found == sessions.cend()) {
        m_model.showNotice(Notice::Tone::warning, sessionGone);
        return;
    }
    m_model.setPage(AppPage::sessions);
    m_model.setOpenSessionKey(found->conversationKey());
}

QCoro::Task<> SessionActions::answer(PendingDecision decision, DecisionAnswer answer) {
    if (!m_model.user()) {
        co_return;
    }
    const QString id = decision.id();
    // The id is added to this set before the first suspension. A second call for the same decision
    // therefore finds it here and returns while the first is still waiting.
    if (m_model.answeringInbox().contains(id)) {
        co_return;
    }
    // The decision may have left the list since the page showed it; an answer to it is then
    // dropped silently.
    const QList<PendingDecision> pending = m_model.pendingDecisions();
    if (std::none_of(pending.cbegin(), pending.cend(),
                     [&](const PendingDecision& each) { return each.id() == id; })) {
        co_return;
    }
    if (!answer.isValid(decision.decision)) {
        co_return;
    }
    QPointer<SessionActions> self(this);
    LinkAndSnapshot& link = m_model.linkAndSnapshot();
    const LinkAndSnapshot::Ticket ticket = link.ticket();
    QSet<QString> answering = m_model.answeringInbox();
    answering.insert(id);
    m_model.sessionSlice().setAnsweringInbox(answering);
    QHash<QString, QString> errors = m_model.inboxErrors();
    // Clears the sentence of an earlier failed attempt, so that it does not stand beside the new
    // one in progress.
    errors.remove(id);
    m_model.sessionSlice().setInboxErrors(errors);

    std::optional<MacSnapshot> snapshot;
    std::exception_ptr failure;
    try {
        snapshot = co_await m_model.backend().answer(decision, answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // If the account changed during the wait, neither the snapshot nor the error is stored and the
    // approval is not counted.
    if (link.sameAccount(ticket)) {
        if (snapshot) {
            link.apply(ticket, std::move(*snapshot));
            countApproval();
        } else {
            // Read again after the wait, since other decisions may have failed meanwhile and the
            // copy made earlier would erase their sentences.
            QHash<QString, QString> failed = m_model.inboxErrors();
            failed.insert(id, failureSentence(failure, QStringLiteral("Could not reach Tolm.")));
            m_model.sessionSlice().setInboxErrors(failed);
        }
    }
    // Also runs after an account change, so the id does not stay blocked. The set is read afresh:
    // if "b" joined "a" during the wait, removing "a" from {a, b} leaves {b}, while writing back
    // an older set would lose "b".
    QSet<QString> done = m_model.answeringInbox();
    done.remove(id);
    m_model.sessionSlice().setAnsweringInbox(done);
}

void SessionActions::addFolders(const QList<QUrl>& urls) {
    QStringList folders = m_model.savedFolders();
    for (const QUrl& url : urls) {
        const QString path = ProjectCatalog::normalize(url.toLocalFile());
        // Paths added earlier in this loop are in the list too, so a folder given twice in one
        // call is stored once. URLs whose path normalizes to nothing are skipped.
        if (path.isEmpty() || folders.contains(path)) {
            continue;
        }
        folders.append(path);
    }
    m_model.preferencesSlice().setSavedFolders(folders);
}

void SessionActions::removeSavedFolder(const QString& path) {
    QStringList folders = m_model.savedFolders();
    // Compares exact text without normalizing, so the path must be given as it is stored.
    folders.removeAll(path);
    m_model.preferencesSlice().setSavedFolders(folders);
}

void SessionActions::openInTerminal(AssistantProvider provider, const ProjectSummary& project) {
    try {
        TerminalLauncher::open(provider, project.path, m_model.connector().paths(), m_model.installs(),
                               std::nullopt, m_terminal);
    } catch (...) {
        warn(std::current_exception());
        // Returning here keeps the notice below from announcing an opening that failed.
        return;
    }
    m_model.showNotice(Notice::Tone::info, AssistantProviders::displayName(provider) +
                                               QStringLiteral(" is opening in Terminal."));
}

} // namespace tolm
