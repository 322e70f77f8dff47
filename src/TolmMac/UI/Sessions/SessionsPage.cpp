/*
 * Lays out a fixed-width sidebar of sessions beside a pane for the open one, and keeps both in
 * step with the feeds. User input and feed signals end in two refreshers: regroup rebuilds the
 * grouped list from the sessions, search text and filter, and showOpenSession picks what the pane
 * shows. Choosing a row or Refresh only issues a command; the pane follows when the sessions feed
 * signals. The constructor builds the widgets, connects the signals and then runs each refresher
 * once, so that the page starts from the current data.
 */
#include "TolmMac/UI/Sessions/SessionsPage.h"

#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SearchField.h"
#include "TolmMac/UI/Components/SessionGrouping.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/SessionRowDelegate.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Sessions/ApprovalsInbox.h"
#include "TolmMac/UI/Sessions/DecisionsFeed.h"
#include "TolmMac/UI/Sessions/SessionCommands.h"
#include "TolmMac/UI/Sessions/SessionDetail.h"
#include "TolmMac/UI/Sessions/SessionProviderFilter.h"
#include "TolmMac/UI/Sessions/SessionsFeed.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The search row's rounded, faintly filled field. It shows the focus ring while its text field has focus
// that the user gave it (by keyboard or pointer), not the focus the page gives it on arrival.
class SearchBox final : public QWidget {
public:
    explicit SearchBox(QLineEdit* field)
        : m_field(field) {
        setFixedHeight(30);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 13, Theme::Name::tertiary));
        row->addWidget(field, 1);
        // The box watches the field's focus events instead of its own, since the focus goes to the
        // child.
        field->installEventFilter(this);
        Theme::bind(this, [this] { update(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus that comes back with the window keeps the earlier decision: a field the user
            // had clicked is ringed again, one focused by the page stays plain. Other reasons
            // decide anew, so Qt::OtherFocusReason, which showEvent passes, gives no ring.
            if (reason != Qt::ActiveWindowFocusReason) {
                m_ringed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::ShortcutFocusReason || reason == Qt::MouseFocusReason;
            }
            update();
        } else if (event->type() == QEvent::FocusOut) {
            // The flag is kept on leaving. The ring still goes, because paintEvent also asks
            // hasFocus, and the flag is there to restore it when the window becomes active again.
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, Theme::hover());
        if (m_ringed && m_field->hasFocus()) {
            FocusRing::paint(painter, QRectF(rect()), 8);
        }
    }

private:
    QLineEdit* m_field;
    bool m_ringed = false;
};

// A plain widget filled with one theme colour.
class Panel final : public QWidget {
public:
    explicit Panel(Theme::Name color)
        : m_color(color) {
        // The colour is looked up at each paint, so asking for a repaint is enough here.
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(m_color));
    }

private:
    Theme::Name m_color;
};

} // namespace

