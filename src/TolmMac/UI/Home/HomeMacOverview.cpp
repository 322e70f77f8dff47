/*
 * Builds the home page as one column of cards and decides a single thing itself: whether the setup
 * card is on show. The constructor passes each card the models it needs and keeps a pointer to the
 * setup card alone, because render is the one place that touches a card afterwards. A linkChanged
 * signal from the feed leads to render, which reads the current link and lets showsSetupCard judge
 * it.
 */
#include "TolmMac/UI/Home/HomeMacOverview.h"

#include "TolmMac/UI/Home/AssistantToolsCard.h"
#include "TolmMac/UI/Home/HomeApprovalsCard.h"
#include "TolmMac/UI/Home/HomeAwakeCard.h"
#include "TolmMac/UI/Home/HomeFeed.h"
#include "TolmMac/UI/Home/RecentSessions.h"
#include "TolmMac/UI/Home/SetupCard.h"
#include "TolmMac/UI/Home/ZudiVuvCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

HomeMacOverview::HomeMacOverview(const HomeViewModels& models, QWidget* parent)
    : QWidget(parent)
    , m_feed(models.feed) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    m_setup = new SetupCard(models.feed, models.commands, this);
    m_setup->setObjectName(QStringLiteral("home.setupCard"));
    layout->addWidget(m_setup);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    auto* awake = new HomeAwakeCard(models.awake, models.commands, models.timers, this);
    awake->setObjectName(QStringLiteral("home.awakeCard"));
    auto* approvals = new HomeApprovalsCard(models.feed, models.commands, this);
    approvals->setObjectName(QStringLiteral("home.approvalsCard"));
    cards->addWidget(awake, 1);
    cards->addWidget(approvals, 1);
    layout->addLayout(cards);

    auto* tools = new AssistantToolsCard(models.tools, this);
    tools->setObjectName(QStringLiteral("home.assistantToolsCard"));
    layout->addWidget(tools);
    auto* zudivuv = new ZudiVuvCard(models.tools, this);
    zudivuv->setObjectName(QStringLiteral("home.zudivuvCard"));
    layout->addWidget(zudivuv);

    auto* recent = new RecentSessions(models.feed, models.commands, models.home, this);
    recent->setObjectName(QStringLiteral("home.recentSessions"));
    layout->addWidget(recent);
    // The stretch at the end takes the spare height, so the cards stay packed at the top, also
    // while the setup card is hidden.
    layout->addStretch(1);

    connect(&m_feed, &HomeFeed::linkChanged, this, &HomeMacOverview::render);
    // The signal reports later changes only, so this call settles the card's visibility for the
    // link as it stands now.
    render();
}

bool HomeMacOverview::showsSetupCard(const LinkState& link) {
    switch (link.kind) {
    case LinkState::Kind::notInstalled:
    case LinkState::Kind::notLinked:
    case LinkState::Kind::linkedElsewhere:
    case LinkState::Kind::signInAgain:
    case LinkState::Kind::stopped:
        return true;
    // These kinds hide the card. They are listed rather than caught by a default, so a compiler
    // with switch warnings on can point out a kind added later.
    case LinkState::Kind::waitingForApproval:
    case LinkState::Kind::unknown:
    case LinkState::Kind::connecting:
    case LinkState::Kind::connected:
        break;
    }
    return false;
}

void HomeMacOverview::render() {
    m_setup->setVisible(showsSetupCard(m_feed.link()));
}

} // namespace tolm
