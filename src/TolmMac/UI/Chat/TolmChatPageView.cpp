/*
 * Builds the chat page and switches it between a welcome and a conversation as the store's
 * messages come and go. Store signals lead to render, which compares the empty state with the one
 * last shown and moves the single composer widget between two layout slots. Two polling loops run
 * beside this, one for the chat list and messages, one for task activity, and each arms its next
 * timer only when a pass has ended. Each loop has a generation number: a restart raises it, so a
 * pass still waiting under an older number does not arm another timer.
 */
#include "TolmMac/UI/Chat/TolmChatPageView.h"

#include "TolmCore/Clock.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatComposer.h"
#include "TolmMac/UI/Chat/ChatComposerBox.h"
#include "TolmMac/UI/Chat/ChatConnectionControls.h"
#include "TolmMac/UI/Chat/ChatHeader.h"
#include "TolmMac/UI/Chat/ChatHistorySidebar.h"
#include "TolmMac/UI/Chat/ChatPageHost.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/DesktopAttachmentChooser.h"
#include "TolmMac/UI/Chat/ReplyAnnouncer.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Home/HomeMacOverview.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr int columnWidth = 740;
constexpr int columnPadding = 36;

// The page's one column shape: at most 740 wide, 36 from the sides, centred.
QWidget* column(QLayout* content, const QString& name) {
    auto* frame = new QWidget;
    frame->setObjectName(name);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(columnPadding, 0, columnPadding, 0);
    auto* inner = new QWidget;
    // The frame takes the full width and this cap does the centring. In a 900 wide frame 828
    // remain between the paddings, so inner takes 740 with 44 spare on each side; in a 600 wide
    // one it takes all 528.
    inner->setMaximumWidth(columnWidth);
    inner->setLayout(content);
    row->addWidget(inner);
    return frame;
}

QVBoxLayout* plainColumn() {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The chat column's background.
class RaisedPanel final : public QWidget {
public:
    RaisedPanel() {
        // The paint reads the colour afresh, so the bound callback only has to ask for a repaint.
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::raised()); }
};

class VerticalRule final : public QWidget {
public:
    VerticalRule() {
        setFixedWidth(1);
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::line()); }
};

} // namespace

