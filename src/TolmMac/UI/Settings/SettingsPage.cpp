/*
 * Draws the settings page as a column of titled cards and rebuilds the whole column when the model
 * or the link announces a change. reload has the add methods read current values into fresh
 * widgets; clicks and switches call the model, whose signals lead to the next reload. Setup
 * progress is filtered first: followSetup rebuilds only when a coarse summary of it differs.
 * Around each click a switch is set to the value the model holds, so the page shows stored state
 * and not the user's wish. Model and feed are held by reference and must outlive the page.
 */
#include "TolmMac/UI/Settings/SettingsPage.h"

#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/FocusPlace.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/PageHeader.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Home/HomeFeed.h"
#include "TolmMac/UI/Home/SetupChecklist.h"
#include "TolmMac/UI/Settings/SettingsModel.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The toolkit's message box takes the desktop's palette, which need not follow the look the window shows.
void followTheme(QWidget* dialog) {
    // The lambda keeps a bare pointer to the dialog, so it may run only while the dialog exists;
    // binding it to that same dialog ties the two together.
    Theme::bind(dialog, [dialog] {
        // Starting from the dialog's own palette leaves the roles not named below as they were.
        QPalette colors = dialog->palette();
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
            colors.setColor(role, Theme::panel());
        }
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            colors.setColor(role, Theme::ink());
        }
        colors.setColor(QPalette::AlternateBase, Theme::raised());
        colors.setColor(QPalette::Highlight, Theme::accent());
        colors.setColor(QPalette::HighlightedText, Theme::onPrimary());
        // Widget styles draw bevels and frames from these last five roles, so they need theme
        // colors as well as the surfaces and texts.
        colors.setColor(QPalette::Light, Theme::raised());
        colors.setColor(QPalette::Midlight, Theme::hover());
        colors.setColor(QPalette::Mid, Theme::line());
        colors.setColor(QPalette::Dark, Theme::strongLine());
        colors.setColor(QPalette::Shadow, Theme::strongLine());
        dialog->setPalette(colors);
    });
}

// Adds a titled block to the column and returns its empty card for the caller to fill through
// contentLayout. The widgets belong to the page content through their layouts, so the returned
// pointer is valid only until that content is deleted.
Card* section(QVBoxLayout* column, const QString& title) {
    auto* block = new QWidget;
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new ThemedLabel(title, 13, Theme::Name::secondary, QFont::DemiBold));
    auto* card = new Card(18);
    card->contentLayout()->setSpacing(8);
    // Rows span the card, so that every value and button row ends at its trailing edge.
    card->contentLayout()->setAlignment(Qt::Alignment());
    stack->addWidget(card);
    column->addWidget(block);
    return card;
}

// Wrapping lets a long note grow in height; without it the text would set a minimum width for the
// whole card.
void note(Card* card, const QString& text) {
    auto* label = new ThemedLabel(text, 11.5, Theme::Name::tertiary);
    label->setWordWrap(true);
    card->contentLayout()->addWidget(label);
}

// A row whose buttons sit at the card's trailing edge.
QHBoxLayout* buttonRow(Card* card, int spacing = -1) {
    auto* row = new QHBoxLayout;
    // A negative spacing keeps the layout's default, so only callers that pass zero or more change
    // it.
    if (spacing >= 0) {
        row->setSpacing(spacing);
    }
    // The stretch goes in first, so buttons that callers add later line up to its right.
    row->addStretch();
    card->contentLayout()->addLayout(row);
    return row;
}

// Makes a button of the given class with no parent; the layout it is added to gives it one. The
// name is for finding the widget and is not shown, while the visible text doubles as the
// accessible name.
template <typename Button> Button* button(const QString& text, const QString& name) {
    auto* made = new Button(text);
    made->setObjectName(name);
    made->setAccessibleName(text);
    return made;
}

// A text with a button at the trailing edge.
QHBoxLayout* labelledRow(Card* card, ThemedLabel* label, QWidget* trailing) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    row->addWidget(trailing);
    card->contentLayout()->addLayout(row);
    return row;
}

// Reduces the progress to what decides the page's layout: a running or failed setup shows the
// checklist, a running one disables the repair button, and the error code can add the restart
// button. Any other change in the progress leaves this tuple equal, and so does a new error text
// under the same code.
std::tuple<bool, bool, std::optional<QString>> setupShape(const SetupProgress& setup) {
    return {setup.running, setup.error.has_value(), setup.errorCode};
}

