#pragma once

#include "TolmMac/App/LinkState.h"
#include "TolmMac/UI/Home/HomeViewModels.h"

#include <QWidget>

namespace tolm {

class HomeApprovalsCard;
class HomeAwakeCard;
class RecentSessions;
class SetupCard;

// This Mac at a glance: the setup card while the link needs the user, the lid-closed and approvals cards
// side by side, the assistants' tools and Zudivuv cards, and the recent sessions.
class HomeMacOverview final : public QWidget {
    Q_OBJECT

public:
    explicit HomeMacOverview(const HomeViewModels& models, QWidget* parent = nullptr);

    static bool showsSetupCard(const LinkState& link);

private:
    void render();

    HomeFeed& m_feed;
    SetupCard* m_setup;
};

} // namespace tolm
