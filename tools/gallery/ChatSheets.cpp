#include "ChatSheets.h"

#include "GalleryHelpers.h"
#include "TolmCore/Base64.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Chat/ChatAttachmentChip.h"
#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatImageAttachment.h"
#include "TolmMac/UI/Chat/ChatImagePreview.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/ChatSearchHost.h"
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"
#include "TolmMac/UI/Chat/ChatSearchState.h"
#include "TolmMac/UI/Chat/ChatSearchStore.h"
#include "TolmMac/UI/Chat/TolmChatMessageView.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <coroutine>
#include <stdexcept>

namespace tolm::gallery {

namespace {

TolmChatAttachment file(const QString& id, const QString& name, const QString& mime, const QString& data) {
    return TolmChatAttachment{id, name, mime, data};
}

QString textOfSize(int bytes) {
    return Base64::encode(QByteArray(bytes, 'a'));
}

QWidget* fixedWidth(QWidget* widget, int width) {
    widget->setFixedWidth(width);
    return widget;
}

} // namespace

std::unique_ptr<Sheet> chatMessageBodySheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Chat message body"), 1);
    const QString answer = QStringLiteral(
        "## Why the build breaks\n"
        "The linker runs **before** the resources are generated, so `tolm_pictures` is missing on a clean "
        "checkout. See [the CMake guide](https://cmake.org/cmake/help/latest/) for the ordering rules.\n"
        "\n"
        "1. Add the dependency to the target.\n"
        "2. Regenerate the build folder.\n"
        "   - or delete `build/` by hand\n"
        "   - then configure again\n"
        "3) Build once more.\n"
        "\n"
        "> Ninja only rebuilds what changed, so a stale folder hides the fault.\n"
        "```cmake\n"
        "add_dependencies(TolmMacUIComponents tolm_pictures)\n"
        "qt_add_resources(TolmMacUIComponents \"tolm_pictures\" PREFIX \"/\" FILES ${picture_files} "
        "# one long line that scrolls sideways\n"
        "```\n"
        "After that the first build passes *and* the incremental ones stay fast.");
    sheet->add(QStringLiteral("an answer: heading, links, numbered and nested lists, quote, code"),
               fixedWidth(new ChatMessageBody(answer), 600));
    const QString question = QStringLiteral("Can you check why this fails?\r\n"
                                            "It worked yesterday.\r\n"
                                            "\r\n"
                                            "```\r\n"
                                            "make test\r\n"
                                            "```");
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(40);
    row->addWidget(fixedWidth(new ChatMessageBody(question), 300), 0, Qt::AlignTop);
    const QString literal = QStringLiteral("####### seven hashes stay text\n"
                                           "-not a list, 1.5 is a number\n"
                                           ">tight quote marks stay\n"
                                           "# Every heading level\n"
                                           "###### looks the same\n"
                                           "> first quote\n"
                                           "> second quote");
    row->addWidget(fixedWidth(new ChatMessageBody(literal), 300), 0, Qt::AlignTop);
    sheet->add(QStringLiteral("CRLF line ends and a bare fence; literal lines, heading levels, two quotes"),
               pair);
    const QString hash = QStringLiteral("3f9a1c0be47d").repeated(25);
    const QString wide =
        QStringLiteral("The signature was `") + hash.left(120) +
        QStringLiteral("` and the file sits at /Users/tolm/Library/Application%20Support/Tolm/Caches/"
                       "attachments/2026/12/18/0f1e2d3c4b5a69788796a5b4c3d2e1f0/original.png.\n\n") +
        hash +
        QStringLiteral("\n\nOpen https://tolm.app/docs/chat/attachments/limits?from=desktop&section=") +
        QString(160, u'x') +
        QStringLiteral(" to read more.\n\n```swift\nlet request = URLRequest(url: URL(string: \"") +
        QStringLiteral("https://tolm.app/api/v1/").repeated(12) +
        QStringLiteral("\")!) // END\nshort()\n```");
    sheet->add(
        QStringLiteral("a long code line scrolls to its end; a long word, path and link wrap anywhere"),
        fixedWidth(new ChatMessageBody(wide), 600));
    TolmChatMessage asked;
    asked.id = QStringLiteral("u1");
    asked.role = TolmChatRole::user;
    asked.content.text = QStringLiteral("Why does this hash not match?\n") + hash;
    auto* bubble = new TolmChatMessageView(asked);
    bubble->setFixedSize(600, bubble->heightForWidth(600));
    sheet->add(QStringLiteral("the user's bubble wraps a long word within itself"), bubble);
    return sheet;
}

