/*
 * Draws one folder as a button made of labels: a symbol, the name over the path, and the session
 * counts at the right. The constructor fills the labels once from the project and nothing
 * refreshes them later, so changed project data needs a new row. Selection, hover and focus are
 * painted behind the labels and can change at any time. Up and down are passed on as a signal,
 * because a row does not know its neighbours.
 */
#include "TolmMac/UI/Projects/ProjectListRow.h"

#include "TolmCore/ProjectCatalog.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace tolm {

namespace {

constexpr double cornerRadius = 10;

// A filled dot of the success colour before the running count.
class RunningDot final : public QWidget {
public:
    explicit RunningDot(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(5, 5);
        // The colour is read at paint time, so a repaint is all that a theme change needs.
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::success());
        painter.drawEllipse(QRectF(rect()));
    }
};

// Lets the mouse through to the row, so that a click or hover over the text counts as one on the
// button. It returns the label so that it can wrap a constructor call.
ThemedLabel* passive(ThemedLabel* label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ProjectListRow::ProjectListRow(const ProjectSummary& project, const QString& home, QWidget* parent)
    : HoverRow(parent)
    , m_project(project) {
    setObjectName(QStringLiteral("projects.row"));
    // The path is also readable as a dynamic property, without the row's type.
    setProperty("path", project.path);
    setFocusPolicy(Qt::StrongFocus);
    // The texts inside take their colours from the window roles, as they would outside a button.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    // The height is fixed to the size hint, while the width takes what the list gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlainToolTip(this, project.path);

    const QString shownPath = ProjectCatalog::displayPath(project.path, home);
    const QString running = runningText(project);
    const QString sessions = sessionsText(project);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(12);
    auto* symbol = new SymbolView(QStringLiteral("folder"), 20, Theme::Name::secondary, this);
    // A fixed column wider than the symbol makes the names of all rows start at the same place.
    symbol->setFixedWidth(28);
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = passive(new ThemedLabel(project.name(), 14, Theme::Name::ink, QFont::Medium, this));
    name->setObjectName(QStringLiteral("projects.row.name"));
    texts->addWidget(name);
    // Cutting in the middle keeps both the start of a long path and the folder's own name at its
    // end.
    auto* path =
        new ElidedLabel(shownPath, 11.5, Theme::Name::secondary, QFont::Normal, Qt::ElideMiddle, this);
    path->setObjectName(QStringLiteral("projects.row.path"));
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(path);
    row->addLayout(texts, 1);

    auto* counts = new QVBoxLayout;
    counts->setSpacing(4);
    // The running line is left out altogether when no session is busy, so the session count then
    // stands alone, centred by the layout.
    if (!running.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(5);
        // Pushes the dot and its label to the right edge, in line with the count below.
        line->addStretch(1);
        line->addWidget(new RunningDot(this), 0, Qt::AlignVCenter);
        auto* label = passive(new ThemedLabel(running, 11.5, Theme::Name::ink, QFont::Normal, this));
        label->setObjectName(QStringLiteral("projects.row.running"));
        line->addWidget(label);
        counts->addLayout(line);
    }
    auto* count = passive(new ThemedLabel(sessions, 11.5, Theme::Name::secondary, QFont::Normal, this));
    count->setObjectName(QStringLiteral("projects.row.sessions"));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    counts->addWidget(count, 0, Qt::AlignRight);
    row->addLayout(counts);

    // The row is read out as one phrase, such as one ending in "2 running, 5 sessions". An empty
    // running text is not added, since joining it would leave two commas in a row.
    QStringList spoken{project.name(), shownPath};
    if (!running.isEmpty()) {
        spoken.append(running);
    }
    spoken.append(sessions);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setAccessibleDescription(QStringLiteral("Shows this folder's detail"));
    Theme::bind(this, [this] { update(); });
}

// Counts busy sessions only. The empty result for zero is what the constructor tests to leave out
// both the line and the spoken part.
QString ProjectListRow::runningText(const ProjectSummary& project) {
    const auto busy = std::count_if(project.sessions.begin(), project.sessions.end(),
                                    [](const MacSession& s) { return s.state == MacSessionState::busy; });
    return busy == 0 ? QString() : QStringLiteral("%1 running").arg(busy);
}

QString ProjectListRow::sessionsText(const ProjectSummary& project) {
    const qsizetype count = project.sessions.size();
    return QStringLiteral("%1 session%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

// Repaints only on a real change, as the list calls this for every updated row whose project is
// the same.
void ProjectListRow::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

// The height comes from the layout, so it includes the 9 above and below and grows with the fonts
// of the labels.
QSize ProjectListRow::sizeHint() const {
    return QSize(HoverRow::sizeHint().width(), layout()->sizeHint().height());
}

void ProjectListRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel comes off each side, so a 300 by 60 row is drawn as a shape of 299 by 59 and
    // the outline stays off the widget's edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected || hovered()) {
        QPainterPath path;
        path.addRoundedRect(shape, cornerRadius, cornerRadius);
        // Selection wins over hover, so pointing at the chosen row does not change its colour.
        painter.fillPath(path, m_selected ? Theme::selection() : Theme::hover());
    }
    // The ring comes last so that the fill cannot cover it.
    if (hasFocus()) {
        FocusRing::paint(painter, shape, cornerRadius);
    }
}

void ProjectListRow::keyPressEvent(QKeyEvent* event) {
    // Taken before the base class sees them, as Qt's buttons use the arrow keys to move focus
    // among themselves. The list may replace this row while the signal runs, but it deletes the
    // old one later, so returning from here is still valid. Other keys, Space among them, go to
    // the base.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Q_EMIT stepped(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    HoverRow::keyPressEvent(event);
}

} // namespace tolm
