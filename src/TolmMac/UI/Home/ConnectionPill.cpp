/*
 * Paints a capsule and keeps its dot, name and words in step with the feed's link, device and
 * snapshot error. A change in one of these runs render(), which reads them all again, so the order
 * in which the signals arrive does not matter. The static functions choose words, colour and
 * pulsing from the link state alone.
 */
#include "TolmMac/UI/Home/ConnectionPill.h"

#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/HomeFeed.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace tolm {

using Kind = LinkState::Kind;

ConnectionPill::ConnectionPill(HomeFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed) {
    // Maximum makes the size hint the upper limit, so the pill can shrink in a tight row but does
    // not stretch across a wide one.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(10, 6, 10, 6);
    m_layout->setSpacing(6);
    // A long name is cut with an ellipsis, never mid-letter; the state beside it always shows whole.
    m_name = new ElidedLabel({}, 12, Theme::Name::ink, QFont::Medium, Qt::ElideRight, this);
    m_name->setObjectName(QStringLiteral("connectionPill.name"));
    m_name->setMaximumWidth(mostNameWidth);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* separator =
        new ThemedLabel(QStringLiteral("\u00B7"), 12, Theme::Name::tertiary, QFont::Medium, this);
    m_words = new ThemedLabel({}, 12, Theme::Name::secondary, QFont::Medium, this);
    m_words->setObjectName(QStringLiteral("connectionPill.words"));
    m_layout->addWidget(m_name, 1);
    m_layout->addWidget(separator);
    m_layout->addWidget(m_words);
    // Fixed keeps the separator and the words at their size hints, so a lack of width falls on the
    // name alone.
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_words->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(&m_feed, &HomeFeed::linkChanged, this, &ConnectionPill::render);
    connect(&m_feed, &HomeFeed::thisDeviceChanged, this, &ConnectionPill::render);
    connect(&m_feed, &HomeFeed::snapshotErrorChanged, this, &ConnectionPill::render);
    render();
}

QString ConnectionPill::words(const LinkState& link) {
    switch (link.kind) {
    case Kind::waitingForApproval:
        return QStringLiteral("Waiting for approval");
    case Kind::unknown:
        return QStringLiteral("Checking");
    case Kind::notInstalled:
        return QStringLiteral("Not set up");
    case Kind::notLinked:
        return QStringLiteral("Not linked");
    case Kind::linkedElsewhere:
        return QStringLiteral("Linked to another account");
    case Kind::stopped:
        return QStringLiteral("Connector stopped");
    case Kind::connecting:
        return QStringLiteral("Connecting");
    case Kind::connected:
        return QStringLiteral("Connected");
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // list.
    case Kind::signInAgain:
        break;
    }
    return QStringLiteral("Link again");
}

// Danger is the fallback for states that need the user to link or set up. A stopped connector gets
// the milder warning colour.
Theme::Name ConnectionPill::dotColor(const LinkState& link) {
    switch (link.kind) {
    case Kind::waitingForApproval:
    case Kind::unknown:
    case Kind::connecting:
        return Theme::Name::accent;
    case Kind::stopped:
        return Theme::Name::warning;
    case Kind::connected:
        return Theme::Name::success;
    case Kind::notInstalled:
    case Kind::notLinked:
    case Kind::linkedElsewhere:
    case Kind::signInAgain:
        break;
    }
    return Theme::Name::danger;
}

// Waiting for approval and unknown share the accent colour with connecting, but their dot stays
// still.
bool ConnectionPill::pulses(const LinkState& link) {
    return link.kind == Kind::connecting;
}

void ConnectionPill::render() {
    const LinkState link = m_feed.link();
    // The dot is replaced only when its look changes, so a new device name does not restart a
    // pulse. Going from connecting to connected swaps it, while unknown to waitingForApproval
    // keeps it. The null test comes first because the first render has no dot yet.
    if (!m_dot || m_dot->color() != dotColor(link) || m_dot->isPulsing() != pulses(link)) {
        // A pointer obtained earlier from dot() dangles after this.
        delete m_dot;
        m_dot = new StatusDot(dotColor(link), pulses(link), this);
        m_dot->setObjectName(QStringLiteral("connectionPill.dot"));
        // Index 0 puts the new dot back before the name; adding it normally would place it last.
        m_layout->insertWidget(0, m_dot, 0, Qt::AlignVCenter);
    }
    const std::optional<MacDevice> device = m_feed.thisDevice();
    m_name->setText(device ? device->name : QStringLiteral("This Mac"));
    m_words->setText(words(link));
    setPlainToolTip(this, m_feed.snapshotError().value_or(m_words->text()));
    // The two-argument form fills both places in one pass, so a device name that contains "%2" is
    // left as it is.
    setAccessibleName(QStringLiteral("%1, %2").arg(m_name->text(), m_words->text()));
    setAccessibleDescription(m_feed.snapshotError().value_or(QString()));
}

void ConnectionPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::hover());
    // A radius of half the height gives round ends: a pill 28 high gets a radius of 14.
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
}

} // namespace tolm
