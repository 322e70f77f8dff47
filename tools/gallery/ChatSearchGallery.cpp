/*
 * Pictures the chat search panel in the main window, one shot for each row of a state table. A
 * shot first fills the fake stores with sample chats and a scripted answer and opens the panel; it
 * then types the query, waits past the search delay and moves the selection. That order matters,
 * since results come only after the delay and the selection needs rows to move through.
 */
#include "ChatSearchGallery.h"

#include "GalleryHelpers.h"
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"
#include "TolmMac/UI/Chat/ChatSearchState.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QLineEdit>

#include <functional>

namespace tolm::gallery {

namespace {

using Answer = testing::ScriptedChatSearchStore::Answer;

// Leaves match unset for an empty excerpt, so the row counts as a plain chat and not as a hit with
// blank text.
TolmChatThread found(const QString& id, const QString& title, const QString& excerpt = {}) {
    TolmChatThread thread;
    thread.id = id;
    thread.title = title;
    if (!excerpt.isEmpty()) {
        thread.match = TolmChatThread::Match{std::nullopt, excerpt};
    }
    return thread;
}

// Seven hand-written chats, the third with no title, are followed by 8 to 30 from the loop. That
// makes 30, of which 26 mention pairing, enough for a long result list.
QList<TolmChatThread> chats() {
    QList<TolmChatThread> threads = {
        found(QStringLiteral("1"), QStringLiteral("Release checklist for 0.4")),
        found(QStringLiteral("2"), QStringLiteral("Why the lid-closed hold ends early")),
        found(QStringLiteral("3"), QString()),
        found(QStringLiteral("4"), QStringLiteral("Trip to Lisbon: packing list")),
        found(QStringLiteral("5"), QStringLiteral("Connector keeps asking to pair"),
              QStringLiteral("…the pairing code expired before the connector asked for it again…")),
        found(QStringLiteral("6"), QStringLiteral("Pairing a second Mac"),
              QStringLiteral("…each Mac keeps its own pairing, so unlinking one leaves the other…")),
        found(QStringLiteral("7"), QStringLiteral("Notes from the onboarding review"),
              QStringLiteral("…make the pairing step say what the code is for…"))};
    for (int index = 8; index <= 30; ++index) {
        threads.append(found(QString::number(index), QStringLiteral("Pairing question %1").arg(index),
                             QStringLiteral("…asked about pairing once more…")));
    }
    return threads;
}

struct SearchState {
    const char* name;
    QString query;
    Answer answer;
    bool replying;
    int downs;
};

WindowShot shotOf(const SearchState& state) {
    WindowShot shot;
    shot.page = AppPage::home;
    // Both callbacks hold a copy of state, so they do not depend on the caller's object. The
    // stores are filled before the panel is switched on, so it opens onto its data.
    shot.set = [state](FakeShellModel& model, FakeShellPages& pages) {
        pages.search.threads = chats();
        pages.chat.setThreads(pages.search.threads);
        pages.search.answer = state.answer;
        pages.search.replying = state.replying;
        model.setShowingChatSearch(true);
    };
    shot.arrange = [state](MainWindow& window, FakeShellPages&) {
        auto* overlay = window.findChild<ChatSearchOverlay*>();
        if (overlay == nullptr) {
            return;
        }
        if (!state.query.isEmpty()) {
            overlay->field()->setText(state.query);
        }
        // The search starts only after a pause in typing; a shorter wait would picture the panel
        // before it has reacted to the query.
        settle(ChatSearchState::debounceMilliseconds + 150);
        for (int step = 0; step < state.downs; ++step) {
            overlay->state().move(1);
        }
    };
    return shot;
}

} // namespace

bool renderChatSearchSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    // The queries fit the sample chats: "li" occurs in several titles, so its state is about
    // length and not about a lack of matches, while "quantum" occurs in none.
    const SearchState states[] = {
        {"recent", QString(), Answer::page, false, 0},
        {"results", QStringLiteral("pairing"), Answer::page, false, 1},
        {"loading", QStringLiteral("lisbon"), Answer::pending, false, 0},
        {"too-short", QStringLiteral("li"), Answer::page, false, 0},
        {"failed", QStringLiteral("lisbon"), Answer::failure, false, 0},
        {"no-matches", QStringLiteral("quantum"), Answer::page, false, 0},
        {"replying", QString(), Answer::page, true, 0},
    };
    QList<NamedShot> shots;
    for (const SearchState& state : states) {
        shots.append(NamedShot{state.name, shotOf(state)});
    }
    return saveWindows(QStringLiteral("chat-search"), shots, folder, lookName, log);
}

} // namespace tolm::gallery