// Puts the switch where the stored value is without reporting it as the user's change.
void showQuietly(SettingToggle* toggle, bool on) {
    // While this blocker lives the inner switch emits nothing, so setOn cannot start the toggled
    // handler again from inside itself. Signals come back when the function returns.
    const QSignalBlocker blocker(toggle->toggle());
    toggle->setOn(on);
    // Asks for a repaint directly, as nothing that listens to the blocked signals can do so.
    toggle->toggle()->update();
}

} // namespace

// The login entry is read here and kept in m_launchAtLogin, because the model has no signal for
// it; rebuilds draw the kept value. The setup shape is stored as the starting point for
// followSetup. Both are set before the closing reload, which draws the first content.
SettingsPage::SettingsPage(SettingsModel& model, HomeFeed& setup, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_setup(setup)
    , m_launchAtLogin(model.opensAtLogin())
    , m_setupShown(setupShape(setup.setup())) {
    setObjectName(QStringLiteral("settingsPage"));
    setAccessibleName(QStringLiteral("Settings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(this);
    for (const auto slice :
         {&SettingsModel::userChanged, &SettingsModel::thisDeviceChanged, &SettingsModel::localChanged,
          &SettingsModel::automaticConnectorUpdatesChanged, &SettingsModel::quibRunsWithoutAskingChanged,
          &SettingsModel::installsChanged, &SettingsModel::updateChanged}) {
        connect(&m_model, slice, this, &SettingsPage::reload);
    }
    connect(&m_setup, &HomeFeed::linkChanged, this, &SettingsPage::reload);
    // Progress goes through followSetup and not straight to reload, so that frequent steps of a
    // running setup do not rebuild the page each time.
    connect(&m_setup, &HomeFeed::setupChanged, this, &SettingsPage::followSetup);
    reload();
}

// Maps each kind of link to a text and a color. The switch has no default, so compilers that check
// enum switches can point out a new kind; until it is listed, such a kind would read as "Link
// again".
SettingsPage::Status SettingsPage::linkStatus(const LinkState& link) {
    using Kind = LinkState::Kind;
    switch (link.kind) {
    case Kind::waitingForApproval:
        return {QStringLiteral("Waiting for approval"), Theme::Name::accent};
    case Kind::unknown:
        return {QStringLiteral("Checking"), Theme::Name::accent};
    case Kind::notInstalled:
        return {QStringLiteral("Not set up"), Theme::Name::danger};
    case Kind::notLinked:
        return {QStringLiteral("Not linked"), Theme::Name::danger};
    case Kind::linkedElsewhere:
        return {QStringLiteral("Linked to another account"), Theme::Name::danger};
    case Kind::stopped:
        return {QStringLiteral("Connector stopped"), Theme::Name::warning};
    case Kind::connecting:
        return {QStringLiteral("Connecting"), Theme::Name::accent};
    case Kind::connected:
        return {QStringLiteral("Connected"), Theme::Name::success};
    case Kind::signInAgain:
        break;
    }
    return {QStringLiteral("Link again"), Theme::Name::danger};
}

// Being bundled in another app is tested before being installed, so a bundled assistant names its
// host even when it also has an executable. Without an executable the host's name stays but the
// color is the muted one. A missing entry and an entry with neither both read as "Not found".
SettingsPage::Status SettingsPage::assistantStatus(const std::optional<AssistantInstall>& install) {
    if (install && install->bundledIn) {
        return {QStringLiteral("From ") + *install->bundledIn,
                install->executable ? Theme::Name::success : Theme::Name::tertiary};
    }
    if (install && install->executable) {
        return {QStringLiteral("Installed"), Theme::Name::success};
    }
    return {QStringLiteral("Not found"), Theme::Name::tertiary};
}

// Gives the path once an executable is known and otherwise the advice on how to get one. The quib
// case leaves the switch for the last return.
QString SettingsPage::assistantHelp(AssistantProvider provider,
                                    const std::optional<AssistantInstall>& install) {
    if (install && install->executable) {
        return *install->executable;
    }
    switch (provider) {
    case AssistantProvider::claude:
        return QStringLiteral("Install the Claude app or Claude Code to use it with Tolm.");
    case AssistantProvider::codex:
        return QStringLiteral("Install ChatGPT or the Codex command-line tool to use it with Tolm.");
    case AssistantProvider::quib:
        break;
    }
    return QStringLiteral("Install Cursor and sign in, then choose Check Again.");
}

// Builds the new content completely before it touches the old one, then carries the scroll
// position and the keyboard focus across.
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
    addAccount(column);
    addThisMac(column);
    addPhoneAccess(column);
    addAssistants(column);
    addGeneral(column);
    addAbout(column);
    column->addStretch();
    // A switch's own signal may have led here: its old content goes once that signal has returned.
    const int scrolled = verticalScrollBar()->value();
    // Scroll value and focus have to be read while the old content is still in the scroll area,
    // since taking it out loses both.
    const FocusPlace focus = FocusPlace::within(widget());
    // takeWidget hands the old content over to this method. Left in place, it would be deleted at
    // once by setWidget, under a handler that still uses one of its switches. Hiding it keeps it
    // off the screen until the deferred deletion.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(content);
    // The panel behind shows through in either appearance.
    content->setAutoFillBackground(false);
    // A scroll bar clamps its value to its range, so the content gets its size first; with a range
    // still at zero, a saved position of 300 would end up as 0.
    content->adjustSize();
    verticalScrollBar()->setValue(scrolled);
    focus.restoreIn(content);
}

void SettingsPage::followSetup() {
    // Only a changed shape is stored and drawn: a setup that goes from not running to running
    // rebuilds once, and later steps with the same three values do nothing here.
    auto shape = setupShape(m_setup.setup());
    if (shape != m_setupShown) {
        m_setupShown = std::move(shape);
        reload();
    }
}

// Prefers the email, then the display name when the user has no email, and "Unknown" when nobody
// is signed in.
void SettingsPage::addAccount(QVBoxLayout* column) {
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
    auto* signOut = button<SecondaryButton>(QStringLiteral("Sign Out"), QStringLiteral("signOut"));
    connect(signOut, &QAbstractButton::clicked, this, [this] { m_model.signOut(); });
    buttonRow(account)->addWidget(signOut);
}

// Combines three sources: the device as the service knows it, the link and setup from the feed,
// and the connector's files on this Mac. Each is read once into a local, so the rows and buttons
// of one build agree with each other.
void SettingsPage::addThisMac(QVBoxLayout* column) {
    using Kind = LinkState::Kind;
    Card* card = section(column, QStringLiteral("This Mac"));
    QVBoxLayout* rows = card->contentLayout();
    const std::optional<MacDevice> device = m_model.thisDevice();
    const QString computer = m_model.computerName();
    // The name the service holds comes first, then the computer's network name, then a fixed text
    // when that is empty.
    const QString name = device ? device->name : computer.isEmpty() ? QStringLiteral("This Mac") : computer;
    auto* nameRow = new InfoRow(QStringLiteral("Name"), name);
    nameRow->setObjectName(QStringLiteral("thisMac.name"));
    rows->addWidget(nameRow);

    const LinkState link = m_setup.link();
    const Status status = linkStatus(link);
    auto* statusRow = new InfoRow(QStringLiteral("Status"), status.text, status.color);
    statusRow->setObjectName(QStringLiteral("thisMac.status"));
    rows->addWidget(statusRow);

    const ConnectorLocalState local = m_model.local();
    auto* connector =
        new InfoRow(QStringLiteral("Connector"), local.installedVersion
                                                     ? QStringLiteral("Version ") + *local.installedVersion
                                                     : QStringLiteral("Not installed"));
    connector->setObjectName(QStringLiteral("thisMac.connector"));
    rows->addWidget(connector);
    // The optionals are tested from the outside in before the text is read. An empty error adds no
    // row, and neither does an error still on record while the link is connected.
    if (local.status && local.status->lastError && !local.status->lastError->isEmpty() &&
        link.kind != Kind::connected) {
        auto* lastError =
            new InfoRow(QStringLiteral("Last error"), *local.status->lastError, Theme::Name::warning);
        lastError->setObjectName(QStringLiteral("thisMac.lastError"));
        rows->addWidget(lastError);
    }

    const SetupProgress setup = m_setup.setup();
    // The checklist appears during a setup and stays after a failed one; it goes with the rebuild
    // that follows once neither holds. It receives the feed itself, not this copy of the progress.
    if (setup.running || setup.error) {
        auto* checklist = new SetupChecklist(m_setup);
        checklist->setObjectName(QStringLiteral("thisMac.checklist"));
        checklist->setContentsMargins(0, 6, 0, 6);
        rows->addWidget(checklist);
    }

    QHBoxLayout* actions = buttonRow(card, 8);
    // Start and Stop exclude each other, and other kinds of link, such as one not linked or still
    // unknown, get neither.
    if (link.kind == Kind::stopped) {
        auto* start = button<PrimaryButton>(QStringLiteral("Start"), QStringLiteral("thisMac.start"));
        connect(start, &QAbstractButton::clicked, this, [this] { m_model.startConnector(); });
        actions->addWidget(start);
    } else if (link.kind == Kind::connected || link.kind == Kind::connecting) {
        auto* stop = button<SecondaryButton>(QStringLiteral("Stop"), QStringLiteral("thisMac.stop"));
        connect(stop, &QAbstractButton::clicked, this, [this] { m_model.stopConnector(); });
        actions->addWidget(stop);
    }
    // Compares an optional, so a setup without an error code simply does not match. The button can
    // stand beside Start or Stop.
    if (setup.errorCode == updateRequiresRestart) {
        auto* restart = button<PrimaryButton>(QStringLiteral("Restart to Update"),
                                              QStringLiteral("thisMac.restartToUpdate"));
        connect(restart, &QAbstractButton::clicked, this, [this] { m_model.restartConnectorForUpdate(); });
        actions->addWidget(restart);
    }
    // This button is present in every state and calls the same method under either text; only a
    // running setup disables it, so a second one cannot be started from here.
    auto* repair = button<SecondaryButton>(local.installed ? QStringLiteral("Repair or Update")
                                                           : QStringLiteral("Set Up This Mac"),
                                           QStringLiteral("thisMac.repair"));
    repair->setEnabled(!setup.running);
    connect(repair, &QAbstractButton::clicked, this, [this] { m_model.connectThisMac(); });
    actions->addWidget(repair);

    auto* updates = new SettingToggle(QStringLiteral("Install connector updates automatically"),
                                      m_model.automaticConnectorUpdates());
    updates->setObjectName(QStringLiteral("automaticUpdates"));
    // The setter may emit a change that rebuilds the page before it returns. The captured switch
    // is then in the old content but still alive, because reload defers the deletion, so the next
    // line may use it. Reading the value back undoes the click if the model kept the former one.
    connect(updates, &SettingToggle::toggled, this, [this, updates](bool on) {
        m_model.setAutomaticConnectorUpdates(on);
        showQuietly(updates, m_model.automaticConnectorUpdates());
    });
    rows->addWidget(updates);
    note(card, QStringLiteral("Updates are signed by Tolm and wait until no task is running."));
}

// Without a device there is nothing to switch: the toggle is drawn on but disabled, and the
// removal button is left out.
void SettingsPage::addPhoneAccess(QVBoxLayout* column) {
    Card* phone = section(column, QStringLiteral("Phone access"));
    const std::optional<MacDevice> device = m_model.thisDevice();
    auto* phoneToggle = new SettingToggle(QStringLiteral("Let my phone use this Mac"),
                                          device ? device->connectionEnabled : true);
    phoneToggle->setObjectName(QStringLiteral("phoneAccess"));
    phoneToggle->setEnabled(device.has_value());
    // The device is read again at click time, not captured from the build. With access on, a click
    // to turn it off first puts the switch back on and then sends the request; it shows off once a
    // rebuild reads the changed device.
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
    // Writes, then shows what the model really holds, so a preference that could not be saved
    // jumps back to its former position.
    connect(quib, &SettingToggle::toggled, this, [this, quib](bool on) {
        m_model.setQuibRunsWithoutAsking(on);
        showQuietly(quib, m_model.quibRunsWithoutAsking());
    });
    phone->contentLayout()->addWidget(quib);
    note(phone,
         QStringLiteral("On, Zudivuv, Claude, and Codex approve their own steps on this Mac. Off, Tolm asks "
                        "you, and notifies you when Zudivuv is waiting."));
    if (device) {
        auto* remove = button<SecondaryButton>(QStringLiteral("Remove This Mac from My Account"),
                                               QStringLiteral("removeThisMac"));
        connect(remove, &QAbstractButton::clicked, this, &SettingsPage::confirmRemoval);
        buttonRow(phone)->addWidget(remove);
    }
}

// Asks before the device is removed and does so without blocking: open returns at once and the
// answer arrives through buttonClicked.
void SettingsPage::confirmRemoval() {
    const std::optional<MacDevice> device = m_model.thisDevice();
    // The device can vanish between the drawing of the button and the click.
    if (!device) {
        return;
    }
    // A second request brings the open question to the front and does not stack another one on it.
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    // The page is the parent, not its content, so a rebuild while the question is open does not
    // destroy the dialog.
    auto* dialog =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove ") + device->name + u'?',
                        QStringLiteral("Remove ") + device->name + u'?', QMessageBox::NoButton, this);
    dialog->setObjectName(QStringLiteral("removeConfirmation"));
    followTheme(dialog);
    // The device name is free text, and plain format shows any markup in it as typed.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(QStringLiteral(
        "Your phone can no longer reach Claude or Codex on this Mac until you set it up again."));
    QPushButton* remove = dialog->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("removeConfirmation.remove"));
    // Cancel is the default, so pressing Return does not remove the Mac.
    dialog->setDefaultButton(dialog->addButton(QMessageBox::Cancel));
    // The dialog destroys itself when closed, and the test above counts on m_confirmation being
    // null from then on.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QMessageBox::buttonClicked, this,
            [this, remove, device = *device](QAbstractButton* clicked) {
                if (clicked == remove) {
                    m_model.removeDevice(device);
                }
            });
    m_confirmation = dialog;
    dialog->open();
}