std::unique_ptr<Sheet> chatAttachmentsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Chat attachments"), 2);
    const QString wide = encodedPicture(640, 240, QColor(0x8FB0CF), QColor(0xE0A24E));
    const QString tall = encodedPicture(300, 600, QColor(0x5B6FB0), QColor(0xF2F0EB));
    const QString small = encodedPicture(64, 64, QColor(0x3E8E64), QColor(0xFBFAF7));
    const QList<TolmChatAttachment> draft{
        file(QStringLiteral("1"), QStringLiteral("harbour-at-dusk.png"), QStringLiteral("image/png"), wide),
        file(QStringLiteral("2"), QStringLiteral("quarterly-report-for-the-board-final-v3.pdf"),
             QStringLiteral("application/pdf"), textOfSize(1'534'000)),
        file(QStringLiteral("3"), QStringLiteral("notes.md"), QStringLiteral("text/markdown"),
             textOfSize(2300)),
    };
    auto* composing = new ChatAttachmentStrip(draft, [](const QString&) {});
    composing->setFixedWidth(600);
    sheet->add(QStringLiteral("waiting to be sent, with remove buttons"), composing, 2);

    auto* hovered = new ChatAttachmentStrip(
        {file(QStringLiteral("4"), QStringLiteral("portrait.png"), QStringLiteral("image/png"), tall),
         file(QStringLiteral("5"), QStringLiteral("icon.png"), QStringLiteral("image/png"), small)},
        [](const QString&) {});
    hovered->setFixedWidth(300);
    sheet->add(QStringLiteral("pointer over the first image; small image enlarged"), hovered);

    auto* sent = new ChatAttachmentStrip(
        {file(QStringLiteral("6"), QStringLiteral("export.csv"), QStringLiteral("text/csv"), textOfSize(512)),
         file(QStringLiteral("7"), QStringLiteral("broken.png"), QStringLiteral("image/png"),
              QStringLiteral("!!")),
         file(QStringLiteral("8"), QStringLiteral("damaged.txt"), QStringLiteral("text/plain"),
              QStringLiteral("not base64"))});
    sent->setFixedWidth(420);
    sheet->add(QStringLiteral("in a sent message: no remove; undecodable image and data"), sent);

    auto* preview = new ChatImagePreview(QStringLiteral("harbour-at-dusk.png"),
                                         ChatAttachmentImages::preview(draft.first(), 2));
    sheet->add(QStringLiteral("preview popover"), preview, 2);

    sheet->show();
    settle(400);
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    if (auto* first = hovered->findChild<ChatImageAttachment*>()) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(first, &enter);
    }
    return sheet;
}

namespace {

// A chat store whose searches answer from a script; a search marked as pending waits until the store goes.
class ScriptedSearchStore final : public ChatSearchStore {
public:
    enum class Answer { page, failure, pending };

    Answer answer = Answer::page;
    TolmChatPage result;
    bool replying = false;

    ~ScriptedSearchStore() override {
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
            waiter.resume();
        }
    }

    QCoro::Task<TolmChatPage> searchThreads(QString, std::optional<QString>) override {
        if (this->answer == Answer::pending) {
            Waiter waiter{*this};
            co_await waiter;
            throw std::runtime_error("closed");
        }
        if (this->answer == Answer::failure) {
            throw std::runtime_error("offline");
        }
        TolmChatPage page = result;
        co_return page;
    }
    QCoro::Task<> select(TolmChatThread) override { co_return; }
    void newChat() override {}
    bool sending() const override { return replying; }

private:
    struct Waiter {
        ScriptedSearchStore& store;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { store.m_waiters.append(handle); }
        void await_resume() const noexcept {}
    };
    QList<std::coroutine_handle<>> m_waiters;
};

class StillHost final : public ChatSearchHost {
public:
    std::optional<QString> userID() const override { return QStringLiteral("user"); }
    void closeSearch() override {}
    void showHome() override {}
    void showSettings() override {}
};

