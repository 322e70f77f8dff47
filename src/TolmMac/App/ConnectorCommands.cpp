/*
 * Starts, stops and restarts the connector on request, and starts a setup when the link state
 * calls for one. The commands act through the model's connector, hand the linking itself to the
 * setup flow, and finish with a model refresh so that the shown state follows what really
 * happened. They are coroutines on an object that may be destroyed while they wait, so a QPointer
 * to it is checked after a wait before members are touched again.
 */
#include "TolmMac/App/ConnectorCommands.h"

#include "TolmCore/Error.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/ConnectorSetupFlow.h"
#include "TolmMac/App/FailureSentence.h"

#include <QPointer>

#include <stop_token>

namespace tolm {

ConnectorCommands::ConnectorCommands(AppModel& model, ConnectorSetupFlow& setup, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_setup(setup) {}

QCoro::Task<> ConnectorCommands::startAutomaticSetup() {
    const std::optional<AuthUser> user = m_model.user();
    if (!user || m_model.automaticSetupFor() == user->id || m_model.setup().running) {
        co_return;
    }
    using Kind = LinkState::Kind;
    const Kind link = m_model.link().kind;
    // These five states are the ones a setup or a start can move forward; in the others the link
    // is up, on its way, waiting for approval or not known yet.
    if (link != Kind::notInstalled && link != Kind::notLinked && link != Kind::linkedElsewhere &&
        link != Kind::signInAgain && link != Kind::stopped) {
        co_return;
    }
    const QString userId = user->id;
    std::stop_source stop;
    // The mark is stored before the first co_await, so a second call for the same user already
    // returns at the check above. The source handed over and the token below share one stop state,
    // so a stop requested through the model's copy reaches the setup.
    m_model.setAutomaticSetup(userId, stop);
    const std::stop_token token = stop.get_token();
    QPointer<AppModel> model(&m_model);
    QPointer<ConnectorCommands> self(this);
    // Storing the mark may have changed things, so the account and the stop request are read again
    // before anything starts.
    if (!model || model->account().userId() != userId || token.stop_requested()) {
        co_return;
    }
    // A stopped connector is already linked and needs a start, not another setup.
    if (model->link().kind == Kind::stopped) {
        co_await startConnector();
    } else {
        co_await m_setup.connectThisMac(token);
    }
}

QCoro::Task<> ConnectorCommands::startConnector() {
    QPointer<ConnectorCommands> self(this);
    try {
        co_await m_model.connector().start();
        if (!self) {
            co_return;
        }
        m_model.showNotice(Notice::Tone::info, startingNotice);
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_model.showNotice(
            Notice::Tone::warning,
            failureSentence(std::current_exception(), QStringLiteral("The connector did not answer.")));
    }
    // A start that returned does not mean a connected connector, so it gets 2,000 ms before the
    // state is read. The pause and the refresh follow a failed start too.
    co_await sleepFor(m_model.services().timers, startSettleMilliseconds);
    if (!self) {
        co_return;
    }
    co_await m_model.refresh();
}

QCoro::Task<> ConnectorCommands::stopConnector() {
    QPointer<ConnectorCommands> self(this);
    try {
        co_await m_model.connector().stop();
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_model.showNotice(
            Notice::Tone::warning,
            failureSentence(std::current_exception(), QStringLiteral("The connector did not answer.")));
    }
    if (!self) {
        co_return;
    }
    co_await m_model.refresh();
}

// Runs in three steps: stop the connector, run the setup over it, then start it again if the setup
// left it installed but not running.
QCoro::Task<> ConnectorCommands::restartConnectorForUpdate() {
    QPointer<ConnectorCommands> self(this);
    if (m_model.thisMacBusy()) {
        m_model.showNotice(Notice::Tone::warning, busyNotice);
        co_return;
    }
    if (m_model.setup().running) {
        co_return;
    }
    try {
        co_await m_model.connector().stop();
    } catch (...) {
        if (self) {
            m_model.showNotice(
                Notice::Tone::warning,
                failureSentence(std::current_exception(), QStringLiteral("The connector did not answer.")));
        }
        // After a failed stop the connector may still be running, so the setup is not begun.
        co_return;
    }
    if (!self) {
        co_return;
    }
    // No stop token is passed, and a default one never reports a stop, so this run is not
    // cancelled from here.
    co_await m_setup.connectThisMac();
    if (!self) {
        co_return;
    }
    // The setup may have failed and left the connector stopped. The local state is read again
    // first, because the decision to start rests on it.
    m_model.rereadLocal();
    if (m_model.local().installed && !m_model.local().running) {
        try {
            co_await m_model.connector().start();
        } catch (const std::exception&) {
            // The refresh below shows the connector as it is.
        }
        if (!self) {
            co_return;
        }
    }
    co_await m_model.refresh();
}

} // namespace tolm
