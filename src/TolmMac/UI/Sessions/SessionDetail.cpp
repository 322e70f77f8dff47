/*
 * Builds one panel with three stacked pages and lets `refresh` choose between them whenever the
 * conversation, the pending decisions or the inbox changes. Each pass reads the feeds afresh, has
 * SessionDetailLogic work out the form, then brings the header, the cards and the chosen page into
 * line. Clicks and answers go out through the commands, and their effects are picked up from the
 * feeds. `m_session` decides whose decisions and draft are meant, so it is replaced before
 * anything is derived from it.
 */
#include "TolmMac/UI/Sessions/SessionDetail.h"

#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/DesktopFolderOpener.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Sessions/DecisionsFeed.h"
#include "TolmMac/UI/Sessions/FollowUpBar.h"
#include "TolmMac/UI/Sessions/LiveConversation.h"
#include "TolmMac/UI/Sessions/SessionCommands.h"
#include "TolmMac/UI/Sessions/SessionsFeed.h"
#include "TolmMac/UI/Sessions/TranscriptView.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolm {

namespace {

using Form = SessionDetailLogic::Form;

const QString folderHelp = QStringLiteral("Show the project in Finder");

// The area takes ownership of `content`. It has no parent itself, so the caller must hand it to a
// layout or a stack.
QScrollArea* plainScrollArea(QWidget* content) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so text wraps instead of running off sideways,
    // where no scroll bar would reach it.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // The cards inside take focus; the area scrolls to whichever has it.
    area->setFocusPolicy(Qt::NoFocus);
    ThinScrollBars::apply(area);
    area->viewport()->setAutoFillBackground(false);
    // `setWidget` turns this on for the content, so it can only be cleared after that call;
    // otherwise the content would paint its own background over the panel's.
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

// The widgets made in the initialiser list have no parent yet; the layouts and the stack below
// adopt them. The pending page stays null until its content has been built, because the scroll
// area is made around it.
SessionDetail::SessionDetail(const SessionsViewModels& models, const MacSession& session, QWidget* parent)
    : QWidget(parent)
    , m_models(models)
    , m_session(session)
    , m_header(new QWidget)
    , m_glyphHolder(new QWidget)
    , m_title(new ElidedLabel(session.displayTitle(), 15, Theme::Name::ink, QFont::DemiBold))
    , m_subtitle(new ElidedLabel({}, 12, Theme::Name::tertiary, QFont::Normal, Qt::ElideMiddle))
    , m_pill(new StatePill(session.state))
    , m_stop(new SecondaryButton(QStringLiteral("Stop")))
    , m_folder(new QuietButton)
    , m_forms(new QStackedWidget)
    , m_livePage(new QWidget)
    , m_transcript(new TranscriptView)
    , m_liveCards(new DecisionCardList(models.home, 10))
    , m_followUp(new FollowUpBar)
    , m_pendingCards(new DecisionCardList(models.home, 16))
    , m_pendingPage(nullptr)
    , m_waitingPage(new QWidget)
    , m_waitingText(new ThemedLabel({}, 13, Theme::Name::secondary)) {
    setObjectName(QStringLiteral("sessionDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(12);
    m_glyphHolder->setFixedSize(30, 30);
    auto* glyphLayout = new QVBoxLayout(m_glyphHolder);
    glyphLayout->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_glyphHolder);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title->setObjectName(QStringLiteral("sessionDetail.title"));
    m_subtitle->setObjectName(QStringLiteral("sessionDetail.subtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_pill->setObjectName(QStringLiteral("sessionDetail.state"));
    header->addWidget(m_pill);
    m_stop->setObjectName(QStringLiteral("sessionDetail.stop"));
    m_stop->setSymbol(QStringLiteral("stop.fill"));
    header->addWidget(m_stop);
    m_folder->setObjectName(QStringLiteral("sessionDetail.folder"));
    m_folder->setSymbol(QStringLiteral("folder"));
    m_folder->setAccessibleName(folderHelp);
    setPlainToolTip(m_folder, folderHelp);
    header->addWidget(m_folder);
    column->addWidget(m_header);
    column->addWidget(new Divider(Qt::Horizontal));

    auto* live = new QVBoxLayout(m_livePage);
    live->setContentsMargins(0, 0, 0, 0);
    live->setSpacing(0);
    live->addWidget(m_transcript, 1);
    auto* cardsHolder = new QWidget;
    auto* cardsLayout = new QVBoxLayout(cardsHolder);
    cardsLayout->setContentsMargins(20, 0, 20, 10);
    m_liveCards->setObjectName(QStringLiteral("sessionDetail.liveCards"));
    cardsLayout->addWidget(m_liveCards);
    live->addWidget(cardsHolder);
    m_followUp->setObjectName(QStringLiteral("sessionDetail.followUp"));
    live->addWidget(m_followUp);

    auto* pendingContent = new QWidget;
    auto* pending = new QVBoxLayout(pendingContent);
    pending->setContentsMargins(20, 20, 20, 20);
    pending->setSpacing(16);
    auto* intro =
        new ThemedLabel(QStringLiteral("Answer this request while other sessions continue working."), 13,
                        Theme::Name::secondary);
    intro->setWordWrap(true);
    pending->addWidget(intro);
    m_pendingCards->setObjectName(QStringLiteral("sessionDetail.pendingCards"));
    pending->addWidget(m_pendingCards);
    pending->addStretch(1);
    m_pendingPage = plainScrollArea(pendingContent);
    m_pendingPage->setObjectName(QStringLiteral("sessionDetail.pending"));

    m_waitingPage->setObjectName(QStringLiteral("sessionDetail.waiting"));
    auto* waiting = new QVBoxLayout(m_waitingPage);
    waiting->setSpacing(14);
    waiting->addStretch(1);
    waiting->addWidget(new ActivitySpinner(22), 0, Qt::AlignHCenter);
    m_waitingText->setObjectName(QStringLiteral("sessionDetail.waitingText"));
    waiting->addWidget(m_waitingText, 0, Qt::AlignHCenter);
    auto* tryAgain = new SecondaryButton(QStringLiteral("Try Again"));
    tryAgain->setObjectName(QStringLiteral("sessionDetail.tryAgain"));
    waiting->addWidget(tryAgain, 0, Qt::AlignHCenter);
    waiting->addStretch(1);

    m_forms->addWidget(m_livePage);
    m_forms->addWidget(m_pendingPage);
    m_forms->addWidget(m_waitingPage);
    column->addWidget(m_forms, 1);

    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_models.commands.stop(); });
    connect(m_folder, &QAbstractButton::clicked, this, &SessionDetail::showFolder);
    connect(tryAgain, &QAbstractButton::clicked, this, [this] { m_models.commands.open(m_session); });
    connect(m_followUp, &FollowUpBar::sendRequested, this, &SessionDetail::send);
    // Files the text under the session shown at the time of the edit, then works out the send
    // button again, since one keystroke can turn a blank draft into one that can be sent.
    connect(m_followUp, &FollowUpBar::draftEdited, this, [this] {
        m_drafts.insert(m_session.conversationKey(), m_followUp->draft());
        updateFollowUp();
    });
    connect(&m_models.conversation, &LiveConversation::stateChanged, this, &SessionDetail::refresh);
    connect(&m_models.decisions, &DecisionsFeed::pendingDecisionsChanged, this, &SessionDetail::refresh);
    connect(&m_models.decisions, &DecisionsFeed::inboxChanged, this, &SessionDetail::refresh);
    connect(&m_models.sessions, &SessionsFeed::thisDeviceChanged, this,
            [this] { m_folder->setEnabled(folderAvailable()); });

    // The initialiser list has already stored the session, so `setSession` would take it for the
    // one on show and skip loading its draft. An empty record makes the first call run as a change
    // of session.
    m_session = MacSession{};
    setSession(session);
}

void SessionDetail::setSession(const MacSession& session) {
    // Both comparisons need the previous record, so they come before `m_session` is overwritten.
    const bool sameSession = session.conversationKey() == m_session.conversationKey();
    const bool providerChanged = m_glyph == nullptr || session.provider != m_session.provider;
    // From here on the helpers see the new record; `folderAvailable` and `refresh` read the
    // member, not the argument.
    m_session = session;
    if (providerChanged) {
        // On the first call this deletes null, which does nothing. Later, deleting the old glyph
        // also takes it out of the holder's layout, so the new one stands there alone.
        delete m_glyph;
        m_glyph = new ProviderGlyph(session.provider, 30);
        m_glyphHolder->layout()->addWidget(m_glyph);
    }
    m_title->setText(session.displayTitle());
    m_subtitle->setText(SessionDetailLogic::subtitle(session, m_models.home));
    m_folder->setEnabled(folderAvailable());
    m_folder->setAccessibleDescription(
        m_folder->isEnabled() ? QString() : QStringLiteral("Only for folders on this Mac"));
    // A newer record of the same session leaves the composer alone, so an update cannot overwrite
    // what is being typed. A session without a stored draft gets an empty field, not the text of
    // the one before.
    if (!sameSession) {
        m_followUp->setDraft(m_drafts.value(session.conversationKey()));
    }
    refresh();
}

QString SessionDetail::draft() const {
    return m_followUp->draft();
}

// Needs a known device id, a match with the session's device and a folder that exists. The device
// is compared first because a path recorded elsewhere could also name an unrelated folder on this
// machine.
bool SessionDetail::folderAvailable() const {
    const std::optional<QString> thisDevice = m_models.sessions.thisDeviceId();
    return thisDevice && *thisDevice == m_session.deviceId &&
           !DesktopFolderOpener::existingFolder(m_session.cwd).isEmpty();
}

// Checked again at the click, as the folder may have been moved or deleted since the button was
// enabled.
void SessionDetail::showFolder() {
    if (folderAvailable()) {
        m_models.folders.showFolder(DesktopFolderOpener::existingFolder(m_session.cwd));
    }
}

// Compares the new form with the one stored by the previous pass, then stores the new one and
// updates the widgets. It can run at any time and any number of times; only a change of form has
// effects beyond redrawing.
void SessionDetail::refresh() {
    const AssistantConversationState& state = m_models.conversation.state();
    const bool live = SessionDetailLogic::isLive(state, m_session);
    const QList<PendingDecision> pending =
        SessionDetailLogic::pendingFor(m_session, m_models.decisions.pendingDecisions());
    const Form form = SessionDetailLogic::form(live, pending.size());
    // True when another form was shown before, or when the stack is not visible, as during
    // construction. A live page that stays on screen takes the plain update instead.
    const bool cameOnScreen = form == Form::live && (m_form != Form::live || !m_forms->isVisible());
    // A session shown for its decisions (reviewed, not selected) has nothing left to show once they are
    // answered; it is opened then, or the waiting panel would wait for an opening nobody started.
    const bool answeredAway =
        m_form == Form::pending && form == Form::waiting && m_formSessionKey == m_session.conversationKey();
    // Stored only now, because the two comparisons above need the previous pass's values. Going
    // from pending to waiting under one key counts as answered away; going from a pending session
    // to a different, waiting one does not, because the keys differ.
    m_form = form;
    m_formSessionKey = m_session.conversationKey();
    updateHeader(live);
    updateCards(live, pending);
    switch (form) {
    case Form::live:
        m_forms->setCurrentWidget(m_livePage);
        if (cameOnScreen) {
            m_transcript->cameOnScreen(state);
        } else {
            m_transcript->setState(state);
        }
        updateFollowUp();
        break;
    case Form::pending:
        m_forms->setCurrentWidget(m_pendingPage);
        break;
    case Form::waiting:
        m_waitingText->setText(SessionDetailLogic::waitingText(state.connection));
        m_forms->setCurrentWidget(m_waitingPage);
        break;
    }
    // Comes last, when form and page are settled. Should opening lead back into `refresh`, the
    // stored form is already waiting, so the condition is false and the session is not opened a
    // second time.
    if (answeredAway) {
        m_models.commands.open(m_session);
    }
}

void SessionDetail::updateHeader(bool live) {
    const AssistantConversationState& state = m_models.conversation.state();
    m_pill->setState(SessionDetailLogic::pillState(live, state, m_session));
    m_stop->setVisible(SessionDetailLogic::showsStop(live, state));
    // This runs on each refresh, so the text and the layout are touched only when the title really
    // changes. The new geometry is needed because "Stopping…" is wider than "Stop".
    if (m_stop->text() != SessionDetailLogic::stopTitle(state)) {
        m_stop->setText(SessionDetailLogic::stopTitle(state));
        m_stop->updateGeometry();
    }
    // Once a stop is under way, further clicks do not ask for another.
    m_stop->setEnabled(!state.stopping);
}

// Makes the card for a decision from the service's list, used both on the pending page and beside
// the live cards. A missing error is passed as no value, not as an empty string.
DecisionCardList::Entry SessionDetail::pendingEntry(const PendingDecision& pending) const {
    const QString id = pending.id();
    const std::optional<QString> error =
        m_models.decisions.inboxErrors().contains(id)
            ? std::optional<QString>(m_models.decisions.inboxErrors().value(id))
            : std::nullopt;
    SessionCommands* commands = &m_models.commands;
    // The "pending/" prefix keeps these keys apart from "live/" ones, as both kinds can share a
    // list. The closure holds its own copy of the decision and a pointer to the commands, so it
    // does not depend on the feed's list, which may be replaced while the card is open; the
    // commands must outlive the card.
    return DecisionCardList::Entry{
        QStringLiteral("pending/") + id, pending.decision, m_models.decisions.answeringInbox().contains(id),
        error, [commands, pending](const DecisionAnswer& answer) { commands->answer(pending, answer); }};
}

// Fills both lists on every pass. The one that does not belong to the current form is set to
// empty, so its old cards do not linger on a hidden page.
void SessionDetail::updateCards(bool live, const QList<PendingDecision>& pending) {
    QList<DecisionCardList::Entry> liveEntries;
    QList<DecisionCardList::Entry> pendingEntries;
    if (live) {
        const AssistantConversationState& state = m_models.conversation.state();
        SessionCommands* commands = &m_models.commands;
        for (const TerminalDecision& decision : state.decisions) {
            const std::optional<QString> error =
                state.decisionErrors.contains(decision.id)
                    ? std::optional<QString>(state.decisionErrors.value(decision.id))
                    : std::nullopt;
            // The key includes the conversation, so equal decision ids in two conversations stay
            // distinct: id "7" in conversation "a" gives "live/a/7", in "b" it gives "live/b/7".
            liveEntries.append(DecisionCardList::Entry{
                QStringLiteral("live/") + m_session.conversationKey() + QLatin1Char('/') + decision.id,
                decision, state.answeringDecisions.contains(decision.id), error,
                [commands, decision](const DecisionAnswer& answer) { commands->answer(decision, answer); }});
        }
        // Decisions the service lists and the live conversation does not carry stay answerable here.
        for (const PendingDecision& beside : SessionDetailLogic::pendingBesideLive(state, pending)) {
            liveEntries.append(pendingEntry(beside));
        }
    } else {
        for (const PendingDecision& decision : pending) {
            pendingEntries.append(pendingEntry(decision));
        }
    }
    m_liveCards->setEntries(liveEntries);
    m_pendingCards->setEntries(pendingEntries);
}

// The field and the button have separate conditions: the field opens as soon as the conversation
// can take text, while the button also needs a draft that is not blank.
void SessionDetail::updateFollowUp() {
    const AssistantConversationState& state = m_models.conversation.state();
    m_followUp->setPlaceholder(SessionDetailLogic::placeholder(state, m_session.provider));
    m_followUp->setFieldEnabled(state.canSend());
    m_followUp->setSendEnabled(SessionDetailLogic::canSubmit(state, m_followUp->draft()));
}

// The command takes text without a session, so it goes to whatever conversation is live. The
// stored form dates from the last refresh; the current state is therefore checked too, or a draft
// could reach a conversation that has since taken this one's place.
void SessionDetail::send() {
    const AssistantConversationState& state = m_models.conversation.state();
    if (m_form != Form::live || !SessionDetailLogic::isLive(state, m_session)) {
        return;
    }
    // The draft is dropped only after a successful send. On failure both the field and the stored
    // copy keep the text, so the user can try again.
    if (m_models.commands.send(m_followUp->draft())) {
        m_drafts.remove(m_session.conversationKey());
        m_followUp->setDraft(QString());
    }
}

} // namespace tolm
