/*
 * Builds one of two layouts when the row is created: a user message gets a bubble with a delivery
 * line under it, any other role a MessageText over the full width. The widgets of the other layout
 * stay null, and setMessage tells by m_bubble which one it has. showDelivery therefore needs the
 * first layout and nameReply the second.
 */
#include "TolmMac/UI/Sessions/MessageRow.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/MessageText.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The user's words in white on the bubble colour, whatever the look.
class Bubble final : public QLabel {
public:
    explicit Bubble(const QString& text) {
        setObjectName(QStringLiteral("message.bubble"));
        // Keeps tags typed by the user visible as text; by default QLabel would detect and format
        // them.
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFont(Fonts::text(14));
        setContentsMargins(14, 10, 14, 10);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, Qt::white);
        colors.setColor(QPalette::Text, Qt::white);
        setPalette(colors);
        Theme::bind(this, [this] { update(); });
    }

    // As wide as the longest line, so that short messages are not wrapped early; narrower space wraps.
    QSize sizeHint() const override {
        // Measures each line between line breaks and takes the widest. Lines of 50 and 120 pixels
        // give 120 + 14 + 14 + 1 = 149, and the height follows from that width.
        int widest = 0;
        for (const QString& line : text().split(QLatin1Char('\n'))) {
            widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        }
        const QMargins margins = contentsMargins();
        const int width = widest + margins.left() + margins.right() + 1;
        return QSize(width, heightForWidth(width));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // Confined to the inner block so that it ends before QLabel::paintEvent opens its own
            // painter on the same widget. The text is drawn after the fill and so lies on top of
            // it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 16, 16);
            painter.fillPath(shape, Theme::userBubble());
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

MessageRow::MessageRow(const AssistantMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message) {
    setObjectName(QStringLiteral("message.") + message.id);
    if (message.role == AssistantMessage::Role::user) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The fixed space keeps even a long bubble 80 pixels from the leading edge, while the
        // stretch pushes a short one to the other side.
        row->addSpacing(80);
        row->addStretch(1);
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        m_bubble = new Bubble(message.text);
        stack->addWidget(m_bubble, 0, Qt::AlignRight);
        m_delivery = new ThemedLabel({}, 11, Theme::Name::tertiary);
        m_delivery->setObjectName(QStringLiteral("message.delivery"));
        stack->addWidget(m_delivery, 0, Qt::AlignRight);
        row->addLayout(stack);
        showDelivery();
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_reply = new MessageText(message.text);
        m_reply->setObjectName(QStringLiteral("message.reply"));
        column->addWidget(m_reply);
        nameReply();
    }
}

void MessageRow::setMessage(const AssistantMessage& message) {
    if (message == m_message) {
        return;
    }
    // Has to be worked out before m_message is replaced, and m_message has to be replaced before
    // showDelivery, which reads it.
    const bool textChanged = message.text != m_message.text;
    m_message = message;
    if (m_bubble != nullptr) {
        if (textChanged) {
            m_bubble->setText(message.text);
        }
        showDelivery();
    } else if (textChanged) {
        m_reply->setText(message.text);
        // Runs after each new text because it reaches just the parts that exist at that moment.
        nameReply();
    }
}

void MessageRow::nameReply() {
    // The reply's text views take focus so that it can be read and copied from the keyboard.
    for (QWidget* part : m_reply->findChildren<QWidget*>()) {
        // Compares with the mask because strong and wheel focus contain the Tab bit too. A part
        // that already has a name keeps it.
        if ((part->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && part->accessibleName().isEmpty()) {
            part->setAccessibleName(QStringLiteral("Reply"));
        }
    }
}

// Without a delivery state the mark is hidden; any state other than sending reads "Not sent".
void MessageRow::showDelivery() {
    if (!m_message.delivery) {
        m_delivery->hide();
        return;
    }
    const bool sending = *m_message.delivery == AssistantMessage::Delivery::sending;
    m_delivery->setText(sending ? QStringLiteral("Sending…") : QStringLiteral("Not sent"));
    m_delivery->setColor(sending ? Theme::Name::tertiary : Theme::Name::danger);
    m_delivery->show();
}

} // namespace tolm
