/*
 * Takes pictures of the main window on its awake page, one for each row of a state table, then
 * three more with a sheet or guide opened over it. Each picture is a WindowShot: its set callback
 * fills the fake controls, and its arrange callback acts on the window. The set callbacks reset
 * the fake first, so no state carries over from one picture to the next. A page picture that fails
 * does not stop the ones after it.
 */
#include "AwakeGallery.h"

#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/UI/Awake/AwakePage.h"
#include "TolmMac/UI/Awake/SafetySheet.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

// One row of the table: name goes into the file name, set changes the fake after the common reset,
// and expanded asks for the limits to be opened and scrolled to.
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
             // Both times are in seconds: 10800 is the 3 hours chosen and 9600 the 2 h 40 min
             // left, so 20 minutes have passed.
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
        // The reset has to come before state.set, or it would wipe what the row sets. The row is
        // applied last, so it can also override the acknowledged safety. The reference to state
        // holds because the table outlives each shot.
        shot.set = [&state](FakeShellModel&, FakeShellPages& pages) {
            pages.awake.reset();
            pages.awake.current.acknowledgedSafety = true;
            state.set(pages.awake);
        };
        if (state.expanded) {
            shot.arrange = [](MainWindow& window, FakeShellPages&) {
                auto* page = qobject_cast<AwakePage*>(shownPage(window));
                page->setLimitsExpanded(true);
                // The scroll range grows only when the expanded section is laid out, so pending
                // events run before maximum() is read; otherwise the bar would stop at the old,
                // shorter end.
                QCoreApplication::processEvents();
                QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
                bar->setValue(bar->maximum());
            };
        }
        // saveWindow stands left of && so that it runs even after an earlier failure; with ok
        // first, one false would skip the remaining pictures.
        ok = saveWindow(shot,
                        QStringLiteral("%1/awake-%2-%3.png").arg(folder, QLatin1String(state.name), lookName),
                        log) &&
             ok;
    }

    // The sheets the page opens, over the window.
    const auto page = [](MainWindow& window) { return qobject_cast<AwakePage*>(shownPage(window)); };
    WindowShot safety;
    safety.page = AppPage::awake;
    // Unlike in the page states, safety is not yet acknowledged, so start() below is met by the
    // safety sheet.
    safety.set = [](FakeShellModel&, FakeShellPages& pages) {
        pages.awake.reset();
        pages.awake.current.acknowledgedSafety = false;
    };
    safety.arrange = [page](MainWindow& window, FakeShellPages&) {
        page(window)->start(AwakeMode::untilTurnedOff, std::nullopt);
    };
    // The copy keeps page and set and replaces only arrange, so the two pictures differ just by
    // the ticked box.
    WindowShot ticked = safety;
    ticked.arrange = [page](MainWindow& window, FakeShellPages&) {
        page(window)->start(AwakeMode::untilTurnedOff, std::nullopt);
        if (SafetySheet* sheet = page(window)->safetySheet()) {
            sheet->understoodBox()->setChecked(true);
        }
    };
    WindowShot guide;
    guide.page = AppPage::awake;
    guide.set = [](FakeShellModel&, FakeShellPages& pages) {
        pages.awake.reset();
        pages.awake.current.acknowledgedSafety = true;
        pages.awake.helper = HelperState::requiresApproval();
        pages.awake.error = AwakeController::approvalText;
    };
    guide.arrange = [](MainWindow& window, FakeShellPages&) {
        // The button is found by its object name; when the page has none, nothing is clicked and
        // the guide stays closed.
        if (auto* show = window.findChild<QAbstractButton*>(QStringLiteral("awake.helper.openSettings"))) {
            show->click();
        }
    };
    const NamedShot sheets[] = {
        {"safety-sheet", safety}, {"safety-sheet-ticked", ticked}, {"helper-guide", guide}};
    ok = saveWindows(QStringLiteral("awake"), sheets, folder, lookName, log) && ok;
    return ok;
}

} // namespace tolm::gallery
