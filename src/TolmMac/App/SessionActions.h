#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/DecisionAnswer.h"
#include "TolmCore/MacDevice.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"
#include "TolmCore/ProjectSummary.h"
#include "TolmCore/TerminalDecision.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace tolm {

class AppModel;
class TerminalOpener;

// What the pages do about this Mac's link, the account's Macs, sessions, waiting decisions and project
// folders. Failures become a notice, an error sentence on one decision, or nothing; never an exception.
class SessionActions final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 openWaitMilliseconds = 12'000;
    static constexpr qint64 deviceTimeoutMilliseconds = 15'000;
    static inline const QString sessionGone = QStringLiteral("That session is no longer listed.");

    SessionActions(AppModel& model, TerminalOpener& terminal, QObject* parent = nullptr);

    QCoro::Task<> setThisMacEnabled(bool enabled);
    QCoro::Task<> removeDevice(MacDevice device);
    QCoro::Task<> open(MacSession session);
    bool send(const QString& text);
    // A decision of the live conversation, answered over the socket.
    void answer(const TerminalDecision& decision, const DecisionAnswer& answer);
    void review(const PendingDecision& decision);
    // A waiting decision, answered through the service. At most one answer per decision is on its way; a
    // failed one leaves its sentence and may be sent again.
    QCoro::Task<> answer(PendingDecision decision, DecisionAnswer answer);
    void addFolders(const QList<QUrl>& urls);
    void removeSavedFolder(const QString& path);
    void openInTerminal(AssistantProvider provider, const ProjectSummary& project);

private:
    void warn(const std::exception_ptr& failure);
    void countApproval();

    AppModel& m_model;
    TerminalOpener& m_terminal;
};

} // namespace tolm
