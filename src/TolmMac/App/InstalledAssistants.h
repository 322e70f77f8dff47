#pragma once

#include "TolmMac/Connector/AssistantInstall.h"

#include <QObject>
#include <QString>

namespace tolm {

class ApplicationLocator;

namespace testing {
class ModelStateWriter;
}

// The assistants found on this computer, as last looked for; only its own detection writes them.
class InstalledAssistants final : public QObject {
    Q_OBJECT

public:
    InstalledAssistants(QString home, const ApplicationLocator& applications, QObject* parent = nullptr);

    const AssistantInstalls& installs() const { return m_installs; }
    // Looks in the home folder and the installed applications again.
    void detect();

Q_SIGNALS:
    void installsChanged();

private:
    friend class testing::ModelStateWriter;

    void setInstalls(AssistantInstalls installs);

    QString m_home;
    const ApplicationLocator& m_applications;
    AssistantInstalls m_installs;
};

} // namespace tolm
