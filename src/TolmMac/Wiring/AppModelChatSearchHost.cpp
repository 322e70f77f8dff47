/*
 * Lets the chat search panel read the user's id and steer the application through the model. It
 * keeps no state of its own, and user changes are passed on unfiltered, even when the id stays the
 * same.
 */
#include "TolmMac/Wiring/AppModelChatSearchHost.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

AppModelChatSearchHost::AppModelChatSearchHost(AppModel& model, QObject* parent)
    : ChatSearchHost(parent)
    , m_model(model) {
    connect(&model, &AppModel::userChanged, this, &ChatSearchHost::userChanged);
}

std::optional<QString> AppModelChatSearchHost::userID() const {
    const std::optional<AuthUser> user = m_model.user();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

void AppModelChatSearchHost::closeSearch() {
    m_model.setShowingChatSearch(false);
}

// Sets only the page and leaves the search flag alone; closing the panel takes a separate
// closeSearch call.
void AppModelChatSearchHost::showHome() {
    m_model.setPage(AppPage::home);
}

void AppModelChatSearchHost::showSettings() {
    m_model.setPage(AppPage::settings);
}

} // namespace tolm
