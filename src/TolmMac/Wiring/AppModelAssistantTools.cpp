/*
 * Narrows the application model to what the assistant cards need. The tool rows and the setup flag
 * are kept as copies, and a model signal is passed on for them only when the fresh value differs
 * from the copy. The installs and the user are read from the model on each call, and their signals
 * go through unfiltered.
 */
#include "TolmMac/Wiring/AppModelAssistantTools.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/AssistantTools.h"

namespace tolm {

// The copies start from the model's present state, so the first signal is compared with real
// values and not with empty ones.
AppModelAssistantTools::AppModelAssistantTools(AppModel& model, QObject* parent)
    : AssistantToolsFeed(parent)
    , m_model(model)
    , m_tools(AssistantTools::rows(model.link(), model.installs(), model.local()))
    , m_setupRunning(model.setup().running) {
    connect(&model, &AppModel::linkChanged, this, &AppModelAssistantTools::updateTools);
    connect(&model, &AppModel::installsChanged, this, &AppModelAssistantTools::updateTools);
    connect(&model, &AppModel::localChanged, this, &AppModelAssistantTools::updateTools);
    // Connected after updateTools, so on a direct connection the rows are already up to date when
    // listeners hear of the installs.
    connect(&model, &AppModel::installsChanged, this, &AssistantToolsFeed::installsChanged);
    connect(&model, &AppModel::setupChanged, this, &AppModelAssistantTools::updateSetupRunning);
    connect(&model, &AppModel::userChanged, this, &AssistantToolsFeed::userChanged);
}

QList<AssistantToolsStatus> AppModelAssistantTools::tools() const {
    return m_tools;
}

AssistantInstalls AppModelAssistantTools::installs() const {
    return m_model.installs();
}

bool AppModelAssistantTools::setupRunning() const {
    return m_setupRunning;
}

bool AppModelAssistantTools::signedIn() const {
    return m_model.user().has_value();
}

QCoro::Task<> AppModelAssistantTools::restartConnectorForUpdate() {
    return m_model.restartConnectorForUpdate();
}

void AppModelAssistantTools::updateTools() {
    QList<AssistantToolsStatus> tools =
        AssistantTools::rows(m_model.link(), m_model.installs(), m_model.local());
    if (tools != m_tools) {
        // The copy is replaced before the signal, so a listener that calls tools() gets the new
        // rows.
        m_tools = std::move(tools);
        Q_EMIT toolsChanged();
    }
}

void AppModelAssistantTools::updateSetupRunning() {
    // Other parts of the setup state can change while the flag stays: false to true emits once,
    // and further changes during the run emit nothing.
    if (m_model.setup().running != m_setupRunning) {
        m_setupRunning = m_model.setup().running;
        Q_EMIT setupRunningChanged();
    }
}

} // namespace tolm
