/*
 * Gives the chat page the signed-in user, the active state and a way to open the search. The
 * getters read the model or the application directly; the stored id and name serve only to tell
 * whether a user change matters to the page.
 */
#include "TolmMac/Wiring/AppModelChatPageHost.h"

#include "TolmMac/App/AppModel.h"

#include <QGuiApplication>

namespace tolm {

// The id and name are filled by the getters below, which read m_model, so m_model has to stay
// declared before them.
AppModelChatPageHost::AppModelChatPageHost(AppModel& model, QObject* parent)
    : ChatPageHost(parent)
    , m_model(model)
    , m_userID(userID())
    , m_displayName(userDisplayName()) {
    connect(&model, &AppModel::userChanged, this, [this] {
        const std::optional<QString> id = userID();
        const std::optional<QString> name = userDisplayName();
        // A change to some other part of the user is held back; a sign-in, a sign-out, another id
        // or a new name passes.
        if (id != m_userID || name != m_displayName) {
            m_userID = id;
            m_displayName = name;
            Q_EMIT userChanged();
        }
    });
    // Fires on each change of state, so windowActive() may give the same answer twice, as when the
    // application goes from inactive to hidden.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ChatPageHost::windowActiveChanged);
}

std::optional<QString> AppModelChatPageHost::userID() const {
    const std::optional<AuthUser> user = m_model.user();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

std::optional<QString> AppModelChatPageHost::userDisplayName() const {
    const std::optional<AuthUser> user = m_model.user();
    return user ? std::optional<QString>(user->displayName()) : std::nullopt;
}

bool AppModelChatPageHost::windowActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void AppModelChatPageHost::showChatSearch() {
    m_model.setShowingChatSearch(true);
}

} // namespace tolm
