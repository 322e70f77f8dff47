/*
 * Draws a row of equally wide options over a highlight that slides to the chosen one. A click goes
 * through `setSelection`, which marks the options and moves the highlight, and is then announced
 * with `chosen`; calling `setSelection` directly announces nothing. The highlight takes its place
 * from the option's geometry, so a resize must lay out the row first, then decide about the logos
 * and place the highlight. Option order ties it together: "All" is first, and the providers follow
 * in their listed order.
 */
#include "TolmMac/UI/Sessions/SessionProviderFilter.h"

#include "TolmMac/UI/Components/AssistiveToggle.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/ProviderPicture.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

constexpr int optionHeight = 32;
constexpr int padding = 4;
constexpr double glyphSize = 14;
constexpr double glyphGap = 6;
// Between an option's label and its edges.
constexpr double inset = 4;

// One choice of the filter: an optional logo and the name, bolder while chosen.
class FilterOption final : public QAbstractButton {
public:
    explicit FilterOption(std::optional<AssistantProvider> provider)
        : m_provider(provider) {
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(optionHeight);
        // Options share the row equally, whatever their names; the filter drops the logos when a name would
        // not fit beside one, and only a name too long even alone is cut with an ellipsis (the accessible
        // name and tooltip keep it whole).
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const QString name = provider ? AssistantProviders::displayName(*provider) : QStringLiteral("All");
        m_label = name;
        setAccessibleName(provider ? name : QStringLiteral("All assistants"));
        const QString help = provider ? QStringLiteral("Show ") + name + QStringLiteral(" sessions")
                                      : QStringLiteral("Show all sessions");
        setPlainToolTip(this, help);
        setObjectName(QStringLiteral("sessions.filter.") +
                      (provider ? AssistantProviders::rawValue(*provider) : QStringLiteral("all")));
    }

    // The width the label takes with the logo beside the name, or the name alone; measured in the chosen
    // option's bolder weight, so that choosing an option never cuts its name.
    int widthNeeded(bool withLogo) const {
        const QFontMetricsF metrics(Fonts::text(12, QFont::DemiBold));
        const double logo = withLogo && m_provider ? glyphSize + glyphGap : 0;
        // Rounded up, so that a fraction of a pixel does not count as fitting: a name 40.2 wide
        // with its logo needs 40.2 + 20 + 8 = 68.2, hence 69.
        return int(std::ceil(metrics.horizontalAdvance(m_label) + logo + 2 * inset));
    }
    void setShowsLogo(bool shows) {
        if (m_showsLogo != shows) {
            m_showsLogo = shows;
            // A repaint is enough, as the ignored horizontal size hint has no say in the row's
            // layout.
            update();
        }
    }

    QSize sizeHint() const override { return QSize(widthNeeded(m_showsLogo), optionHeight); }

protected:
    // A click does not toggle the option. `setSelection` sets the checked state of the whole row,
    // so clicking the chosen option again cannot leave the filter with nothing checked.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = Fonts::text(12, isChecked() ? QFont::DemiBold : QFont::Medium);
        const QFontMetricsF metrics(font);
        const bool logo = m_provider && m_showsLogo;
        const double glyphWidth = logo ? glyphSize + glyphGap : 0;
        // The lower bound keeps the available width from going negative in a very narrow option.
        const QString label = metrics.elidedText(m_label, Qt::ElideRight,
                                                 std::max(0.0, this->width() - 2 * inset - glyphWidth));
        const double width = metrics.horizontalAdvance(label) + glyphWidth;
        // Centres logo and label as one group, but never starts left of the inset. In an option 80
        // wide, a label of 40 with its logo takes 60, so the logo starts at 10 and the label at
        // 30.
        double x = std::max(inset, (this->width() - width) / 2);
        if (logo) {
            ProviderPicture::paint(painter, *m_provider,
                                   QRectF(x, (height() - glyphSize) / 2, glyphSize, glyphSize));
            x += glyphSize + glyphGap;
        }
        painter.setFont(font);
        painter.setPen(isChecked() ? Theme::ink() : Theme::secondary());
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        if (hasFocus()) {
            FocusRing::paint(painter, QRectF(rect()), 8);
        }
    }

private:
    std::optional<AssistantProvider> m_provider;
    QString m_label;
    bool m_showsLogo = true;
};

