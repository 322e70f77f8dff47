#include "TolmMac/UI/Settings/SettingsPage.h"

#include "Platform/LaunchAtLogin.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/PageHeader.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Settings/SettingsModel.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolm {

namespace {

Card* section(QVBoxLayout* column, const QString& title) {
    auto* block = new QWidget;
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new ThemedLabel(title, 13, Theme::Name::secondary, QFont::DemiBold));
    auto* card = new Card(18);
    card->contentLayout()->setSpacing(8);
    stack->addWidget(card);
    column->addWidget(block);
    return card;
}

void note(Card* card, const QString& text) {
    auto* label = new ThemedLabel(text, 11.5, Theme::Name::tertiary);
    label->setWordWrap(true);
    card->contentLayout()->addWidget(label);
}

// Puts the switch where the stored value is without reporting it as the user's change.
void showQuietly(SettingToggle* toggle, bool on) {
    const QSignalBlocker blocker(toggle->toggle());
    toggle->setOn(on);
    toggle->toggle()->update();
}

} // namespace

SettingsPage::SettingsPage(SettingsModel& model, LaunchAtLogin& loginItem, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_loginItem(loginItem)
    , m_launchAtLogin(loginItem.isEnabled()) {
    setObjectName(QStringLiteral("settingsPage"));
    setAccessibleName(QStringLiteral("Settings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&m_model, &SettingsModel::changed, this, &SettingsPage::reload);
    reload();
}

void SettingsPage::reload() {
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(28, 28, 28, 28);
    auto* inner = new QWidget;
    inner->setMaximumWidth(760);
    outer->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addWidget(new PageHeader(QStringLiteral("Settings"), std::nullopt));

    Card* account = section(column, QStringLiteral("Account"));
    const std::optional<AuthUser> user = m_model.user();
    const QString signedInAs = user ? user->email.value_or(user->displayName()) : QStringLiteral("Unknown");
    auto* signedIn = new InfoRow(QStringLiteral("Signed in as"), signedInAs);
    signedIn->setObjectName(QStringLiteral("signedInAs"));
    account->contentLayout()->addWidget(signedIn);
    auto* service =
        new InfoRow(QStringLiteral("Service"),
                    m_model.production() ? QStringLiteral("Tolm") : QStringLiteral("Tolm development"));
    service->setObjectName(QStringLiteral("service"));
    account->contentLayout()->addWidget(service);
    auto* signOut = new SecondaryButton(QStringLiteral("Sign Out"));
    signOut->setObjectName(QStringLiteral("signOut"));
    signOut->setAccessibleName(signOut->text());
    connect(signOut, &QAbstractButton::clicked, this, [this] { m_model.signOut(); });
    auto* signOutRow = new QHBoxLayout;
    signOutRow->addStretch();
    signOutRow->addWidget(signOut);
    account->contentLayout()->addLayout(signOutRow);

    Card* phone = section(column, QStringLiteral("Phone access"));
    const std::optional<MacDevice> device = m_model.thisDevice();
    auto* phoneToggle = new SettingToggle(QStringLiteral("Let my phone use this Mac"),
                                          device ? device->connectionEnabled : true);
    phoneToggle->setObjectName(QStringLiteral("phoneAccess"));
    phoneToggle->setEnabled(device.has_value());
    connect(phoneToggle, &SettingToggle::toggled, this, [this, phoneToggle](bool on) {
        const std::optional<MacDevice> shown = m_model.thisDevice();
        // The switch follows the service's snapshot, not the click.
        showQuietly(phoneToggle, shown ? shown->connectionEnabled : true);
        m_model.setThisMacEnabled(on);
    });
    phone->contentLayout()->addWidget(phoneToggle);
    note(phone, QStringLiteral(
                    "Turning this off pauses remote tasks without unlinking. Turn it on again any time."));
    auto* quib = new SettingToggle(QStringLiteral("Let assistants run without asking"),
                                   m_model.quibRunsWithoutAsking());
    quib->setObjectName(QStringLiteral("runWithoutAsking"));
    connect(quib, &SettingToggle::toggled, this, [this, quib](bool on) {
        m_model.setQuibRunsWithoutAsking(on);
        showQuietly(quib, m_model.quibRunsWithoutAsking());
    });
    phone->contentLayout()->addWidget(quib);
    note(phone,
         QStringLiteral("On, Zudivuv, Claude, and Codex approve their own steps on this Mac. Off, Tolm asks "
                        "you, and notifies you when Zudivuv is waiting."));

    Card* general = section(column, QStringLiteral("General"));
    auto* login = new SettingToggle(QStringLiteral("Open Tolm when you log in"), m_launchAtLogin);
    login->setObjectName(QStringLiteral("openAtLogin"));
    connect(login, &SettingToggle::toggled, this, [this, login](bool on) {
        changeLoginItem(on);
        showQuietly(login, m_launchAtLogin);
    });
    general->contentLayout()->addWidget(login);

    Card* about = section(column, QStringLiteral("About"));
    auto* version = new InfoRow(QStringLiteral("Version"), m_model.version());
    version->setObjectName(QStringLiteral("version"));
    about->contentLayout()->addWidget(version);
    if (const std::optional<AppRelease> update = m_model.update()) {
        auto* offer =
            new ThemedLabel(QStringLiteral("Tolm ") + update->version + QStringLiteral(" is available."), 13,
                            Theme::Name::ink);
        offer->setObjectName(QStringLiteral("updateOffer"));
        about->contentLayout()->addWidget(offer);
    }
    column->addStretch();
    // A switch's own signal may have led here: its old content goes once that signal has returned.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(content);
}

void SettingsPage::changeLoginItem(bool on) {
    try {
        m_loginItem.set(on);
        m_launchAtLogin = m_loginItem.isEnabled();
    } catch (const std::exception&) {
        m_model.showNotice(Notice::Tone::warning, loginItemFailed);
    }
}

} // namespace tolm
