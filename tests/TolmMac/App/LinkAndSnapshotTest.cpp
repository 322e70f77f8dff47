/*
 * Tests how connector files and snapshots from the service become this Mac's link, its busy state
 * and its notifications. The fixture owns the slices and services, and the flow works on those
 * same objects: a test writes state into a slice, calls the flow, and reads the slice or the fake
 * notifier back. Results of requests go through `apply` with a ticket, while `applySnapshot` takes
 * a snapshot without one.
 */
#include "TolmMac/App/LinkAndSnapshot.h"

#include "AppModelFixture.h"
#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/NoticeBoard.h"
#include "TolmMac/App/PreferencesSlice.h"
#include "TolmMac/App/SessionSlice.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Connector/ConnectorService.h"
#include "testsupport/App/ModelStateWriter.h"

namespace tolm::testing {
namespace {

using Kind = LinkState::Kind;

const QString thisMac = QStringLiteral("mac-this");

// The flow over its own slices and services, with no application model around it.
class LinkAndSnapshotTest : public AppModelFixture {
protected:
    // Built on first use and then kept, so the snapshots applied within one test build on each
    // other. `inView` reads `viewed` at each call, which lets a test change it after the flow
    // exists.
    LinkAndSnapshot& flow() {
        if (!m_flow) {
            m_flow = std::make_unique<LinkAndSnapshot>(LinkAndSnapshot::Collaborators{
                .account = account,
                .session = session,
                .preferences = preferenceSlice,
                .notices = notices,
                .backend = backend,
                .connector = connector,
                .socket = socket,
                .notifier = notifier,
                .clock = clock,
                .home = home.path(),
                .inView = [this](const QString& key) { return viewed == key; },
            });
        }
        return *m_flow;
    }

    // The device ID here equals the default of `device()`, so the two match unless a test passes
    // another ID.
    static ConnectorLocalState configured(bool running = true) {
        ConnectorLocalState local;
        local.installed = true;
        local.running = running;
        ConnectorConfigFile config;
        config.credentials.deviceId = thisMac;
        local.config = config;
        return local;
    }

    static MacDevice device(const QString& id = thisMac) {
        MacDevice made;
        made.id = id;
        made.name = QStringLiteral("Studio");
        return made;
    }

    static MacSession macSession(const QString& id, MacSessionState state) {
        MacSession made;
        made.id = id;
        made.deviceId = thisMac;
        made.provider = AssistantProvider::claude;
        made.title = QStringLiteral("Fix the build");
        made.cwd = QStringLiteral("/work/tolm");
        made.state = state;
        return made;
    }

