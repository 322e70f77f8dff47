#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmMac/App/LinkState.h"
#include "TolmMac/App/SetupProgress.h"
#include "TolmMac/Connector/AssistantInstall.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>

#include <optional>
#include <tuple>

class QVBoxLayout;

namespace tolm {

class Card;
class HomeFeed;
class SettingsModel;

// The account, this Mac's connector and link, phone access, the assistants found here, the login item and
// the version on one page; it changes things only through the model. This Mac's link and setup come from the
// feed it shares with the setup checklist.
class SettingsPage final : public QScrollArea {
    Q_OBJECT

public:
    SettingsPage(SettingsModel& model, HomeFeed& setup, QWidget* parent = nullptr);

    void reload();
    // The remove confirmation while it is open.
    QMessageBox* removeConfirmation() const { return m_confirmation; }

    struct Status {
        QString text;
        Theme::Name color;
        friend bool operator==(const Status&, const Status&) = default;
    };
    static Status linkStatus(const LinkState& link);
    static Status assistantStatus(const std::optional<AssistantInstall>& install);
    // What the row's tooltip says: the tool's path, else how to get the assistant.
    static QString assistantHelp(AssistantProvider provider, const std::optional<AssistantInstall>& install);

    static inline const QString updateRequiresRestart = QStringLiteral("UPDATE_REQUIRES_RESTART");

private:
    void addAccount(QVBoxLayout* column);
    void addThisMac(QVBoxLayout* column);
    void addPhoneAccess(QVBoxLayout* column);
    void addAssistants(QVBoxLayout* column);
    void addGeneral(QVBoxLayout* column);
    void addAbout(QVBoxLayout* column);
    void confirmRemoval();
    void changeLoginItem(bool on);
    // Rebuilds only when the setup's running state, error or error code changed; the checklist follows
    // the steps itself.
    void followSetup();

    SettingsModel& m_model;
    HomeFeed& m_setup;
    bool m_launchAtLogin;
    std::tuple<bool, bool, std::optional<QString>> m_setupShown;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tolm
