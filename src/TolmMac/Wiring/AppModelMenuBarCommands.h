#pragma once

#include "TolmMac/UI/Shell/MenuBarCommands.h"

#include <QObject>

namespace tolm {

class AppModel;

// The menu-bar panel's commands on the application model; quitting is reported, so that whoever winds the
// application down does so first.
class AppModelMenuBarCommands final : public QObject, public MenuBarCommands {
    Q_OBJECT

public:
    explicit AppModelMenuBarCommands(AppModel& model, QObject* parent = nullptr);

    void showWindow(AppPage page) override;
    void review(const PendingDecision& decision) override;
    void open(const MacSession& session) override;
    void quit() override;

Q_SIGNALS:
    void quitRequested();

private:
    AppModel& m_model;
};

} // namespace tolm
