#pragma once

#include "TolmMac/UI/Home/AssistantToolsFeed.h"

namespace tolm {

class AppModel;

// The assistant cards' view of the application model: the tools rows it derives from the link, the
// detected assistants and the connector's status file, the setup flag and the user.
class AppModelAssistantTools final : public AssistantToolsFeed {
    Q_OBJECT

public:
    explicit AppModelAssistantTools(AppModel& model, QObject* parent = nullptr);

    QList<AssistantToolsStatus> tools() const override;
    AssistantInstalls installs() const override;
    bool setupRunning() const override;
    bool signedIn() const override;
    QCoro::Task<> restartConnectorForUpdate() override;

private:
    void updateTools();
    void updateSetupRunning();

    AppModel& m_model;
    QList<AssistantToolsStatus> m_tools;
    bool m_setupRunning = false;
};

} // namespace tolm