// A dimmed window with the search panel over it, in one state.
class SearchScene final : public QWidget {
public:
    SearchScene(const QString& query, ScriptedSearchStore::Answer answer, TolmChatPage page, bool replying,
                int downs)
        : m_overlay(nullptr) {
        setFixedSize(620, 640);
        m_store.answer = answer;
        m_store.result = std::move(page);
        m_store.replying = replying;
        m_overlay = new ChatSearchOverlay(m_store, m_host, SystemClock::shared(), this);
        m_query = query;
        m_downs = downs;
    }

    ~SearchScene() override { delete m_overlay; }

    void play() {
        if (!m_query.isEmpty()) {
            m_overlay->field()->setText(m_query);
        }
        settle(ChatSearchState::debounceMilliseconds + 150);
        for (int step = 0; step < m_downs; ++step) {
            m_overlay->state().move(1);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Theme::panel());
        painter.fillRect(QRect(0, 0, 64, height()), Theme::sidebar());
        painter.setPen(Theme::line());
        painter.drawLine(64, 0, 64, height());
        painter.setPen(Qt::NoPen);
        QColor ink = Theme::ink();
        ink.setAlphaF(0.08f);
        painter.setBrush(ink);
        for (int line = 0; line < 9; ++line) {
            painter.drawRoundedRect(QRectF(96, 40 + line * 62, 300 + (line % 3) * 60, 14), 7, 7);
            painter.drawRoundedRect(QRectF(96, 62 + line * 62, 200 + (line % 2) * 120, 10), 5, 5);
        }
    }

private:
    ScriptedSearchStore m_store;
    StillHost m_host;
    ChatSearchOverlay* m_overlay;
    QString m_query;
    int m_downs = 0;
};

TolmChatThread found(const QString& id, const QString& title, const QString& excerpt = {}) {
    TolmChatThread thread;
    thread.id = id;
    thread.title = title;
    if (!excerpt.isEmpty()) {
        thread.match = TolmChatThread::Match{std::nullopt, excerpt};
    }
    return thread;
}

} // namespace

std::unique_ptr<Sheet> chatSearchSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Chat search panel"), 2);
    TolmChatPage recent;
    recent.threads = {found(QStringLiteral("1"), QStringLiteral("Release checklist for 0.4")),
                      found(QStringLiteral("2"), QStringLiteral("Why the lid-closed hold ends early")),
                      found(QStringLiteral("3"), QString()),
                      found(QStringLiteral("4"), QStringLiteral("Trip to Lisbon: packing list"))};
    TolmChatPage matches;
    matches.threads = {
        found(QStringLiteral("5"), QStringLiteral("Connector keeps asking to pair"),
              QStringLiteral("…the pairing code expired before the connector asked for it again…")),
        found(QStringLiteral("6"), QStringLiteral("Pairing a second Mac"),
              QStringLiteral("…each Mac keeps its own pairing, so unlinking one leaves the other…")),
        found(QStringLiteral("7"), QStringLiteral("Notes from the onboarding review"),
              QStringLiteral("…make the pairing step say what the code is for…"))};
    matches.nextCursor = QStringLiteral("next");
    struct State {
        const char* caption;
        QString query;
        ScriptedSearchStore::Answer answer;
        TolmChatPage page;
        bool replying;
        int downs;
    };
    const State states[] = {
        {"recent chats", QString(), ScriptedSearchStore::Answer::page, recent, false, 0},
        {"results with excerpts and more; second row highlighted", QStringLiteral("pairing"),
         ScriptedSearchStore::Answer::page, matches, false, 1},
        {"loading", QStringLiteral("lisbon"), ScriptedSearchStore::Answer::pending, {}, false, 0},
        {"too short", QStringLiteral("li"), ScriptedSearchStore::Answer::page, {}, false, 0},
        {"failed", QStringLiteral("lisbon"), ScriptedSearchStore::Answer::failure, {}, false, 0},
        {"no matches; New chat highlighted",
         QStringLiteral("quantum"),
         ScriptedSearchStore::Answer::page,
         {},
         false,
         0},
        {"a reply is streaming", QString(), ScriptedSearchStore::Answer::page, recent, true, 0},
    };
    QList<SearchScene*> scenes;
    for (const State& state : states) {
        auto* scene = new SearchScene(state.query, state.answer, state.page, state.replying, state.downs);
        scenes.append(scene);
        sheet->add(QString::fromUtf8(state.caption), scene);
    }
    sheet->show();
    for (SearchScene* scene : std::as_const(scenes)) {
        scene->play();
    }
    return sheet;
}

} // namespace tolm::gallery
