/*
 * Answers the chat search from a ShellModel held by reference, which must outlive the host, and
 * passes on that model's userChanged signal.
 */
#include "testsupport/UI/Shell/ShellChatSearchHost.h"

namespace tolm {

ShellChatSearchHost::ShellChatSearchHost(ShellModel& model, QObject* parent)
    : ChatSearchHost(parent)
    , m_model(model) {
    connect(&model, &ShellModel::userChanged, this, &ChatSearchHost::userChanged);
}

std::optional<QString> ShellChatSearchHost::userID() const {
    const std::optional<AuthUser> user = m_model.user();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

} // namespace tolm
