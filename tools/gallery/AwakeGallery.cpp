#include "AwakeGallery.h"

#include "GallerySheet.h"
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/UI/Awake/AwakePage.h"
#include "TolmMac/UI/Awake/HelperSetupGuide.h"
#include "TolmMac/UI/Awake/SafetySheet.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

struct PageState {
    const char* name;
    const char* caption;
    bool expanded;
    std::function<void(FakeAwakeControls&)> set;
};

const QString waitingForPower =
    QStringLiteral("Waiting for power. Connect a charger to keep your Mac awake with the lid closed.");

} // namespace

bool renderAwakeSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const PageState states[] = {
        {"off", "Off, first visit", false,
         [](FakeAwakeControls& c) { c.helper = HelperState::notRegistered(); }},
        {"timed", "For a set time, 2 h 40 min left", false,
         [](FakeAwakeControls& c) {
             c.current.mode = AwakeMode::timed;
             c.current.chosenDuration = 10800;
             c.isHolding = true;
             c.left = 9600;
         }},
        {"holding", "Holding with the lid closed", false,
         [](FakeAwakeControls& c) {
             c.current.mode = AwakeMode::untilTurnedOff;
             c.isHolding = true;
             c.closed = true;
         }},
        {"waiting-for-power", "Waiting for power", false,
         [](FakeAwakeControls& c) {
             c.current.mode = AwakeMode::whileTasksRun;
             c.current.onlyOnPower = true;
             c.controllerTitle = waitingForPower;
         }},
        {"approval-required", "Approval required", false,
         [](FakeAwakeControls& c) {
             c.helper = HelperState::requiresApproval();
             c.error = AwakeController::approvalText;
         }},
        {"unavailable", "Unavailable", false,
         [](FakeAwakeControls& c) {
             c.helper = HelperState::unavailable(HelperState::missingHelperMessage);
             c.current.mode = AwakeMode::untilTurnedOff;
             c.controllerTitle = QStringLiteral("Starting");
             c.error =
                 QStringLiteral("Only the person using this Mac can keep it awake with the lid closed.");
         }},
        {"limits-expanded", "Limits expanded, running hot on battery", true,
         [](FakeAwakeControls& c) {
             c.current.mode = AwakeMode::whileTasksRun;
             c.isHolding = true;
             c.heat = ThermalState::serious;
             c.busy = true;
             c.current.batteryFloor = 25;
         }},
    };
    bool ok = true;
    for (const auto& state : states) {
        WindowShot shot;
        shot.page = AppPage::awake;
        shot.set = [&state](FakeShellModel& model, FakeShellPages& pages) {
            pages.awake.reset();
            pages.awake.current.acknowledgedSafety = true;
            state.set(pages.awake);
            // The rail, the home card and the menus say what the page says.
            model.setAwakeHolding(pages.awake.isHolding);
            pages.homeAwake.setSettings(pages.awake.current);
            pages.homeAwake.setHolding(pages.awake.isHolding);
            pages.homeAwake.setRemaining(pages.awake.left);
        };
        if (state.expanded) {
            shot.arrange = [](MainWindow& window) {
                auto* page = qobject_cast<AwakePage*>(shownPage(window));
                page->setLimitsExpanded(true);
                QCoreApplication::processEvents();
                QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
                bar->setValue(bar->maximum());
            };
        }
        ok = saveWindow(shot,
                        QStringLiteral("%1/awake-%2-%3.png").arg(folder, QLatin1String(state.name), lookName),
                        log) &&
             ok;
    }

    Sheet dialogs(QStringLiteral("Lid-closed sheets"), 2);
    auto* fresh = new SafetySheet;
    auto* ticked = new SafetySheet;
    ticked->understoodBox()->setChecked(true);
    auto* guide = new HelperSetupGuide;
    // Drawn in place rather than as windows of their own.
    for (QWidget* dialog :
         {static_cast<QWidget*>(fresh), static_cast<QWidget*>(ticked), static_cast<QWidget*>(guide)}) {
        dialog->setWindowFlags(Qt::Widget);
    }
    dialogs.add(QStringLiteral("Safety sheet"), fresh);
    dialogs.add(QStringLiteral("Safety sheet, ticked"), ticked);
    dialogs.add(QStringLiteral("Helper guide (Linux)"), guide);
    ok = save(dialogs, QStringLiteral("%1/awake-sheets-%2.png").arg(folder, lookName), log) && ok;
    return ok;
}

} // namespace tolm::gallery