TolmChatPageView::TolmChatPageView(ChatPageModels models, QWidget* parent)
    : QWidget(parent)
    , m_models(std::move(models))
    , m_state(new ChatPageState(this)) {
    setObjectName(QStringLiteral("chatPage"));
    ChatPageStore& store = m_models.store;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new ChatHistorySidebar(store, *m_state, m_models.host);
    m_rule = new VerticalRule;
    row->addWidget(m_sidebar);
    row->addWidget(m_rule);

    auto* chat = new RaisedPanel;
    chat->setObjectName(QStringLiteral("chatPage.column"));
    auto* chatColumn = new QVBoxLayout(chat);
    chatColumn->setContentsMargins(0, 0, 0, 0);
    chatColumn->setSpacing(0);
    m_controls = new ChatConnectionControls(store, *m_state, m_models.home);
    m_header = new ChatHeader(store, *m_state, m_models.host, m_controls);
    chatColumn->addWidget(m_header);

    ChatAttachmentChooser* chooser = m_models.attachmentChooser;
    // A chooser given in the models stays the caller's. Without one the page makes its own and
    // keeps it in a member, because the composer is handed only a reference.
    if (chooser == nullptr) {
        m_ownChooser = std::make_unique<DesktopAttachmentChooser>();
        chooser = m_ownChooser.get();
    }
    // The composer joins no layout here; the first render puts it into one of the two slots.
    m_composer = new ChatComposer(store, *m_state, *chooser);

    // The welcome: greeting, composer and this Mac's overview.
    m_welcome = new QScrollArea;
    m_welcome->setObjectName(QStringLiteral("home.overview"));
    m_welcome->setAccessibleName(QStringLiteral("Home"));
    m_welcome->setFrameShape(QFrame::NoFrame);
    m_welcome->setWidgetResizable(true);
    m_welcome->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_welcome->viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(m_welcome);
    auto* welcome = new QWidget;
    auto* welcomeColumn = new QVBoxLayout(welcome);
    welcomeColumn->setContentsMargins(0, 28, 0, 32);
    welcomeColumn->setSpacing(28);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(10);
    m_greeting = new ThemedLabel(QString(), 28, Theme::Name::ink, QFont::DemiBold);
    m_greeting->setObjectName(QStringLiteral("chatWelcome.greeting"));
    m_greeting->setAlignment(Qt::AlignCenter);
    m_greeting->setWordWrap(true);
    auto* subtitle = new ThemedLabel(tr("What can Tolm help you with?"), 14, Theme::Name::secondary);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    titles->addWidget(m_greeting);
    titles->addWidget(subtitle);
    welcomeColumn->addLayout(titles);
    m_welcomeComposer = plainColumn();
    welcomeColumn->addWidget(column(m_welcomeComposer, QStringLiteral("chatWelcome.composer")));
    QVBoxLayout* overview = plainColumn();
    overview->addWidget(new HomeMacOverview(m_models.home));
    welcomeColumn->addWidget(column(overview, QStringLiteral("chatWelcome.overview")));
    welcomeColumn->addStretch(1);
    m_welcome->setWidget(welcome);
    welcome->setAutoFillBackground(false);
    chatColumn->addWidget(m_welcome, 1);

    // The conversation: transcript, then the composer 12 below it and 24 above the bottom (the composer's
    // box keeps room for its shadow within those 24).
    m_conversation = new QWidget;
    m_conversation->setObjectName(QStringLiteral("chatPage.conversation"));
    m_conversationColumn = new QVBoxLayout(m_conversation);
    m_conversationColumn->setContentsMargins(0, 0, 0, 0);
    m_conversationColumn->setSpacing(12);
    m_conversationComposer = plainColumn();
    QWidget* composerColumn = column(m_conversationComposer, QStringLiteral("chatPage.composerColumn"));
    // This call sets all four margins, so the side padding from column has to be repeated to get
    // the bottom one.
    composerColumn->layout()->setContentsMargins(columnPadding, 0, columnPadding,
                                                 24 - ChatComposerBox::shadowRoom);
    // The composer is the only entry for now; render later inserts the transcript above it with
    // all the stretch.
    m_conversationColumn->addWidget(composerColumn);
    chatColumn->addWidget(m_conversation, 1);
    row->addWidget(chat, 1);
    m_announcer = new ReplyAnnouncer(store, this);

    // Both signals can change the answer of empty(), one through the messages, the other through
    // the history being known.
    connect(&store, &ChatPageStore::messagesChanged, this, &TolmChatPageView::render);
    connect(&store, &ChatPageStore::historyChanged, this, &TolmChatPageView::render);
    connect(&store, &ChatPageStore::selectionChanged, this, &TolmChatPageView::openedChat);
    connect(&store, &ChatPageStore::selectionChanged, this, &TolmChatPageView::restartActivityLoop);
    connect(&m_models.host, &ChatPageHost::userChanged, this, [this] {
        renderGreeting();
        // The user can change without a new ID, for instance in the display name alone. That
        // redraws the greeting but must not fetch the chat list again. The activity loop needs no
        // such test, as it compares its own key.
        if (m_models.host.userID() != m_threadUser) {
            restartThreadLoop();
        }
        restartActivityLoop();
    });
    connect(&m_models.host, &ChatPageHost::windowActiveChanged, this, &TolmChatPageView::restartActivityLoop);
    connect(m_state, &ChatPageState::changed, this, [this](ChatPageState::Flag flag) {
        if (flag == ChatPageState::Flag::showingHistory) {
            const bool shown = m_state->get(flag);
            m_sidebar->setVisible(shown);
            m_rule->setVisible(shown);
        }
    });
    Theme::bind(this, [this] { update(); });

    // Recorded before any signal arrives, so a selectionChanged for the chat that is already open
    // does not reset its flags.
    m_openChat = store.selectedID();
    render();
    restartThreadLoop();
    // The key now equals what restartActivityLoop will compute; only the generation still being 0
    // lets that first call through.
    m_activityKey = activityKey();
    restartActivityLoop();
}

// Defined here because the header only declares ChatAttachmentChooser, and unique_ptr needs the
// complete type to delete it.
TolmChatPageView::~TolmChatPageView() = default;

QString TolmChatPageView::greeting(const std::optional<QString>& displayName, int hour) {
    if (!displayName) {
        return tr("Welcome to Tolm");
    }
    // Empty parts are skipped, so leading or doubled spaces do not yield an empty first word, and
    // a name of spaces alone is greeted like no name.
    const QStringList words = displayName->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return tr("Welcome to Tolm");
    }
    // Hours 0 to 11 are morning, 12 to 17 afternoon and the rest evening: "Ada B" at 17 gives
    // "Good afternoon, Ada", at 18 "Good evening, Ada".
    const QString salutation = hour < 12   ? tr("Good morning")
                               : hour < 18 ? tr("Good afternoon")
                                           : tr("Good evening");
    // Both values go in with one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    return QStringLiteral("%1, %2").arg(salutation, words.first());
}

ChatTranscript* TolmChatPageView::transcript() const {
    return m_transcript.data();
}

bool TolmChatPageView::empty() const {
    const ChatPageStore& store = m_models.store;
    // While messages load or the history is not yet known the answer is false, so the page shows
    // the conversation rather than a welcome it might have to take back.
    return store.messages().isEmpty() && !store.loadingMessages() && store.historyReady();
}

