/*
 * Lays out the opening screen: a headline, three feature rows and the start button. Each row is
 * put together by feature from a picture column and two texts, with symbolFeature as the short
 * form for a single symbol. The screen keeps no state; a click on the button is passed on as the
 * started signal.
 */
#include "TolmMac/UI/Onboarding/WelcomeStep.h"

#include "TolmCore/AssistantProvider.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Onboarding/GetStartedButton.h"
#include "TolmMac/UI/Onboarding/ReturnKey.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The picture's column of a feature row.
QWidget* pictureBox(const QList<QWidget*>& pictures, QWidget* parent) {
    // The fixed size gives each row the same picture column, so the texts line up whatever the
    // picture's width. The stretches on both sides centre the content. Two pictures 18 wide with
    // the gap of 3 take 39 of the 40 available, so a larger pair would not fit.
    auto* box = new QWidget(parent);
    box->setFixedSize(40, 28);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addStretch();
    for (QWidget* picture : pictures) {
        // The pictures arrive without a parent; adding them to the layout of box makes box their
        // owner.
        layout->addWidget(picture, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    return box;
}

// Takes the picture column ready made, so a row can carry one symbol or several logos. Adding it
// to the row's layout moves it from its first parent to the row.
QWidget* feature(QWidget* picture, const QString& title, const QString& detail, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(new ThemedLabel(title, 14, Theme::Name::ink, QFont::Medium, row));
    auto* detailLabel = new ThemedLabel(detail, 13, Theme::Name::secondary, QFont::Normal, row);
    detailLabel->setWordWrap(true);
    texts->addWidget(detailLabel);
    // The stretch hands the texts all the width beside the picture, which is the width the detail
    // text wraps to.
    layout->addLayout(texts, 1);
    // The row carries title and detail itself, so assistive technology can read it as one item.
    row->setAccessibleName(title);
    row->setAccessibleDescription(detail);
    return row;
}

// Wraps one symbol in the same picture column that the logo row uses.
QWidget* symbolFeature(const QString& symbol, const QString& title, const QString& detail, QWidget* parent) {
    return feature(pictureBox({new SymbolView(symbol, 20, Theme::Name::secondary)}, parent), title, detail,
                   parent);
}

} // namespace

WelcomeStep::WelcomeStep(QWidget* parent)
    : QWidget(parent)
    , m_start(new GetStartedButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);

    auto* headline = new QVBoxLayout;
    headline->setSpacing(12);
    auto* title =
        new ThemedLabel(QStringLiteral("Tolm, on your Mac."), 36, Theme::Name::ink, QFont::Medium, this);
    // The label's own font is copied and changed, so size and weight stay as the constructor set
    // them and only the letter spacing differs.
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    title->setFont(titleFont);
    title->setObjectName(QStringLiteral("welcome.title"));
    headline->addWidget(title);
    auto* subtitle =
        new ThemedLabel(QStringLiteral("Your conversations and assistants,\nright where you work."), 17,
                        Theme::Name::secondary, QFont::Normal, this);
    headline->addWidget(subtitle);
    layout->addLayout(headline);

    auto* features = new QVBoxLayout;
    features->setSpacing(24);
    features->setContentsMargins(0, 4, 0, 4);
    features->addWidget(symbolFeature(QStringLiteral("bubble.left.and.bubble.right"),
                                      QStringLiteral("Pick up the conversation"),
                                      QStringLiteral("The same Tolm chats, on your phone and Mac."), this));
    QWidget* logos = pictureBox(
        {new ProviderGlyph(AssistantProvider::claude, 18), new ProviderGlyph(AssistantProvider::codex, 18)},
        this);
    features->addWidget(feature(logos, QStringLiteral("Keep your assistants close"),
                                QStringLiteral("Start tasks with Claude or Codex. Follow their progress."),
                                this));
    features->addWidget(symbolFeature(QStringLiteral("laptopcomputer"), QStringLiteral("Let work continue"),
                                      QStringLiteral("Keep your Mac awake with optional lid-closed mode."),
                                      this));
    layout->addLayout(features);

    m_start->setObjectName(QStringLiteral("welcome.start"));
    layout->addWidget(m_start, 0, Qt::AlignLeft);
    bindReturnKey(m_start);
    // The button's click is forwarded signal to signal, so whoever shows this screen need not know
    // the button.
    connect(m_start, &QAbstractButton::clicked, this, &WelcomeStep::started);
}

} // namespace tolm
