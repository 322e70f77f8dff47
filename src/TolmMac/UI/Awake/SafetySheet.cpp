/*
 * Holds back the confirm button until the box is ticked, then reports the outcome as confirmed()
 * or cancelled(). No path here closes the dialog: both buttons and reject() just emit, so the
 * receiver has to hide it. The constructor builds the rows, wires them and fixes the height last,
 * once all the wrapped text is in the layout.
 */
#include "TolmMac/UI/Awake/SafetySheet.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedCheckBox.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolm {

namespace {

// Builds one row with a check mark beside a wrapping text. The row has no parent until the caller
// adds it to a layout.
QWidget* checkedLine(const QString& text) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new ThemedLabel(text, 13, Theme::Name::secondary);
    label->setWordWrap(true);
    auto* mark = new QVBoxLayout;
    // The top margin centres the 13 pixel mark on the first line of text: with a font height of 17
    // it is (17 - 13) / 2 = 2. The stretch below keeps the mark there when the text wraps onto
    // more lines.
    mark->setContentsMargins(0, (label->fontMetrics().height() - 13) / 2, 0, 0);
    mark->addWidget(new SymbolView(QStringLiteral("checkmark"), 13, Theme::Name::secondary));
    mark->addStretch(1);
    row->addLayout(mark);
    row->addWidget(label, 1);
    line->setAccessibleName(text);
    return line;
}

} // namespace

SafetySheet::SafetySheet(QWidget* parent)
    : QDialog(parent)
    , m_understood(new ThemedCheckBox(QStringLiteral("I understand")))
    , m_cancel(new SecondaryButton(QStringLiteral("Cancel")))
    , m_confirm(new PrimaryButton(QStringLiteral("Keep My Mac Awake"))) {
    setObjectName(QStringLiteral("awake.safetySheet"));
    setWindowTitle(QStringLiteral("Before you close the lid"));
    setAccessibleName(QStringLiteral("Before you close the lid"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(460);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    auto* symbol = new SymbolView(QStringLiteral("wind"), 26, Theme::Name::warning);
    symbol->setAccessibleName(QString());
    column->addWidget(symbol);
    column->addWidget(
        new ThemedLabel(QStringLiteral("Before you close the lid"), 20, Theme::Name::ink, QFont::DemiBold));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    for (const auto* text : {"Keep your Mac on a hard, open surface. Never in a bag or under a blanket.",
                             "Tolm turns the display off and keeps everything else running.",
                             "Normal sleep comes back at the battery limit, at critical temperature, if Tolm "
                             "stops responding, and after a restart."}) {
        lines->addWidget(checkedLine(QString::fromUtf8(text)));
    }
    column->addLayout(lines);

    m_understood->setObjectName(QStringLiteral("awake.safety.understood"));
    m_understood->setAccessibleName(QStringLiteral("I understand"));
    m_understood->setFont(Fonts::text(13));
    column->addWidget(m_understood);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("awake.safety.cancel"));
    m_confirm->setObjectName(QStringLiteral("awake.safety.confirm"));
    // toggled reports changes only, so the disabled start has to be set by hand to match the
    // unticked box. Unticking the box later disables the button again.
    m_confirm->setEnabled(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_understood, &QCheckBox::toggled, m_confirm, &QWidget::setEnabled);
    connect(m_cancel, &QAbstractButton::clicked, this, &SafetySheet::cancelled);
    connect(m_confirm, &QAbstractButton::clicked, this, &SafetySheet::confirmed);
    setTabOrder(m_understood, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    Theme::bind(this, [this] { applyLook(); });
    // Wrapped lines need their height for the fixed width, which a window's layout does not ask for.
    ensurePolished();
    // The width must match the fixed width above; the margins leave 460 - 56 = 404 pixels for the
    // rows.
    setFixedHeight(layout()->totalHeightForWidth(460));
}

bool SafetySheet::understood() const {
    return m_understood->isChecked();
}

// The base reject(), which would hide the dialog, is deliberately not called. QDialog's close
// event also ends up here and is ignored while the dialog remains visible, so calling close() on
// the sheet only emits cancelled() unless a receiver hides it.
void SafetySheet::reject() {
    Q_EMIT cancelled();
}

void SafetySheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
}

// The panel colour is read at paint time, so a repaint is enough to pick up a new theme.
void SafetySheet::applyLook() {
    update();
}

} // namespace tolm
