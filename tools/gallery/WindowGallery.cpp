/*
 * Draws the main window over sample content and saves each picture through saveWindow. The outer
 * loop takes the few and many amounts in turn, and each amount also picks the window size. For
 * each amount the six pages are drawn, then the chat search panel, which makes 14 pictures a run.
 * The search shot differs from a page shot by its two callbacks: one opens the panel in the model,
 * the other types the query once the window is up.
 */
#include "WindowGallery.h"

#include "GalleryHelpers.h"
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"
#include "TolmMac/UI/Chat/ChatSearchState.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Shell/FakeShellModel.h"

#include <QLineEdit>

namespace tolm::gallery {

namespace {

using Amount = SampleWindowContent::Amount;

QString amountName(Amount amount) {
    return amount == Amount::few ? QStringLiteral("few") : QStringLiteral("many");
}

// The chat search panel open over the home page with a query typed: a couple of chats found among a few, or
// more than a page found among many.
WindowShot searchShot(Amount amount) {
    WindowShot shot;
    shot.page = AppPage::home;
    shot.amount = amount;
    shot.size = amount == Amount::few ? usualWindowSize() : smallestWindowSize();
    shot.set = [](FakeShellModel& model, FakeShellPages&) { model.setShowingChatSearch(true); };
    // The amount is captured by value because the callback runs after this function has returned.
    shot.arrange = [amount](MainWindow& window, FakeShellPages&) {
        auto* overlay = window.findChild<ChatSearchOverlay*>();
        if (overlay == nullptr) {
            return;
        }
        overlay->field()->setText(amount == Amount::few ? QStringLiteral("coast") : QStringLiteral("chat"));
        // Waits 150 ms beyond the search's debounce, so that the query has taken effect before the
        // window is drawn.
        settle(ChatSearchState::debounceMilliseconds + 150);
    };
    return shot;
}

} // namespace

bool renderWindowSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const AppPage pages[] = {AppPage::home,  AppPage::sessions, AppPage::projects,
                             AppPage::awake, AppPage::profile,  AppPage::settings};
    bool ok = true;
    for (const Amount amount : {Amount::few, Amount::many}) {
        for (const AppPage page : pages) {
            WindowShot shot;
            shot.page = page;
            shot.amount = amount;
            shot.size = amount == Amount::few ? usualWindowSize() : smallestWindowSize();
            const QString path = QStringLiteral("%1/window-%2-%3-%4.png")
                                     .arg(folder, AppPages::rawValue(page), amountName(amount), lookName);
            // saveWindow stands left of && so that it still runs after an earlier failure; one
            // unwritable file doesn't stop the rest.
            ok = saveWindow(shot, path, log) && ok;
        }
        const QString path =
            QStringLiteral("%1/window-chat-search-%2-%3.png").arg(folder, amountName(amount), lookName);
        ok = saveWindow(searchShot(amount), path, log) && ok;
    }
    return ok;
}

} // namespace tolm::gallery