// The widgets start without a parent and are adopted by the layouts and the stack below. The model
// is not a widget that a layout could adopt, so it gets the page as its parent.
SessionsPage::SessionsPage(const SessionsViewModels& models, QWidget* parent)
    : QWidget(parent)
    , m_models(models)
    , m_search(new SearchField(QStringLiteral("Search"), QStringLiteral("Search sessions"), 13))
    , m_filterControl(new SessionProviderFilter)
    , m_inbox(new ApprovalsInbox(models.decisions, models.commands))
    , m_model(new SessionListModel(models.home, this))
    , m_list(new RowListView)
    , m_empty(new ThemedLabel({}, 12.5, Theme::Name::tertiary))
    , m_pane(new QStackedWidget)
    , m_placeholder(new EmptyState(
          QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("Choose a session"),
          QStringLiteral(
              "Open a Claude or Codex session to follow its work, answer requests and send follow-ups."))) {
    setObjectName(QStringLiteral("sessionsPage"));
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* sidebar = new Panel(Theme::Name::sidebar);
    sidebar->setObjectName(QStringLiteral("sessions.sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    // Leaves 300 - 16 - 16 = 268 pixels of width for the sidebar's contents.
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new ThemedLabel(QStringLiteral("Sessions"), 17, Theme::Name::ink, QFont::DemiBold));
    titleRow->addStretch(1);
    auto* refresh = new QuietButton;
    refresh->setObjectName(QStringLiteral("sessions.refresh"));
    refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    titleRow->addWidget(refresh);
    column->addLayout(titleRow);

    m_search->setObjectName(QStringLiteral("sessions.search"));
    column->addWidget(new SearchBox(m_search));
    column->addWidget(m_filterControl);
    column->addWidget(m_inbox);

    m_list->setObjectName(QStringLiteral("sessions.list"));
    m_list->setAccessibleName(QStringLiteral("Sessions"));
    m_list->setModel(m_model);
    // A view does not own its delegate, so the list is also passed as the delegate's parent.
    m_list->setItemDelegate(new SessionRowDelegate(m_list));
    column->addWidget(m_list, 1);
    m_empty->setObjectName(QStringLiteral("sessions.empty"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(10, 0, 10, 0);
    column->addWidget(m_empty);
    // While the list shows, its stretch of 1 takes the spare height. When it is hidden, this
    // spacer takes it instead and keeps the controls and the empty text at the top.
    column->addStretch(0);
    page->addWidget(sidebar);
    page->addWidget(new Divider(Qt::Vertical));

    m_pane->setObjectName(QStringLiteral("sessions.detailPane"));
    // The first widget added to a stack becomes its current one, so the placeholder is there
    // before any session is opened.
    m_pane->addWidget(m_placeholder);
    page->addWidget(m_pane, 1);

    connect(refresh, &QAbstractButton::clicked, this, [this] { m_models.commands.refresh(); });
    connect(m_search, &QLineEdit::textChanged, this, &SessionsPage::regroup);
    connect(m_filterControl, &SessionProviderFilter::chosen, this,
            [this](std::optional<AssistantProvider> chosen) {
                m_filter = chosen;
                regroup();
            });
    // Not every row need be a session, and rowAt can give null, so both are checked before
    // anything is opened.
    connect(m_list, &RowListView::chosen, this, [this](int row) {
        const SessionListRow* chosen = m_model->rowAt(row);
        if (chosen != nullptr && chosen->kind == SessionListRow::Kind::session) {
            m_models.commands.open(chosen->session);
        }
    });
    // A new snapshot can change the open session's data or no longer contain it, so the pane is
    // refreshed along with the list.
    connect(&m_models.sessions, &SessionsFeed::sessionsChanged, this, [this] {
        regroup();
        showOpenSession();
    });
    // The list is refreshed too, because setGroups is handed the open session's key.
    connect(&m_models.sessions, &SessionsFeed::openSessionKeyChanged, this, [this] {
        regroup();
        showOpenSession();
    });
    // The link state is used only for the empty list's text, so the pane is left alone.
    connect(&m_models.sessions, &SessionsFeed::linkChanged, this, &SessionsPage::regroup);
    const auto followInbox = [this] {
        m_inbox->setVisible(!m_models.decisions.pendingDecisions().isEmpty());
    };
    connect(&m_models.decisions, &DecisionsFeed::pendingDecisionsChanged, this, followInbox);
    // These first runs come after the layouts have adopted the widgets: making a widget visible
    // while it has no parent would open it as a window of its own.
    followInbox();
    regroup();
    showOpenSession();
    // The rows are painted on the viewport, so that is the widget to repaint, not the list around
    // it.
    Theme::bind(this, [this] { m_list->viewport()->update(); });
}

// The inbox's share is whole-number arithmetic: a page 704 high gives 1408 / 5 = 281. The
// multiplication has to come first, since 2 / 5 alone would be 0.
void SessionsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // However many decisions wait, the session list keeps the larger part of the sidebar; the inbox scrolls
    // past its share.
    m_inbox->setMostListHeight(height() * 2 / 5);
}

// Only the first showing moves the focus; later ones leave it where it is. The reason passed keeps
// SearchBox from drawing its ring.
void SessionsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page opens ready for typing a search.
    if (!m_shown) {
        m_shown = true;
        m_search->setFocus(Qt::OtherFocusReason);
    }
}

QString SessionsPage::query() const {
    return m_search->text();
}

bool SessionsPage::showsPlaceholder() const {
    return m_pane->currentWidget() == m_placeholder;
}

// List and empty text swap places: exactly one of them is set visible, depending on whether any
// group is left after search and filter.
void SessionsPage::regroup() {
    const QList<SessionGrouping::Group> groups =
        SessionGrouping::grouped(m_models.sessions.sessions(), m_search->text(), m_filter);
    m_model->setGroups(groups, m_models.sessions.openSessionKey());
    const bool empty = groups.isEmpty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    if (empty) {
        m_empty->setText(SessionGrouping::emptyText(m_models.sessions.linkConnected()));
    }
}

// Looks the open key up in the current snapshot. With no key, or a key that no session there has,
// the pane falls back to the placeholder while an existing detail view is kept for later.
void SessionsPage::showOpenSession() {
    const std::optional<QString> key = m_models.sessions.openSessionKey();
    std::optional<MacSession> open;
    if (key) {
        for (const MacSession& session : m_models.sessions.sessions()) {
            if (session.conversationKey() == *key) {
                // Copied, because the list being looped over is a temporary that is gone after the
                // loop. The first match wins.
                open = session;
                break;
            }
        }
    }
    if (!open) {
        m_pane->setCurrentWidget(m_placeholder);
        return;
    }
    // Created once and then reused. Since this also runs on every sessionsChanged, setSession
    // receives fresh data for the same session as well as a different one.
    if (m_detail == nullptr) {
        m_detail = new SessionDetail(m_models, *open);
        m_pane->addWidget(m_detail);
    } else {
        m_detail->setSession(*open);
    }
    m_pane->setCurrentWidget(m_detail);
}

} // namespace tolm