// The chosen option's raised background with its soft shadow.
class Highlight final : public QWidget {
public:
    // Only a picture: mouse events pass through it to the widget underneath.
    Highlight() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves two pixels free at the bottom, because the shadow is drawn one pixel lower and
        // would otherwise be cut off at the widget's edge.
        const QRectF body = QRectF(rect()).adjusted(1, 0, -1, -2);
        QPainterPath shadow;
        shadow.addRoundedRect(body.translated(0, 1), 8, 8);
        painter.fillPath(shadow, QColor(0, 0, 0, 20));
        QPainterPath shape;
        shape.addRoundedRect(body, 8, 8);
        painter.fillPath(shape, Theme::raised());
        QPainterPath edge;
        edge.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.strokePath(edge, QPen(Theme::strongLine(), 1));
    }
};

} // namespace

SessionProviderFilter::SessionProviderFilter(QWidget* parent)
    : QWidget(parent)
    , m_highlight(new Highlight)
    , m_slide(new QPropertyAnimation(m_highlight, "geometry", this)) {
    setObjectName(QStringLiteral("sessions.filter"));
    setAccessibleName(QStringLiteral("Filter sessions by assistant"));
    m_highlight->setParent(this);
    m_slide->setDuration(180);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(3);
    QList<std::optional<AssistantProvider>> choices{std::nullopt};
    for (AssistantProvider provider : AssistantProviders::allCases()) {
        choices.append(provider);
    }
    for (const std::optional<AssistantProvider>& choice : choices) {
        auto* option = new FilterOption(choice);
        AssistiveToggle::actsAsClick(*option, [this, choice] { return m_selection == choice; });
        // The selection is updated before the signal, so a listener that reads the filter sees the
        // new choice. The signal is sent on each click, even on the option already chosen.
        connect(option, &QAbstractButton::clicked, this, [this, choice] {
            setSelection(choice);
            Q_EMIT chosen(choice);
        });
        row->addWidget(option, 1);
        m_options.append(option);
    }
    m_options.first()->setChecked(true);
    // The options are siblings of the highlight; it has to lie below them or it would cover their
    // names.
    m_highlight->lower();
    Theme::bind(this, [this] {
        update();
        m_highlight->update();
    });
}

// Position 0 is "All", so providers are shifted by one: the provider at list position 2 is option
// 3. This must match the order in which the constructor adds the options.
int SessionProviderFilter::indexOf(std::optional<AssistantProvider> selection) const {
    return selection ? int(AssistantProviders::allCases().indexOf(*selection)) + 1 : 0;
}

void SessionProviderFilter::setSelection(std::optional<AssistantProvider> selection) {
    const bool changed = selection != m_selection;
    m_selection = selection;
    for (qsizetype index = 0; index < m_options.size(); ++index) {
        m_options.at(index)->setChecked(index == indexOf(selection));
        m_options.at(index)->update();
    }
    // Setting the same selection again does not disturb a slide in progress. With reduced motion,
    // or while the filter is hidden, the highlight jumps instead of sliding.
    if (changed) {
        moveHighlight(!Theme::reduceMotion() && isVisible());
    }
}

// During a slide this is where the highlight will end, not where it happens to be.
QRect SessionProviderFilter::highlightGeometry() const {
    return m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toRect()
                                                           : m_highlight->geometry();
}

void SessionProviderFilter::moveHighlight(bool animated) {
    const QRect target = m_options.at(indexOf(m_selection))->geometry();
    // Stopped before the geometry is read or set: a new slide then starts from wherever the last
    // one had got to, and a running animation cannot overwrite a direct placement.
    m_slide->stop();
    if (animated && m_highlight->geometry().isValid() && !m_highlight->geometry().isEmpty()) {
        m_slide->setStartValue(m_highlight->geometry());
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_highlight->setGeometry(target);
    }
}

void SessionProviderFilter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Brings the options' geometry up to date now; the fit test and the highlight below would
    // otherwise work with the widths from before the resize.
    layout()->activate();
    showLogosWhereNamesFit();
    // Not animated, so the highlight keeps up with its option while the window is being resized.
    moveHighlight(false);
}

void SessionProviderFilter::showLogosWhereNamesFit() {
    // All or none, so that the options look alike.
    bool fit = true;
    for (QAbstractButton* option : std::as_const(m_options)) {
        // Measured as if the logo were shown, even when it is not, so the logos return once there
        // is room again. The cast holds because the constructor adds only FilterOption objects to
        // the list.
        fit = fit && static_cast<FilterOption*>(option)->widthNeeded(true) <= option->width();
    }
    for (QAbstractButton* option : std::as_const(m_options)) {
        static_cast<FilterOption*>(option)->setShowsLogo(fit);
    }
}

QSize SessionProviderFilter::sizeHint() const {
    // The height comes to 32 + 2 * 4 = 40, the options plus the row's margins.
    return QSize(268, optionHeight + 2 * padding);
}

void SessionProviderFilter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, Theme::hover());
    QPainterPath edge;
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    painter.strokePath(edge, QPen(Theme::line(), 1));
}

} // namespace tolm