    // The order of these members matters, since they are initialized from top to bottom: the token
    // source calls `auth`, the preferences slice takes `notices`, and the backend and the socket
    // take the token source.
    AuthService auth{environment(), keychain, transport, clock};
    ServiceClient::TokenSource token = [this](bool forceRefresh) { return auth.accessToken(forceRefresh); };
    AccountSlice account;
    SessionSlice session;
    NoticeBoard notices;
    PreferencesSlice preferenceSlice{preferences, home.path(), notices};
    BackendClient backend{transport, environment(), token};
    ConnectorService connector{environment(), ConnectorPaths(home.path()), transport, system,
                               connectorSettings};
    AssistantSocket socket{environment().socketURL(), token, clock, clock, sockets.factory()};
    std::optional<QString> viewed;

private:
    // Declared last and so destroyed first, while the slices and services it works on still exist.
    std::unique_ptr<LinkAndSnapshot> m_flow;
};

// The local files are weighed before the snapshot: the first two rows list a connected device and
// still give `notInstalled` and `notLinked`. An empty device list means `linkedElsewhere` only
// once a snapshot has loaded; before that, a running connector is `connecting`.
TEST_F(LinkAndSnapshotTest, ThisMacsLinkFollowsItsConnectorFilesAndTheSnapshot) {
    MacDevice connected = device();
    connected.connected = true;
    MacDevice pending = device();
    pending.pendingApproval = true;
    pending.approvalCode = QStringLiteral("123");
    // It has no configuration, and so no device ID to look for among the devices.
    ConnectorLocalState installedOnly;
    installedOnly.installed = true;
    const struct {
        const char* name;
        ConnectorLocalState local;
        bool loaded;
        QList<MacDevice> devices;
        LinkState expected;
    } rows[] = {
        {"nothing installed",
         ConnectorLocalState::empty(),
         true,
         {connected},
         LinkState::of(Kind::notInstalled)},
        {"installed, not linked", installedOnly, true, {connected}, LinkState::of(Kind::notLinked)},
        {"before a snapshot, running", configured(true), false, {}, LinkState::of(Kind::connecting)},
        {"not among the devices",
         configured(),
         true,
         {device("other")},
         LinkState::of(Kind::linkedElsewhere)},
        {"waiting for approval", configured(), true, {pending}, LinkState::waitingForApproval("123")},
        {"connected", configured(), true, {connected}, LinkState::of(Kind::connected)},
        {"not connected, stopped", configured(false), true, {device()}, LinkState::of(Kind::stopped)},
    };
    // The session is shared by the rows, so the three inputs are written anew each time and none
    // carries over.
    for (const auto& row : rows) {
        ModelStateWriter::setLocal(session, row.local);
        MacSnapshot snapshot;
        snapshot.devices = row.devices;
        ModelStateWriter::setSnapshot(session, snapshot);
        ModelStateWriter::setSnapshotLoaded(session, row.loaded);
        flow().computeLink();
        EXPECT_EQ(session.link(), row.expected) << row.name;
    }
}

// The change from busy to ready is what gets announced, so each ready snapshot follows a busy one.
// The second round repeats that change with the conversation in view, and the count stays at 1.
TEST_F(LinkAndSnapshotTest, AFinishedSessionIsAnnouncedUnlessTheUserIsLookingAtIt) {
    ModelStateWriter::setLocal(session, configured());
    const auto snapshotOf = [](MacSessionState state) {
        MacSnapshot snapshot;
        snapshot.devices = {device()};
        snapshot.sessions = {macSession(QStringLiteral("s1"), state)};
        return snapshot;
    };
    flow().applySnapshot(snapshotOf(MacSessionState::busy));
    EXPECT_TRUE(session.thisMacBusy());
    EXPECT_TRUE(session.snapshotLoaded());
    flow().applySnapshot(snapshotOf(MacSessionState::ready));
    ASSERT_EQ(notifier.posted.size(), 1);
    EXPECT_EQ(notifier.posted.first().title, QStringLiteral("Claude finished"));

    // The key comes from a busy session but must also fit the ready one, so it cannot depend on
    // the state.
    viewed = macSession(QStringLiteral("s1"), MacSessionState::busy).conversationKey();
    flow().applySnapshot(snapshotOf(MacSessionState::busy));
    flow().applySnapshot(snapshotOf(MacSessionState::ready));
    EXPECT_EQ(notifier.posted.size(), 1) << "the user is looking at it";
}

// A ticket is tied both to the account and to the requests not yet forgotten. `forgetRequests`
// voids the first ticket though the user is still `u`; the second fails because `u` asked and `v`
// is now signed in. A ticket taken for `v` lets the same snapshot through.
TEST_F(LinkAndSnapshotTest, AResultIsAppliedOnlyForTheAccountThatAskedAndNotAfterASignOut) {
    ModelStateWriter::setAccount(
        account, AccountState::signedIn(AuthUser{"u", std::nullopt, std::nullopt, std::nullopt}));
    MacSnapshot snapshot;
    snapshot.devices = {device()};
    const LinkAndSnapshot::Ticket before = flow().ticket();
    flow().forgetRequests();
    EXPECT_FALSE(flow().apply(before, snapshot));
    // A refused result must also leave the session as it was, not just return false.
    EXPECT_FALSE(session.snapshotLoaded());

    const LinkAndSnapshot::Ticket asked = flow().ticket();
    ModelStateWriter::setAccount(
        account, AccountState::signedIn(AuthUser{"v", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(flow().apply(asked, snapshot));
    EXPECT_TRUE(flow().apply(flow().ticket(), snapshot));
    EXPECT_EQ(session.snapshot(), snapshot);
}

} // namespace
} // namespace tolm::testing
