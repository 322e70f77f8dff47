/*
 * Shows an attached image as a thumbnail that opens a larger preview, with a remove button when
 * the caller offers one. Both images load asynchronously through future watchers: showing the
 * widget starts the thumbnail load, and a click starts the preview load. A finished thumbnail sets
 * the widget's size, and the resize then places the two buttons. The buttons hold a reference to
 * the widget and ask it for the thumbnail and for whether the remove disc shows. The flag
 * m_previewing covers the preview from the click until it closes or fails to load.
 */
#include "TolmMac/UI/Chat/ChatImageAttachment.h"

#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Chat/ChatImagePreview.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

constexpr double thumbnailRadius = 10;
constexpr int removeFrame = 26;
constexpr double removeCircle = 20;

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Return presses a focused button as Space does.
class KeyButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

// The thumbnail itself, or the photo symbol while there is none; the rounded shape is the click area.
class ThumbnailButton final : public KeyButton {
public:
    // The owner is still being constructed at this point, so its reference is stored but not used.
    explicit ThumbnailButton(const ChatImageAttachment& owner)
        : m_owner(owner) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        Theme::bind(this, [this] { update(); });
    }

protected:
    bool hitButton(const QPoint& position) const override {
        // The half point tests the pixel's centre. Pixel (0, 0) lies about 13.4 from the corner's
        // centre at (10, 10), beyond the radius of 10, so a press there misses.
        return rounded(QRectF(rect()), thumbnailRadius).contains(QPointF(position) + QPointF(0.5, 0.5));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        const QPainterPath shape = rounded(bounds, thumbnailRadius);
        // The clip lasts until restore, so that the border and the focus ring are not cut by it.
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(bounds, Theme::hover());
        const QImage& image = m_owner.thumbnail();
        if (!image.isNull()) {
            // The whole image is kept: one of 200 by 100 in a square of 100 is drawn 100 by 50,
            // centred, with the hover fill above and below it.
            const QSizeF fitted = QSizeF(image.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), fitted);
            target.moveCenter(bounds.center());
            painter.drawImage(target, image);
        } else {
            const QRectF symbol(bounds.center() - QPointF(14, 14), QSizeF(28, 28));
            SymbolIcons::paint(painter, QStringLiteral("photo"), symbol, Theme::secondary());
        }
        if (isDown()) {
            painter.fillRect(bounds, Theme::selection());
        }
        painter.restore();
        painter.strokePath(rounded(bounds.adjusted(0.5, 0.5, -0.5, -0.5), thumbnailRadius - 0.5),
                           QPen(Theme::line(), 1));
        if (hasFocus()) {
            FocusRing::paint(painter, bounds, thumbnailRadius);
        }
    }

private:
    const ChatImageAttachment& m_owner;
};

