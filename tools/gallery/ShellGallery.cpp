/*
 * Draws the main window with fake data, either to files or on the screen. renderShellSheets goes
 * through a table of states, from the splash to the signed-in pages, and for each one fills fresh
 * fakes, applies the state, builds a window and saves its picture. It then makes one more picture
 * by painting the account menu onto a window already drawn. showShellWindow builds the same kind
 * of window for a chosen page and leaves it open until the event loop ends.
 */
#include "ShellGallery.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/App/AppPage.h"
#include "TolmMac/UI/Shell/IconRail.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/ProfileRailButton.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"
#include "testsupport/UI/Shell/SampleWindowContent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace tolm::gallery {

namespace {

AuthUser galleryUser() {
    return AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.com"),
                    QStringLiteral("Ada Lovelace"), std::nullopt};
}

// Logs the path on success and a message on failure, so the log lists what was really written.
bool write(const QPixmap& pixmap, const QString& path, QTextStream& log) {
    if (!pixmap.save(path)) {
        log << "cannot write " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

// Shows the window and leaves it shown, so the caller hides it when done.
QPixmap grabWindow(QWidget& window) {
    window.show();
    // Handling events can post new ones, such as a layout request after a resize, so several
    // passes let the window settle before it is drawn.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    QPixmap pixmap(window.size());
    // A new pixmap has undefined content, so it is cleared first; areas the window does not paint
    // stay transparent.
    pixmap.fill(Qt::transparent);
    window.render(&pixmap);
    return pixmap;
}

} // namespace

bool renderShellSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    struct State {
        const char* name;
        std::function<void(FakeShellModel&)> set;
    };
    // The names do more than name files: the loop compares them to choose the amount of sample
    // data and how the model is filled. Rename a state in both places.
    const QList<State> states = {
        {"splash", [](FakeShellModel&) {}},
        {"restoring", [](FakeShellModel& model) { model.setLaunchSplashFinished(true); }},
        {"onboarding",
         [](FakeShellModel& model) {
             model.setLaunchSplashFinished(true);
             model.setAccountLoading(false);
         }},
        {"signed-out",
         [](FakeShellModel& model) {
             model.setLaunchSplashFinished(true);
             model.setAccountLoading(false);
             model.setNotice(
                 Notice::make(Notice::Tone::warning, QStringLiteral("You were signed out of Tolm.")));
         }},
        {"home",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setUpdateOffered(true);
             model.setNotice(Notice::make(Notice::Tone::info, QStringLiteral("Tolm 1.4.0 is available.")));
         }},
        {"sessions-awake",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPage(AppPage::sessions);
         }},
        {"profile",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPage(AppPage::profile);
         }},
        {"settings",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPage(AppPage::settings);
         }},
    };
    bool ok = true;
    for (const State& state : states) {
        // New fakes for each state keep changes from leaking into the next picture. They are
        // declared before the window and therefore outlive it.
        FakeShellModel model;
        FakeShellPages pages;
        const bool crowded = QLatin1String(state.name) == QLatin1String("sessions-awake");
        const bool signedIn = QLatin1String(state.name) != QLatin1String("splash") &&
                              QLatin1String(state.name) != QLatin1String("restoring") &&
                              QLatin1String(state.name) != QLatin1String("onboarding");
        // The sample account fills the pages and the model alike, so the badge, the menus and the pages
        // agree.
        const auto amount = crowded ? SampleWindowContent::Amount::many : SampleWindowContent::Amount::few;
        if (signedIn) {
            SampleWindowContent::fill(model, pages, amount);
        } else {
            // Here the shown model must not receive the sample account, so a second one takes it
            // while the pages are still filled. That model ends with this block, so pages.account
            // is pointed at the one that lives as long as the window.
            FakeShellModel signedInModel;
            SampleWindowContent::fill(signedInModel, pages, amount);
            pages.account = &model;
        }
        SystemClock& clock = SystemClock::shared();
        // Applied after the sample data, so the state has the last word on the page and the
        // notice.
        state.set(model);
        MainWindow window(model, pages, clock, clock);
        window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        const QPixmap picture = grabWindow(window);
        // With folder "out" and look "dark", the home state is written to out/shell-home-dark.png,
        // and the write runs even after an earlier failure.
        ok = write(picture,
                   QStringLiteral("%1/shell-%2-%3.png").arg(folder, QLatin1String(state.name), lookName),
                   log) &&
             ok;
        window.hide();
    }

    // The account menu beside the rail, as it opens from the profile picture.
    FakeShellModel model;
    FakeShellPages pages;
    SampleWindowContent::fill(model, pages, SampleWindowContent::Amount::few);
    SystemClock& clock = SystemClock::shared();
    MainWindow window(model, pages, clock, clock);
    QPixmap base = grabWindow(window);
    ProfileRailButton* profile = window.rootView()->shell()->rail()->profileButton();
    // Created without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QMenu> menu(profile->accountMenu(nullptr));
    // The menu is never opened, so it is given its natural size before it is grabbed. A menu is a
    // window of its own and would not appear in a picture of the main window.
    menu->adjustSize();
    const QPixmap menuPicture = menu->grab();
    QPainter painter(&base);
    // Places the menu 4 pixels right of the button with their lower edges level. For a button 40
    // by 40 and a menu picture 200 high, the point is (44, -160) in the button's coordinates, so
    // the menu ends at 40; mapTo then converts it to the window's.
    const QPoint at =
        profile->mapTo(&window, QPoint(profile->width() + 4, profile->height() - menuPicture.height()));
    painter.drawPixmap(at, menuPicture);
    // Painting must be finished before the pixmap is saved.
    painter.end();
    ok = write(base, QStringLiteral("%1/shell-account-menu-%2.png").arg(folder, lookName), log) && ok;
    window.hide();
    return ok;
}

int showShellWindow(const QString& page, QTextStream& log) {
    const std::optional<AppPage> shown = AppPages::fromRawValue(page);
    // An unknown page name ends here with code 2, before a window is built.
    if (!shown) {
        log << "no page named " << page << "\n";
        return 2;
    }
    FakeShellModel model;
    FakeShellPages pages;
    SampleWindowContent::fill(model, pages, SampleWindowContent::Amount::few);
    // Set after the sample data, so the requested page is the one that opens.
    model.setPage(*shown);
    SystemClock& clock = SystemClock::shared();
    MainWindow window(model, pages, clock, clock);
    window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    window.show();
    // Closing the window ends the event loop, whose exit code is returned; the fakes above stay
    // alive until then.
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace tolm::gallery