void TolmChatPageView::render() {
    const bool isEmpty = empty();
    // An optional without a value equals neither true nor false, so the first call always gets
    // past this. Later calls with the same answer stop here, which keeps the composer in place
    // while messages arrive.
    if (m_shownEmpty == isEmpty) {
        return;
    }
    m_shownEmpty = isEmpty;
    m_header->setEmpty(isEmpty);
    m_controls->setEmpty(isEmpty);
    // The composer moves between the welcome and the conversation; whoever was typing in it goes on typing
    // (moving a widget takes the focus from it).
    QPointer<QWidget> typing = window()->focusWidget();
    // Focus outside the composer is not disturbed by the move, so there is nothing to restore.
    if (typing && !m_composer->isAncestorOf(typing)) {
        typing = nullptr;
    }
    if (isEmpty) {
        // The QPointer turns null with this delete, which is what makes the next non-empty render
        // build a new transcript.
        delete m_transcript.data();
        m_conversation->hide();
        // Adding the widget to this layout also takes it out of the other one and gives it a new
        // parent.
        m_welcomeComposer->addWidget(m_composer);
        // The greeting depends on the hour, so it is worked out again whenever the welcome comes
        // back.
        renderGreeting();
        m_welcome->show();
    } else {
        m_welcome->hide();
        // The transcript is made anew each time the chat stops being empty, and so starts at its end.
        if (!m_transcript) {
            m_transcript = new ChatTranscript(m_models.store, *m_state, m_models.taskCards);
            m_conversationColumn->insertWidget(0, m_transcript, 1);
        }
        m_conversationComposer->addWidget(m_composer);
        m_conversation->show();
    }
    if (typing) {
        typing->setFocus(Qt::OtherFocusReason);
    }
}

void TolmChatPageView::renderGreeting() {
    // The conversion gives local time, so the hour follows the Mac's time zone.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_models.clock.nowMilliseconds());
    m_greeting->setText(greeting(m_models.host.userDisplayName(), now.time().hour()));
}

void TolmChatPageView::openedChat() {
    const QString opened = m_models.store.selectedID();
    // The signal may come for the chat already open; resetting then would pull a reader who had
    // scrolled away back to following the reply.
    if (opened == m_openChat) {
        return;
    }
    m_openChat = opened;
    m_state->set(ChatPageState::Flag::followingReply, true);
    m_state->set(ChatPageState::Flag::droppingAttachments, false);
    m_state->set(ChatPageState::Flag::droppingIntoEditor, false);
}

void TolmChatPageView::restartThreadLoop() {
    m_threadUser = m_models.host.userID();
    // Raised before the new pass starts, since that pass carries the new number while older ones
    // still waiting find theirs outdated.
    ++m_threadGeneration;
    m_threadTimer.reset();
    threadPass(m_threadGeneration, true);
}

QString TolmChatPageView::activityKey() const {
    // User, chat and window state together, such as "u1/c7/active"; a change in one of them gives
    // a new key and so a new loop. No user reads as an empty first part.
    return QStringLiteral("%1/%2/%3")
        .arg(m_models.host.userID().value_or(QString()), m_models.store.selectedID(),
             m_models.host.windowActive() ? QStringLiteral("active") : QStringLiteral("inactive"));
}

void TolmChatPageView::restartActivityLoop() {
    const QString key = activityKey();
    // With an unchanged key the running loop and its timer stay, so repeated signals do not each
    // cause an immediate fetch.
    if (key == m_activityKey && m_activityGeneration > 0) {
        return;
    }
    m_activityKey = key;
    ++m_activityGeneration;
    m_activityTimer.reset();
    activityPass(m_activityGeneration);
}

// The store keeps its failures as its own state; the loops go on at their pace.
void TolmChatPageView::threadPass(quint64 generation, bool first) {
    runDetached(
        this,
        [this, generation, first]() -> QCoro::Task<> {
            // The page can be deleted during the wait below, so self is tested before a member is
            // read.
            QPointer self(this);
            if (first) {
                co_await m_models.store.refreshThreads(false);
                // A restart during the wait has begun its own pass, which fetches the messages
                // itself; this one stops here.
                if (!self || generation != m_threadGeneration) {
                    co_return;
                }
            }
            co_await m_models.store.refreshMessages(false);
        },
        [this, generation] {
            // The period counts from the end of a pass, so one loop's passes never overlap: with a
            // fetch of 2 s, messages are asked for about every 10 s. A stale pass arms nothing and
            // its chain ends.
            if (generation == m_threadGeneration) {
                // Follow-up passes give false for first, so they fetch only messages and leave the
                // chat list alone.
                m_threadTimer = m_models.timers.singleShot(
                    messagesPeriod, [this, generation] { threadPass(generation, false); });
            }
        });
}

void TolmChatPageView::activityPass(quint64 generation) {
    // An inactive window ends the loop without a timer. Becoming active changes the key, and
    // restartActivityLoop then starts a new one.
    if (!m_models.host.windowActive()) {
        return;
    }
    runDetached(
        this, [this] { return m_models.store.refreshTaskActivity(std::nullopt); },
        [this, generation] {
            if (generation == m_activityGeneration) {
                m_activityTimer = m_models.timers.singleShot(
                    activityPeriod, [this, generation] { activityPass(generation); });
            }
        });
}

void TolmChatPageView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::panel());
}

} // namespace tolm
