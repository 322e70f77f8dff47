/*
 * Wraps the text view in a widget whose fixed height follows the laid-out text. A change of text
 * or width leads to fitHeight, which measures a copy of the document through sizeThatFits and sets
 * the result. Edits by the user are passed on as textEdited, while setText raises m_settingText so
 * that its own change is not reported back. Focus changes are picked up by an event filter on the
 * view.
 */
#include "TolmMac/UI/Chat/ComposerInput.h"

#include "TolmMac/UI/Components/FieldColors.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tolm {

namespace {

constexpr int widthWithoutProposal = 600;

// These Qt classes have no common text-field base below their widget bases, so each is tried in
// turn.
bool isTextField(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr;
}

} // namespace

ComposerInput::ComposerInput(const QString& text, Configuration configuration, QWidget* parent)
    : QWidget(parent)
    , m_configuration(std::move(configuration))
    , m_view(new ComposerTextView) {
    setObjectName(QStringLiteral("composerInput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setObjectName(QStringLiteral("chatComposer.input"));
    m_view->setPlaceholderText(m_configuration.placeholder);
    m_view->setAccessibleName(m_configuration.placeholder);
    m_view->setPasteAttachments(m_configuration.onPasteAttachments);
    connect(m_view, &ComposerTextView::submitRequested, this, &ComposerInput::submitRequested);
    connect(m_view, &ComposerTextView::attachmentDragChanged, this, &ComposerInput::attachmentDragChanged);
    m_view->installEventFilter(this);
    ThinScrollBars::apply(m_view);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Theme::bind(this, [this] { applyLook(); });

    // The first text is set before textChanged is connected, so it reports no edit; the height is
    // therefore fitted by hand below.
    setText(text);
    connect(m_view, &QTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!m_settingText) {
            Q_EMIT textEdited(m_view->toPlainText());
        }
    });
    fitHeight();

    if (m_configuration.focusOnAppear) {
        // Later, once the editor is in its window; the timer goes with the editor if it is gone by then.
        QTimer::singleShot(0, m_view, [view = m_view] {
            // This is the window's own focus widget, which is known even while the window is
            // inactive. A button holding the focus gives it up to the editor, but a text field
            // keeps it.
            QWidget* focused = view->window()->focusWidget();
            if (focused == nullptr || !isTextField(focused)) {
                view->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}

// The view is a child widget and is deleted only in the QWidget destructor, after this class's
// members are gone, so its events and signals must be cut off here.
ComposerInput::~ComposerInput() {
    // The editor still reports while it goes (its focus, for one); this object no longer listens.
    m_view->removeEventFilter(this);
    m_view->disconnect(this);
}

void ComposerInput::applyLook() {
    const QFont font = Fonts::text(m_configuration.fontSize);
    m_view->setFont(font);
    m_view->document()->setDefaultFont(font);
    FieldColors::apply(*m_view);
    m_view->viewport()->update();
}

QString ComposerInput::text() const {
    return m_view->toPlainText();
}

void ComposerInput::setText(const QString& text) {
    // An owner may hand the text from textEdited straight back; stopping here keeps the caret and
    // the undo history as they are.
    if (text == m_view->toPlainText()) {
        return;
    }
    // Replacing the document's text also empties this editor's own undo history, and only this editor's:
    // the window's other fields keep theirs.
    m_settingText = true;
    // textChanged is emitted during this call, so the flag has to be up around it. The height is
    // still fitted; only textEdited is held back.
    m_view->setPlainText(text);
    m_settingText = false;
    m_view->moveCursor(QTextCursor::End);
    if (text.isEmpty()) {
        m_view->document()->clearUndoRedoStacks();
    }
    m_view->viewport()->update();
}

void ComposerInput::setCanDropAttachments(bool can) {
    m_view->setCanDropAttachments(can);
}

QSize ComposerInput::sizeThatFits(std::optional<int> width) const {
    const int fitted = std::max(1, width.value_or(widthWithoutProposal));
    // Laid out on a copy, so that measuring at another width leaves the shown text alone.
    std::unique_ptr<QTextDocument> copy(m_view->document()->clone());
    // The font and margin are set again on the copy so that it measures with the same values as
    // the shown document.
    copy->setDefaultFont(m_view->document()->defaultFont());
    copy->setDocumentMargin(m_view->document()->documentMargin());
    copy->setTextWidth(fitted);
    const double used = copy->documentLayout()->documentSize().height();
    // The view's insets lie outside the document and are added here: a text 37.2 high gives 41.2
    // and so 42. The maximum is applied last, so it wins if the two limits conflict.
    int height = int(std::ceil(used + 2 * ComposerTextView::textInset));
    height = std::max(height, m_configuration.minimumHeight);
    height = std::min(height, m_configuration.maximumHeight);
    return {fitted, height};
}

void ComposerInput::fitHeight() {
    const int height = sizeThatFits(width()).height();
    // setFixedHeight sets both limits, so both are compared. Skipping an unchanged height avoids
    // needless layout work while typing within a line.
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
    }
}

void ComposerInput::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can wrap the text differently. The resize that a new height causes comes back
    // here, finds the same height and stops.
    fitHeight();
}

bool ComposerInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::FocusIn) {
            Q_EMIT focusedChanged(true);
        } else if (event->type() == QEvent::FocusOut) {
            Q_EMIT focusedChanged(false);
        }
    }
    // Focus events are only observed; the view still handles them itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace tolm