// Gives each known provider a row, found or not, in the order of allCases.
void SettingsPage::addAssistants(QVBoxLayout* column) {
    Card* card = section(column, QStringLiteral("Assistants"));
    const AssistantInstalls installs = m_model.installs();
    for (AssistantProvider provider : AssistantProviders::allCases()) {
        // The lookup result is kept as an optional, because value() on a missing key would give a
        // default entry that looks like a real one.
        const std::optional<AssistantInstall> install =
            installs.contains(provider) ? std::optional(installs.value(provider)) : std::nullopt;
        const QString id = AssistantProviders::rawValue(provider);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("assistants.") + id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(10);
        layout->addWidget(new ProviderGlyph(provider, 22));
        layout->addWidget(new ThemedLabel(AssistantProviders::displayName(provider), 13, Theme::Name::ink));
        layout->addStretch();
        const Status status = assistantStatus(install);
        auto* statusLabel = new ThemedLabel(status.text, 13, status.color);
        statusLabel->setObjectName(QStringLiteral("assistants.%1.status").arg(id));
        // The status can contain the name of a host app, which is shown literally this way.
        statusLabel->setTextFormat(Qt::PlainText);
        layout->addWidget(statusLabel);
        // The tooltip covers the whole row and holds the path or the advice, which the status text
        // has no room for.
        setPlainToolTip(row, assistantHelp(provider, install));
        row->setAccessibleName(AssistantProviders::displayName(provider) + QStringLiteral(", ") +
                               status.text);
        card->contentLayout()->addWidget(row);
    }
    auto* checkAgain = button<QuietButton>(QStringLiteral("Check Again"), QStringLiteral("checkAgain"));
    connect(checkAgain, &QAbstractButton::clicked, this, [this] { m_model.checkAssistantsAgain(); });
    buttonRow(card)->addWidget(checkAgain);
}

