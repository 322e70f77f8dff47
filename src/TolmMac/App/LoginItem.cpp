/*
 * Passes reads and changes of the login entry to the desktop and turns its exceptions into warning
 * notices. The onboarding choice stays apart in memory until registerWanted acts on it.
 */
#include "TolmMac/App/LoginItem.h"

#include "Platform/LaunchAtLogin.h"
#include "TolmCore/Error.h"
#include "TolmMac/App/NoticeBoard.h"

namespace tolm {

LoginItem::LoginItem(LaunchAtLogin& desktop, NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_notices(notices) {}

bool LoginItem::enabled() const {
    return m_desktop.isEnabled();
}

void LoginItem::setEnabled(bool on) {
    try {
        m_desktop.set(on);
    } catch (const std::exception&) {
        m_notices.show(Notice::Tone::warning, changeFailed);
    }
}

void LoginItem::setWanted(bool wanted) {
    if (wanted == m_wanted) {
        return;
    }
    m_wanted = wanted;
    Q_EMIT wantedChanged();
}

void LoginItem::registerWanted() {
    if (!m_wanted) {
        return;
    }
    try {
        // An Error brings its own message to the notice; any other standard exception gets the
        // fixed text.
        m_desktop.set(true);
    } catch (const Error& error) {
        m_notices.show(Notice::Tone::warning, error.message());
    } catch (const std::exception&) {
        m_notices.show(Notice::Tone::warning, addFailed);
    }
}

} // namespace tolm
