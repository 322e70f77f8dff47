/*
 * Builds a window-modal dialog once, from fixed text: a title, an explanation, the unmask command,
 * the rules on who may use the service, and a Done button that accepts it. The dialog runs nothing
 * itself; the command is only shown for the user to copy into a terminal. Colours come from the
 * theme, through a callback for the command box and at paint time for the background. The height
 * is fixed last, so a row added after that step would not be counted in it.
 */
#include "TolmMac/UI/Awake/HelperSetupGuide.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tolm {

namespace {

// Word wrap makes the label's height depend on its width, which is why the constructor has to ask
// for a height at a given width.
ThemedLabel* paragraph(const QString& text) {
    auto* label = new ThemedLabel(text, 13, Theme::Name::secondary);
    label->setWordWrap(true);
    return label;
}

} // namespace

HelperSetupGuide::HelperSetupGuide(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("awake.helperGuide"));
    setWindowTitle(QStringLiteral("Turn on the Tolm helper"));
    setAccessibleName(QStringLiteral("Turn on the Tolm helper"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(560);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    column->addWidget(new SymbolView(QStringLiteral("lock.shield"), 26, Theme::Name::accent));
    column->addWidget(
        new ThemedLabel(QStringLiteral("Turn on the Tolm helper"), 20, Theme::Name::ink, QFont::DemiBold));
    column->addWidget(paragraph(QStringLiteral(
        "A small system service keeps your computer awake with the lid closed and always gives sleep back. "
        "An administrator has masked it on this computer. To allow it, run once in a terminal:")));

    auto* command = new QLabel(unmaskCommand);
    command->setObjectName(QStringLiteral("awake.helperGuide.command"));
    command->setAccessibleName(unmaskCommand);
    command->setFont(Fonts::code(11.5));
    command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Plain text stops QLabel from guessing the format, so the command appears character for
    // character.
    command->setTextFormat(Qt::PlainText);
    command->setContentsMargins(12, 10, 12, 10);
    column->addWidget(command);

    column->addWidget(paragraph(
        QStringLiteral(
            "Only the person using this computer, in its active local session, may keep it awake "
            "with the lid closed. The system policy \"%1\" allows this and nobody else; other users, "
            "remote logins and inactive sessions are refused.")
            .arg(policyAction)));
    column->addWidget(paragraph(QStringLiteral(
        "Then choose Check Again on the lid-closed page, and Turn On; this computer asks for an "
        "administrator's password once to enable the helper.")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new PrimaryButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("awake.helperGuide.done"));
    buttons->addWidget(done);
    column->addLayout(buttons);
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);

    // A style sheet holds fixed colour values, so it is rebuilt here from the current theme.
    // HexArgb keeps the alpha channel, which a plain #RRGGBB name would drop.
    Theme::bind(this, [this, command] {
        command->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                              " border-radius: 8px; }")
                                   .arg(Theme::ink().name(QColor::HexArgb),
                                        Theme::sunken().name(QColor::HexArgb),
                                        Theme::line().name(QColor::HexArgb)));
        update();
    });
    // Wrapped lines need their height for the fixed width, which a window's layout does not ask for.
    ensurePolished();
    // This 560 must equal the fixed width set above. With margins of 28 on both sides, the text
    // wraps at 560 - 56 = 504 pixels.
    setFixedHeight(layout()->totalHeightForWidth(560));
}

void HelperSetupGuide::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
}

} // namespace tolm