void SettingsPage::addGeneral(QVBoxLayout* column) {
    Card* general = section(column, QStringLiteral("General"));
    auto* login = new SettingToggle(QStringLiteral("Open Tolm when you log in"), m_launchAtLogin);
    login->setObjectName(QStringLiteral("openAtLogin"));
    // changeLoginItem updates m_launchAtLogin before the switch is drawn from it. If the desktop
    // refuses to turn the entry on, the value read back is false and the switch returns to off.
    connect(login, &SettingToggle::toggled, this, [this, login](bool on) {
        changeLoginItem(on);
        showQuietly(login, m_launchAtLogin);
    });
    general->contentLayout()->addWidget(login);
    auto* notifications =
        button<QuietButton>(QStringLiteral("Notification Settings"), QStringLiteral("notificationSettings"));
    connect(notifications, &QAbstractButton::clicked, this, [this] { m_model.openNotificationSettings(); });
    labelledRow(general, new ThemedLabel(QStringLiteral("Notifications"), 13, Theme::Name::ink),
                notifications);
}

void SettingsPage::addAbout(QVBoxLayout* column) {
    Card* about = section(column, QStringLiteral("About"));
    auto* version = new InfoRow(QStringLiteral("Version"), m_model.version());
    version->setObjectName(QStringLiteral("version"));
    about->contentLayout()->addWidget(version);
    // The offer and its button exist only while the model knows of an update; a later
    // updateChanged adds or drops them by rebuilding.
    if (const std::optional<AppRelease> update = m_model.update()) {
        auto* offer =
            new ThemedLabel(QStringLiteral("Tolm ") + update->version + QStringLiteral(" is available."), 13,
                            Theme::Name::ink);
        offer->setObjectName(QStringLiteral("updateOffer"));
        offer->setTextFormat(Qt::PlainText);
        auto* download = button<PrimaryButton>(QStringLiteral("Download"), QStringLiteral("download"));
        connect(download, &QAbstractButton::clicked, this, [this] { m_model.openDownloadPage(); });
        labelledRow(about, offer, download);
    }
}

// Reads the entry back after the change and does not assume that it took effect. This is the one
// place after construction that refreshes the kept value, so a change made outside the program is
// not seen before the next click.
void SettingsPage::changeLoginItem(bool on) {
    m_model.setOpensAtLogin(on);
    m_launchAtLogin = m_model.opensAtLogin();
}

} // namespace tolm