// A white disc with a cross, over the thumbnail's corner; drawn only while the owner says it shows.
class RemoveButton final : public KeyButton {
public:
    explicit RemoveButton(const ChatImageAttachment& owner)
        : m_owner(owner) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(removeFrame, removeFrame);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        KeyButton::focusInEvent(event);
        // removeShown depends on the focus, so a change of focus has to redraw the disc.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        KeyButton::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent*) override {
        // The button stays a visible widget while it draws nothing, so Tab can still reach it, and
        // the focus then makes the disc appear.
        if (!m_owner.removeShown()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF disc(QPointF(0, 0), QSizeF(removeCircle, removeCircle));
        disc.moveCenter(QRectF(rect()).center());
        // The shadow: black at 18 %, a 2-point blur one point down, drawn as a few soft rings.
        for (int step = 2; step >= 1; --step) {
            // The wider, fainter ring is drawn first. Where the two overlap, alphas of 14 and 32
            // out of 255 combine to about 17 %.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, step == 2 ? 14 : 32));
            painter.drawEllipse(
                disc.translated(0, 1).adjusted(-step * 0.6, -step * 0.6, step * 0.6, step * 0.6));
        }
        painter.setBrush(isDown() ? QColor(235, 235, 235) : QColor(Qt::white));
        painter.drawEllipse(disc);
        painter.setPen(QPen(QColor(0, 0, 0, int(0.12 * 255)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        const QRectF cross(disc.center() - QPointF(4.5, 4.5), QSizeF(9, 9));
        SymbolIcons::paint(painter, QStringLiteral("xmark"), cross, QColor(0, 0, 0, int(0.85 * 255)));
        if (hasFocus()) {
            QPainterPath ring;
            ring.addEllipse(disc.adjusted(-2, -2, 2, 2));
            FocusRing::paint(painter, ring);
        }
    }

private:
    const ChatImageAttachment& m_owner;
};

} // namespace

// Both watchers are connected before a future is set on them, so no finish is missed. Without the
// offer of removal there is no remove button, which is why the other methods test the pointer
// first. The closing call to place gives the widget a size before a thumbnail exists.
ChatImageAttachment::ChatImageAttachment(const TolmChatAttachment& attachment, ChatAttachmentRemoval removal,
                                         QWidget* parent)
    : QWidget(parent)
    , m_attachment(attachment)
    , m_thumbnailButton(new ThumbnailButton(*this)) {
    setObjectName(QStringLiteral("chatAttachment.image"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_thumbnailButton->setParent(this);
    m_thumbnailButton->setObjectName(QStringLiteral("chatAttachment.thumbnail"));
    m_thumbnailButton->setAccessibleName(QStringLiteral("Preview ") + attachment.name);
    setPlainToolTip(m_thumbnailButton, attachment.name);
    connect(m_thumbnailButton, &QAbstractButton::clicked, this, [this] { openPreview(); });
    if (removal == ChatAttachmentRemoval::offered) {
        m_removeButton = new RemoveButton(*this);
        m_removeButton->setParent(this);
        m_removeButton->setObjectName(QStringLiteral("chatAttachment.imageRemove"));
        m_removeButton->setAccessibleName(QStringLiteral("Remove ") + attachment.name);
        m_removeButton->setToolTip(tr("Remove image"));
        // The id is copied into the handler, so it does not depend on the constructor's argument
        // staying alive.
        connect(m_removeButton, &QAbstractButton::clicked, this,
                [this, id = attachment.id] { Q_EMIT removeRequested(id); });
    }
    connect(&m_thumbnailWatcher, &QFutureWatcherBase::finished, this, [this] {
        // A watcher also reports finished after a cancel, as when the widget is hidden during the
        // load, and there may be no result to read then.
        if (!m_thumbnailWatcher.isCanceled()) {
            setThumbnail(m_thumbnailWatcher.result());
        }
    });
    connect(&m_previewWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_previewing && !m_previewWatcher.isCanceled()) {
            const QImage image = m_previewWatcher.result();
            // A null image means there is nothing to preview. Clearing the flag tells listeners
            // and lets the next click try again.
            if (image.isNull()) {
                setPreviewing(false);
                return;
            }
            m_preview = new ChatImagePreview(m_attachment.name, image, this);
            connect(m_preview, &ChatImagePreview::closed, this, [this] { setPreviewing(false); });
            // The size has to be settled here, because the placement below reads the preview's
            // width and height.
            m_preview->adjustSize();
            // Below the thumbnail, or above it when the screen ends first, and never past the screen's sides.
            QPoint place = mapToGlobal(QPoint(0, height() + 6));
            if (const QScreen* shown = screen()) {
                const QRect area = shown->availableGeometry();
                if (place.y() + m_preview->height() > area.bottom()) {
                    // With the thumbnail's top at 700 and a preview 300 high, the preview starts
                    // at 394 and leaves a gap of 6.
                    place.setY(mapToGlobal(QPoint(0, 0)).y() - m_preview->height() - 6);
                }
                // On a screen from 0 to 1439, a preview 600 wide wanted at 1200 moves to 839. The
                // inner max keeps the upper bound from falling below the lower one, which
                // std::clamp requires, so a preview wider than the screen starts at its left edge.
                place.setX(std::clamp(place.x(), area.left(),
                                      std::max(area.left(), area.right() - m_preview->width())));
                // The top edge is applied last, so a preview too tall for either side keeps its
                // upper part on the screen.
                place.setY(std::max(place.y(), area.top()));
            }
            m_preview->move(place);
            m_preview->show();
            // Listeners heard once when the load began; this second signal tells them that the
            // preview itself now exists.
            Q_EMIT previewChanged();
        }
    });
    place();
}

// The handlers are cut off first, so that neither a finishing load nor the closing preview calls
// into a half-destroyed widget. The preview is deleted here because the base class would delete it
// as a child only after this class's members are gone.
ChatImageAttachment::~ChatImageAttachment() {
    m_thumbnailWatcher.disconnect(this);
    m_previewWatcher.disconnect(this);
    if (m_preview) {
        m_preview->disconnect(this);
        delete m_preview;
    }
}

QSizeF ChatImageAttachment::previewSize() const {
    return ChatAttachmentImages::previewSize(m_thumbnail.size());
}

bool ChatImageAttachment::removeShown() const {
    return m_removeButton != nullptr && (m_hovering || m_removeButton->hasFocus());
}

void ChatImageAttachment::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show starts a load, which also makes up for one cancelled by hiding.
    loadThumbnail();
}

void ChatImageAttachment::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only the thumbnail load is cancelled; a preview load already under way continues.
    m_thumbnailWatcher.cancel();
}

void ChatImageAttachment::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovering = true;
    if (m_removeButton) {
        m_removeButton->update();
    }
}

void ChatImageAttachment::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovering = false;
    if (m_removeButton) {
        m_removeButton->update();
    }
}

void ChatImageAttachment::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_thumbnailButton->setGeometry(rect());
    if (m_removeButton) {
        // The remove button sits in the top right corner: at a width of 120 its left edge is at
        // 94.
        m_removeButton->move(width() - removeFrame, 0);
    }
}

void ChatImageAttachment::loadThumbnail() {
    m_thumbnailWatcher.setFuture(ChatAttachmentImages::thumbnailLater(m_attachment));
}

// The image is stored before place runs, since place takes its size from it through previewSize. A
// null image is accepted and brings back the photo symbol.
void ChatImageAttachment::setThumbnail(const QImage& image) {
    m_thumbnail = image;
    place();
    m_thumbnailButton->update();
    Q_EMIT thumbnailChanged();
}

void ChatImageAttachment::place() {
    const QSizeF size = previewSize();
    setFixedSize(int(std::round(size.width())), int(std::round(size.height())));
    if (m_removeButton) {
        // Raised so that the thumbnail button, which fills the whole widget, does not cover it.
        m_removeButton->raise();
    }
}

void ChatImageAttachment::openPreview() {
    // Further clicks are ignored both while the preview loads and while it is open.
    if (m_previewing) {
        return;
    }
    // The flag is set before the load starts, because the finish handler drops the result when it
    // is not set.
    setPreviewing(true);
    m_previewWatcher.setFuture(ChatAttachmentImages::previewLater(m_attachment, devicePixelRatioF()));
}

void ChatImageAttachment::setPreviewing(bool previewing) {
    // Signals only a real change, so clearing a flag that is already clear stays silent.
    if (m_previewing != previewing) {
        m_previewing = previewing;
        Q_EMIT previewChanged();
    }
}

} // namespace tolm
