#pragma once

#include "TolmMac/UI/Shell/ShellModel.h"
#include "TolmMac/UI/Shell/ShellPages.h"

#include <QStringList>

namespace tolm {

// A shell model whose state is set by hand, for tests, the gallery and benchmarks. Setters notify only when
// the value changed; the actions are recorded by name ("openDownloadPage", "contactSupport",
// "turnOffLidClosedMode", "checkForUpdates", "signOut", "refresh").
class FakeShellModel final : public ShellModel {
    Q_OBJECT

public:
    bool accountLoading() const override { return m_loading; }
    std::optional<AuthUser> user() const override { return m_user; }
    bool needsOnboarding() const override { return m_needsOnboarding; }
    bool showingChatSearch() const override { return m_showingChatSearch; }
    void setShowingChatSearch(bool showing) override;
    bool launchSplashFinished() const override { return m_splashFinished; }
    void setLaunchSplashFinished(bool finished) override;
    AppPage page() const override { return m_page; }
    void setPage(AppPage page) override;
    std::optional<Notice> notice() const override { return m_notice; }
    void setNotice(std::optional<Notice> notice) override;
    bool updateOffered() const override { return m_updateOffered; }
    int pendingDecisionCount() const override { return m_pending; }
    bool awakeHolding() const override { return m_holding; }
    QImage profileImage() const override { return m_image; }

    void openDownloadPage() override { actions.append(QStringLiteral("openDownloadPage")); }
    void contactSupport() override { actions.append(QStringLiteral("contactSupport")); }
    void turnOffLidClosedMode() override;
    void checkForUpdates() override { actions.append(QStringLiteral("checkForUpdates")); }
    void signOut() override;
    void refresh() override { actions.append(QStringLiteral("refresh")); }

    void setAccountLoading(bool loading);
    void setUser(const std::optional<AuthUser>& user);
    void setNeedsOnboarding(bool needed);
    void setUpdateOffered(bool offered);
    void setPendingDecisionCount(int count);
    void setAwakeHolding(bool holding);
    void setProfileImage(const QImage& image);
    // Signed in, onboarding done, splash played: the state in which the shell shows.
    void showShell(const AuthUser& user);

    QStringList actions;

private:
    bool m_loading = true;
    std::optional<AuthUser> m_user;
    bool m_needsOnboarding = true;
    bool m_showingChatSearch = false;
    bool m_splashFinished = false;
    AppPage m_page = AppPage::home;
    std::optional<Notice> m_notice;
    bool m_updateOffered = false;
    int m_pending = 0;
    bool m_holding = false;
    QImage m_image;
};

// Pages as titled placeholders, and a plain panel for the chat search; counts what it made.
class PlaceholderShellPages final : public ShellPages {
public:
    QWidget* page(AppPage page, QWidget* parent) override;
    QWidget* onboarding(QWidget* parent) override;
    QWidget* chatSearch(QWidget* parent) override;

    int pagesMade = 0;
};

} // namespace tolm
