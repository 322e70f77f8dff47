/*
 * The constructor fills the fake models once, and the home page is then built as a real chat view
 * on those same models, while requests for other pages, onboarding and chat search go to the
 * placeholders.
 */
#include "DemoShellPages.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"

namespace tolm {

// The clock is held by reference, so it must outlive this object.
DemoShellPages::DemoShellPages(SystemClock& clock)
    : m_clock(clock) {
    m_store.setThreads(
        {testing::chatThread(QStringLiteral("5d0c6b7e-0001"), QStringLiteral("Plan for the week")),
         testing::chatThread(QStringLiteral("5d0c6b7e-0002"), QStringLiteral("Why the build fails")),
         testing::chatThread(QStringLiteral("5d0c6b7e-0003"), QStringLiteral("Garden notes"))});
    m_store.setComposer(true, false);
    // This id and the e-mail below match the user that ShellWindowStart.cpp passes to showShell;
    // change them together.
    m_host.setUser(QStringLiteral("demo-user"), QStringLiteral("Demo"));
    MacDevice device;
    device.id = QStringLiteral("demo-mac");
    device.name = QStringLiteral("Demo Mac");
    device.connected = true;
    device.transportConnected = true;
    m_feed.setThisDevice(device);
    m_feed.setUser(true, QStringLiteral("demo@example.com"));
}

QWidget* DemoShellPages::page(AppPage page, QWidget* parent) {
    if (page != AppPage::home) {
        return m_others.page(page, parent);
    }
    const HomeViewModels home{m_feed, m_commands, m_awake, m_tools, m_clock};
    // Nothing is cached: each call for home makes a new view, with the one clock filling both last
    // slots.
    return new TolmChatPageView(ChatPageModels{m_store, m_host, home, m_clock, m_clock}, parent);
}

QWidget* DemoShellPages::onboarding(QWidget* parent) {
    return m_others.onboarding(parent);
}

QWidget* DemoShellPages::chatSearch(QWidget* parent) {
    return m_others.chatSearch(parent);
}

} // namespace tolm
