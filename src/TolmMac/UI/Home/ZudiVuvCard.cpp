/*
 * Reports in one sentence whether a single assistant can be used here. The feed's installs pass
 * through ready and then sentence into the label, while its sign-in state alone decides whether
 * the card is visible. Both kinds of change run the same render, so text and visibility are
 * refreshed together.
 */
#include "TolmMac/UI/Home/ZudiVuvCard.h"

#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/AssistantToolsFeed.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

ZudiVuvCard::ZudiVuvCard(AssistantToolsFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(18, this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new SymbolView(QStringLiteral("bolt.circle"), 18, Theme::Name::secondary, card), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(QStringLiteral("Zudivuv"), 14, Theme::Name::ink, QFont::DemiBold, card));
    m_sentence = new ThemedLabel({}, 12.5, Theme::Name::secondary, QFont::Normal, card);
    m_sentence->setObjectName(QStringLiteral("zudivuvCard.sentence"));
    m_sentence->setWordWrap(true);
    texts->addWidget(m_sentence);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    card->contentLayout()->addLayout(row);

    setAccessibleName(QStringLiteral("Zudivuv"));
    connect(&m_feed, &AssistantToolsFeed::installsChanged, this, &ZudiVuvCard::render);
    // Signing in or out need not change the installs, so this signal is needed for the card to
    // appear or go away.
    connect(&m_feed, &AssistantToolsFeed::userChanged, this, &ZudiVuvCard::render);
    render();
}

bool ZudiVuvCard::ready(const AssistantInstalls& installs) {
    const auto install = installs.constFind(AssistantProvider::quib);
    // The end check must come first, since an assistant that was not found may have no entry to
    // read. An entry without an executable also counts as not ready.
    return install != installs.constEnd() && install->executable.has_value();
}

QString ZudiVuvCard::sentence(bool ready) {
    return ready ? QStringLiteral("Ready. Tolm runs it through Cursor on this Mac.")
                 : QStringLiteral("Install Cursor. Then Zudivuv is ready, with nothing to copy.");
}

void ZudiVuvCard::render() {
    // The sentence below is updated even while the card is hidden, so it is current when the card
    // appears.
    setVisible(m_feed.signedIn());
    m_sentence->setText(sentence(ready(m_feed.installs())));
    // The description is copied from the label and so must follow setText.
    setAccessibleDescription(m_sentence->text());
}

} // namespace tolm
