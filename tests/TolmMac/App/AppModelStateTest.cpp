/*
 * Tests the application model built by a fixture that supplies its preferences, environment
 * variables and server. Stored values have to be in place before build() is called, because the
 * model reads them while it is constructed. After that a test changes state through the model's
 * own setters or through ModelStateWriter, then looks at the model, its signals, the preference
 * store or the requests the server received. Several tests cover values worked out from more than
 * one source, such as the user from account and profile, or the pending decisions from snapshot
 * and live conversation.
 */
#include "AppModelFixture.h"
#include "TolmCore/AssistantConversationState.h"
#include "TolmMac/App/ModelPreferences.h"
#include "TolmMac/App/PreferencesSlice.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "testsupport/App/ModelStateWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>

namespace tolm::testing {
namespace {

using Model = AppModelFixture;

// Id and email are fixed while the name varies, so ada() and ada("Ada Lovelace") are the same user
// by id but different values. The test of a renamed user depends on that.
AuthUser ada(const QString& name = QStringLiteral("Ada")) {
    return AuthUser{QStringLiteral("user-ada"), QStringLiteral("ada@example.com"), name, std::nullopt};
}

// The title follows from the id, so d2 gives "Run d2", and the rest is fixed. Two calls with the
// same id therefore build matching decisions, which the duplicate cases rely on.
TerminalDecision decision(const QString& id) {
    TerminalDecision made;
    made.id = id;
    made.kind = TerminalDecision::Kind::command;
    made.title = QStringLiteral("Run ") + id;
    made.choices = QList<TerminalDecision::Choice>{{QStringLiteral("yes"), QStringLiteral("Yes")}};
    return made;
}

// Ties a decision to the device, provider and session it came from. The expected ids further down
// show how id() joins the four parts with slashes: mac-1, claude, s1 and d2 give
// mac-1/claude/s1/d2.
PendingDecision pending(const QString& device, AssistantProvider provider, const QString& session,
                        const QString& id) {
    return PendingDecision{device, provider, session, decision(id)};
}

TEST_F(Model, ConstructionReadsThePreferencesAndWritesNothingBack) {
    preferences.setValue(ModelPreferences::savedFoldersKey, QJsonArray{QStringLiteral("/work/a")});
    // The two strings are read differently: "yes" counts as a finished onboarding, while "false"
    // leaves automatic updates at the default of true.
    preferences.setValue(ModelPreferences::onboardingCompleteKey, QStringLiteral("yes"));
    preferences.setValue(ModelPreferences::automaticUpdatesKey, QStringLiteral("false"));
    preferences.setValue(ModelPreferences::quibRunsWithoutAskingKey, false);
    // Kept for comparison after construction: the string that could not be used as a flag must
    // still be stored as it was, not replaced by the default the model fell back to.
    const auto before = preferences.value(ModelPreferences::automaticUpdatesKey);

    AppModel& model = build();

    EXPECT_EQ(model.savedFolders(), QStringList{QStringLiteral("/work/a")});
    EXPECT_TRUE(model.onboardingComplete());
    EXPECT_TRUE(model.automaticConnectorUpdates()) << "a string is not a flag, so the default holds";
    EXPECT_FALSE(model.quibRunsWithoutAsking());
    EXPECT_EQ(preferences.value(ModelPreferences::automaticUpdatesKey), before);
    EXPECT_EQ(model.account(), AccountState::loading());
    EXPECT_EQ(model.link(), LinkState());
    EXPECT_EQ(model.page(), AppPage::home);
    EXPECT_TRUE(model.needsOnboarding()) << "nobody is signed in while loading";
    EXPECT_TRUE(stand.receivedRequests().isEmpty()) << "construction starts nothing";
}

TEST_F(Model, PreviewSkipsTheRunPreferenceWriteAndNothingElseDoes) {
    // Just the exact text 1 counts as a preview; "true", an empty value and a missing variable all
    // still write the file. A nullopt leaves the variable out of the map, whereas the empty
    // QString inserts it with an empty value.
    const QList<std::pair<const char*, std::optional<QString>>> rows{
        {"preview", QStringLiteral("1")},
        {"other value", QStringLiteral("true")},
        {"empty", QString()},
        {"absent", std::nullopt},
    };
    preferences.setValue(ModelPreferences::quibRunsWithoutAskingKey, false);
    for (const auto& [name, value] : rows) {
        // Each row starts clean. A file left by one row would let the next row's existence check
        // pass without a write, and a TOLM_PREVIEW left in the map would reach the absent row.
        QFile::remove(quibRunFile());
        variables.clear();
        if (value) {
            variables.insert(QStringLiteral("TOLM_PREVIEW"), *value);
        }
        build();
        // An empty optional never equals a string, so the absent row counts as not previewed
        // without a check of its own.
        const bool previewed = value == QStringLiteral("1");
        EXPECT_EQ(QFile::exists(quibRunFile()), !previewed) << name;
        if (!previewed) {
            QFile file(quibRunFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            // The stored preference is false while a model without one starts with true, so
            // finding false here shows that the file was written from the preference.
            EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("runWithoutAsking"),
                      QJsonValue(false))
                << name;
        }
    }
}

TEST_F(Model, AChangeOfUserStartsProfileChatsAndSetupOverAndTheSameUserRenamedDoesNot) {
    AppModel& model = build();
    // This setup is placed while nobody is signed in. The sign-in below is then a change of owner
    // from none to user-ada, so it clears the setup even though the automatic setup already names
    // the same id.
    SetupProgress running;
    running.running = true;
    model.setSetup(running);
    // Copies of a std::stop_source share one stop state, so a stop requested through the model's
    // copy can be seen on this local object.
    std::stop_source automatic;
    model.setAutomaticSetup(QStringLiteral("user-ada"), automatic);

    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(ada()));
    EXPECT_EQ(model.profile().owner(), QStringLiteral("user-ada"));
    EXPECT_EQ(model.setup(), SetupProgress());
    EXPECT_TRUE(automatic.stop_requested());
    EXPECT_EQ(model.automaticSetupFor(), std::nullopt);

    // Puts state back after the sign-in so that the rename has something to lose. The same id with
    // a new name must leave the setup, the stop source and the draft alone, while user()->name
    // follows the account.
    model.setSetup(running);
    std::stop_source second;
    model.setAutomaticSetup(QStringLiteral("user-ada"), second);
    model.chat().setDraft(QStringLiteral("half a thought"));
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(ada(QStringLiteral("Ada Lovelace"))));
    EXPECT_EQ(model.setup(), running);
    EXPECT_FALSE(second.stop_requested());
    EXPECT_EQ(model.automaticSetupFor(), QStringLiteral("user-ada"));
    EXPECT_EQ(model.chat().draft(), QStringLiteral("half a thought"));
    EXPECT_EQ(model.user()->name, QStringLiteral("Ada Lovelace"));

    // Signing out changes the owner from user-ada to none, so everything that survived the rename
    // is now cleared and the second stop source is stopped.
    testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
    EXPECT_EQ(model.profile().owner(), std::nullopt);
    EXPECT_EQ(model.chat().draft(), QString());
    EXPECT_EQ(model.setup(), SetupProgress());
    EXPECT_TRUE(second.stop_requested());
}

TEST_F(Model, PendingDecisionsAddTheLiveConversationsDecisionsTheSnapshotDoesNotList) {
    // One live conversation, and the ids expected when it is merged with a snapshot that lists d1.
    // The order counts: the snapshot's decision comes first, then the live ones it does not
    // already hold.
    struct Row {
        const char* name;
        std::optional<QString> sessionKey;
        QList<QString> liveIds;
        QList<QString> expected;
    };
    const PendingDecision listed = pending("mac-1", AssistantProvider::claude, "s1", "d1");
    // The session key is split at slashes into device, provider and session. Empty pieces are
    // dropped, so mac-1//claude/s1 reads as mac-1/claude/s1, and everything after the provider
    // belongs to the session, so mac-1/quib/s1/part gives the session s1/part. A key with too few
    // pieces or an unknown provider adds nothing. A decision counts as listed when the whole
    // joined id matches, which is why d1 on mac-2 or from codex is a new one.
    const QList<Row> rows{
        {"no live session", std::nullopt, {"d2"}, {listed.id()}},
        {"two pieces", QStringLiteral("mac-1/claude"), {"d2"}, {listed.id()}},
        {"unknown provider", QStringLiteral("mac-1/gemini/s1"), {"d2"}, {listed.id()}},
        {"new decision", QStringLiteral("mac-1/claude/s1"), {"d2"}, {listed.id(), "mac-1/claude/s1/d2"}},
        {"already listed", QStringLiteral("mac-1/claude/s1"), {"d1"}, {listed.id()}},
        {"same ids on another Mac",
         QStringLiteral("mac-2/claude/s1"),
         {"d1"},
         {listed.id(), "mac-2/claude/s1/d1"}},
        {"same ids of another assistant",
         QStringLiteral("mac-1/codex/s1"),
         {"d1"},
         {listed.id(), "mac-1/codex/s1/d1"}},
        {"session id keeps further slashes",
         QStringLiteral("mac-1/quib/s1/part"),
         {"d3"},
         {listed.id(), "mac-1/quib/s1/part/d3"}},
        {"empty pieces dropped",
         QStringLiteral("mac-1//claude/s1"),
         {"d4"},
         {listed.id(), "mac-1/claude/s1/d4"}},
        {"live duplicates listed once",
         QStringLiteral("mac-1/claude/s1"),
         {"d5", "d5"},
         {listed.id(), "mac-1/claude/s1/d5"}},
    };
    AppModel& model = build();
    MacSnapshot snapshot;
    snapshot.decisions = {listed};
    // The snapshot stays the same for the whole table and each row replaces the socket's state, so
    // a live decision of one row must not linger in the next.
    testing::ModelStateWriter(model).setSnapshot(snapshot);
    for (const Row& row : rows) {
        AssistantConversationState live;
        live.sessionKey = row.sessionKey;
        for (const QString& id : row.liveIds) {
            live.decisions.append(decision(id));
        }
        model.socket().setState(live);
        QStringList ids;
        for (const PendingDecision& found : model.pendingDecisions()) {
            ids.append(found.id());
        }
        EXPECT_EQ(ids, QStringList(row.expected)) << row.name;
    }
}

TEST_F(Model, TheUsersNameIsTheProfilesOnlyWhileTheProfileBelongsToThatUser) {
    AppModel& model = build();
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(ada()));
    // Makes a loader that yields a profile with the given name, always together with the account
    // of ada(). The name is a capture of the inner closure and not part of the coroutine's frame,
    // so that closure has to live until the task has finished.
    const auto load = [](QString name) {
        return [name]() -> QCoro::Task<ProfileStore::LoadResult> {
            co_return ProfileStore::LoadResult{AccountProfile{name, std::nullopt, std::nullopt, std::nullopt},
                                               ada()};
        };
    };
    QSignalSpy users(&model, &AppModel::userChanged);
    // Signing in made user-ada the owner of the profile, so the loaded name Countess replaces the
    // account's Ada and the user is announced once.
    runTask(model.profile().refresh(QStringLiteral("user-ada"), true, load(QStringLiteral("Countess"))));
    EXPECT_EQ(model.user()->name, QStringLiteral("Countess"));
    EXPECT_EQ(users.count(), 1);

    // The owner no longer matches the signed-in account, so the name falls back to Ada. Together
    // the two calls may announce a single change, Countess back to Ada, because the name Other
    // belongs to a user who is not signed in.
    model.profile().reset(QStringLiteral("someone-else"));
    runTask(model.profile().refresh(QStringLiteral("someone-else"), true, load(QStringLiteral("Other"))));
    EXPECT_EQ(model.user()->name, QStringLiteral("Ada"));
    EXPECT_EQ(users.count(), 2);
    EXPECT_EQ(model.user()->id, QStringLiteral("user-ada"));
}

// One row per slice: a first write announces once, the same value again announces nothing.
TEST_F(Model, EverySliceAnnouncesOnlyARealChange) {
    AppModel& model = build();
    // The signal is a pointer to a member without parameters, so one loop can watch them all. The
    // write runs twice and has to store an equal value both times.
    struct Row {
        const char* name;
        void (AppModel::*signal)();
        std::function<void()> write;
    };
    // The values prepared here have to differ from what a newly built model holds, or the first
    // write would change nothing and announce nothing.
    MacSnapshot snapshot;
    snapshot.devices = {MacDevice{}};
    ConnectorLocalState local;
    local.installed = true;
    SetupProgress setup;
    setup.running = true;
    // Starts from the model's own figures so that tasksSent is the one field that differs.
    LocalStats stats = model.stats();
    stats.tasksSent = 3;
    // Made once, outside its row, so that both writes pass the very same notice.
    const Notice notice = Notice::make(Notice::Tone::info, QStringLiteral("Hello."));
    // The writes hold the model and the locals above by reference, so the table must not outlive
    // this test. Flags that start as true, such as automaticConnectorUpdates, openAtLogin and
    // windowVisible, are written as false; the others go from false to true. The account row moves
    // from loading to signed out, which is a change although nobody was signed in.
    const QList<Row> rows{
        {"showingChatSearch", &AppModel::showingChatSearchChanged, [&] { model.setShowingChatSearch(true); }},
        {"launchSplashFinished", &AppModel::launchSplashFinishedChanged,
         [&] { model.setLaunchSplashFinished(true); }},
        {"account", &AppModel::accountChanged,
         [&] { testing::ModelStateWriter(model).setAccount(AccountState::signedOut()); }},
        {"link", &AppModel::linkChanged,
         [&] {
             testing::ModelStateWriter(model).setLink(LinkState::waitingForApproval(QStringLiteral("1")));
         }},
        {"local", &AppModel::localChanged, [&] { testing::ModelStateWriter(model).setLocal(local); }},
        {"snapshot", &AppModel::snapshotChanged,
         [&] { testing::ModelStateWriter(model).setSnapshot(snapshot); }},
        {"snapshotLoaded", &AppModel::snapshotLoadedChanged,
         [&] { testing::ModelStateWriter(model).setSnapshotLoaded(true); }},
        {"snapshotError", &AppModel::snapshotErrorChanged,
         [&] { testing::ModelStateWriter(model).setSnapshotError(QStringLiteral("No.")); }},
        {"installs", &AppModel::installsChanged,
         [&] {
             testing::ModelStateWriter(model).setInstalls(
                 {{AssistantProvider::codex,
                   AssistantInstall{AssistantProvider::codex, QStringLiteral("/usr/bin/codex"), std::nullopt,
                                    std::nullopt}}});
         }},
        {"setup", &AppModel::setupChanged, [&] { model.setSetup(setup); }},
        {"page", &AppModel::pageChanged, [&] { model.setPage(AppPage::awake); }},
        {"openSessionKey", &AppModel::openSessionKeyChanged,
         [&] { model.setOpenSessionKey(QStringLiteral("k")); }},
        {"savedFolders", &AppModel::savedFoldersChanged,
         [&] { testing::ModelStateWriter(model).setSavedFolders({QStringLiteral("/a")}); }},
        {"notice", &AppModel::noticeChanged, [&] { model.setNotice(notice); }},
        {"stats", &AppModel::statsChanged, [&] { model.setStats(stats); }},
        {"update", &AppModel::updateChanged,
         [&] {
             testing::ModelStateWriter(model).setUpdate(
                 AppRelease{QStringLiteral("9.0.0"), QStringLiteral("https://x/"), std::nullopt});
         }},
        {"onboardingComplete", &AppModel::onboardingCompleteChanged,
         [&] { model.setOnboardingComplete(true); }},
        {"automaticConnectorUpdates", &AppModel::automaticConnectorUpdatesChanged,
         [&] { model.setAutomaticConnectorUpdates(false); }},
        {"quibRunsWithoutAsking", &AppModel::quibRunsWithoutAskingChanged,
         [&] { model.setQuibRunsWithoutAsking(false); }},
        {"openAtLogin", &AppModel::openAtLoginChanged, [&] { model.setOpenAtLogin(false); }},
        {"signingIn", &AppModel::signingInChanged,
         [&] { testing::ModelStateWriter(model).setSigningIn(true); }},
        {"signInError", &AppModel::signInErrorChanged,
         [&] { testing::ModelStateWriter(model).setSignInError(QStringLiteral("No.")); }},
        {"emailCodeSent", &AppModel::emailCodeSentChanged,
         [&] { testing::ModelStateWriter(model).setEmailCodeSent(true); }},
        {"windowVisible", &AppModel::windowVisibleChanged, [&] { model.setWindowVisible(false); }},
        {"answeringInbox", &AppModel::answeringInboxChanged,
         [&] { testing::ModelStateWriter(model).setAnsweringInbox({QStringLiteral("d")}); }},
        {"inboxErrors", &AppModel::inboxErrorsChanged,
         [&] {
             testing::ModelStateWriter(model).setInboxErrors({{QStringLiteral("d"), QStringLiteral("No.")}});
         }},
    };
    for (const Row& row : rows) {
        // A new spy for each row leaves out whatever earlier rows announced on the same model.
        QSignalSpy spy(&model, row.signal);
        row.write();
        EXPECT_EQ(spy.count(), 1) << row.name;
        row.write();
        EXPECT_EQ(spy.count(), 1) << row.name;
    }
}

TEST_F(Model, DerivedValuesAnnounceOnlyWhenTheyChange) {
    AppModel& model = build();
    // These four values are worked out from other state, so the spies count changes of the result
    // and not writes to what it is made from. They are attached before the first write so that
    // nothing is missed.
    QSignalSpy decisions(&model, &AppModel::pendingDecisionsChanged);
    QSignalSpy onboarding(&model, &AppModel::needsOnboardingChanged);
    QSignalSpy sessions(&model, &AppModel::thisMacSessionsChanged);
    QSignalSpy users(&model, &AppModel::userChanged);

    MacSnapshot snapshot;
    snapshot.devices = {MacDevice{}};
    testing::ModelStateWriter(model).setSnapshot(snapshot);
    EXPECT_EQ(decisions.count(), 0) << "a device elsewhere changes no decision";

    // The list goes from empty to the single entry mac-1/codex/s/d. The live conversation below
    // has the key mac-1/codex/s and the decision d, which joins to the same id and leaves the
    // merged list as it was.
    snapshot.decisions = {pending("mac-1", AssistantProvider::codex, "s", "d")};
    testing::ModelStateWriter(model).setSnapshot(snapshot);
    EXPECT_EQ(decisions.count(), 1);

    AssistantConversationState live;
    live.sessionKey = QStringLiteral("mac-1/codex/s");
    live.decisions = {decision("d")};
    model.socket().setState(live);
    EXPECT_EQ(decisions.count(), 1) << "the live decision is the listed one";

    // Onboarding is needed before this line because nobody is signed in, and after it because the
    // onboarding is unfinished, so the value stays true. It turns false when both conditions are
    // met, which gives the one announcement below.
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(ada()));
    EXPECT_EQ(users.count(), 1);
    EXPECT_EQ(onboarding.count(), 0) << "onboarding is not complete yet";
    model.setOnboardingComplete(true);
    EXPECT_EQ(onboarding.count(), 1);
    EXPECT_FALSE(model.needsOnboarding());
    // No session was put into either snapshot, so this Mac's list stayed empty throughout.
    EXPECT_EQ(sessions.count(), 0);
}

TEST_F(Model, ARunPreferenceThatCannotBeWrittenKeepsTheSwitchAndWarns) {
    AppModel& model = build();
    // The switch has to start as true, or setting it to false below would be no change and would
    // not show a failed write.
    ASSERT_TRUE(model.quibRunsWithoutAsking());
    // A file where the connector's folder belongs makes the write fail.
    QFile::remove(quibRunFile());
    const QString folder = QFileInfo(quibRunFile()).path();
    QDir(folder).removeRecursively();
    // The folder's path is absolute while home.write() is given a path inside the temporary home,
    // hence the conversion.
    home.write(QDir(home.path()).relativeFilePath(folder), "not a folder");
    QSignalSpy switched(&model, &AppModel::quibRunsWithoutAskingChanged);

    model.setQuibRunsWithoutAsking(false);

    // A failed write refuses the whole change: the switch stays true, no signal is sent and the
    // preference key stays absent. The warning is the one visible effect, so the switch does not
    // claim something the connector's file does not say.
    EXPECT_TRUE(model.quibRunsWithoutAsking());
    EXPECT_EQ(switched.count(), 0);
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    EXPECT_EQ(model.notice()->text, PreferencesSlice::quibPreferenceFailed);
    EXPECT_EQ(preferences.value(ModelPreferences::quibRunsWithoutAskingKey), std::nullopt);

    // Taking the blocking file away lets the same call succeed. The folder itself is not put back
    // here, so the write has to create it.
    QFile::remove(folder);
    model.setQuibRunsWithoutAsking(false);
    EXPECT_FALSE(model.quibRunsWithoutAsking());
    EXPECT_EQ(preferences.value(ModelPreferences::quibRunsWithoutAskingKey), QJsonValue(false));
}

TEST_F(Model, ADamagedOrUnwritableSettingsFileIsToldOnce) {
    TemporaryFolder config;
    // The text breaks off inside the word true, so it does not parse, and the flag it was about to
    // set is lost: onboardingComplete() is expected to be false below.
    const QString file = config.write("tolm/preferences.json", R"({"onboarding.complete":tr)");
    // The store has to be replaced before build(), so that the model starts from this file and not
    // from the fixture's usual preferences.
    preferences = PreferencesStore(file);
    // A pointer rather than a reference, because the test starts the model three times and follows
    // the latest one.
    AppModel* started = &build();
    ASSERT_TRUE(started->notice().has_value());
    EXPECT_EQ(started->notice()->tone, Notice::Tone::warning);
    EXPECT_EQ(started->notice()->text,
              "Tolm could not read its settings and started with the defaults. The damaged file is kept at " +
                  config.filePath("tolm/preferences.damaged.json") + ".");
    EXPECT_FALSE(started->onboardingComplete());
    // Clearing the notice lets the next check tell a new warning from the old one.
    started->setNotice(std::nullopt);
    started->setOnboardingComplete(true);
    EXPECT_EQ(started->notice(), std::nullopt) << "the folder takes the new file";

    // The second start reads what the first one saved at the same path, so it shows that saving
    // after the damage left a file that parses.
    preferences = PreferencesStore(file);
    started = &build();
    EXPECT_EQ(started->notice(), std::nullopt) << "the new file reads well";
    // With a plain file in place of the folder, saving to tolm/preferences.json fails from here on
    // while the model is already running.
    ASSERT_TRUE(QDir(config.filePath("tolm")).removeRecursively());
    config.write("tolm", "a file where the folder belongs");
    started->setOnboardingComplete(false);
    started->setAutomaticConnectorUpdates(false);
    ASSERT_TRUE(started->notice().has_value());
    EXPECT_EQ(started->notice()->text, "Tolm cannot save its settings in " + config.filePath("tolm") +
                                           ". Changes last until Tolm quits.");
    // Cleared once more, so that a warning repeated by the next save would show up.
    started->setNotice(std::nullopt);
    started->saveStats();
    EXPECT_EQ(started->notice(), std::nullopt) << "said once";

    // The warning is given once for each started model, not once for the path. A new model meets
    // the same obstacle and warns again, this time without any setter being called.
    preferences = PreferencesStore(file);
    started = &build();
    ASSERT_TRUE(started->notice().has_value()) << "a start in a folder that refuses the file says so";
    EXPECT_EQ(started->notice()->text, "Tolm cannot save its settings in " + config.filePath("tolm") +
                                           ". Changes last until Tolm quits.");
}

TEST_F(Model, PreferencesAreWrittenOnEverySet) {
    AppModel& model = build();
    testing::ModelStateWriter(model).setSavedFolders({QStringLiteral("/a"), QStringLiteral("/b")});
    model.setOnboardingComplete(true);
    model.setAutomaticConnectorUpdates(false);
    EXPECT_EQ(preferences.value(ModelPreferences::savedFoldersKey),
              QJsonValue(QJsonArray{QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_EQ(preferences.value(ModelPreferences::onboardingCompleteKey), QJsonValue(true));
    EXPECT_EQ(preferences.value(ModelPreferences::automaticUpdatesKey), QJsonValue(false));
    // Reading the store again through ModelPreferences::read() checks that the form in which the
    // folders are written is also the form that is understood at the next start.
    EXPECT_EQ(ModelPreferences::read(preferences).savedFolders, model.savedFolders());
}

TEST_F(Model, ShowingTheProfilePageReloadsTheProfileOnEverySet) {
    AppModel& model = build();
    // The user has to be one the server knows, because the reload asks it for both the profile and
    // the account.
    const AuthUser user = signInAtStandIn();
    stand.macs().account(user.id).profile = QJsonObject{{QStringLiteral("name"), QStringLiteral("Countess")}};
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    // Drops the requests made by signing in, so the counts below start from zero.
    stand.clearReceived();

    model.setPage(AppPage::profile);
    // The reload has finished once the profile's name shows.
    ASSERT_TRUE(waitUntil([&] { return model.user()->name == QStringLiteral("Countess"); }));
    // One visit to the page makes one request for the profile and one for the user, not several.
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/v1/profile")).size(), 1);
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/auth/v1/user")).size(), 1);
    // The page is already the profile page when this spy is attached, so setting it again is no
    // change and announces nothing. It still reloads: the profile requests go from 1 to 2 and the
    // new name arrives.
    QSignalSpy pages(&model, &AppModel::pageChanged);
    stand.macs().account(user.id).profile =
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Lady Lovelace")}};
    model.setPage(AppPage::profile);
    EXPECT_TRUE(waitUntil([&] { return model.user()->name == QStringLiteral("Lady Lovelace"); }));
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/v1/profile")).size(), 2);
    EXPECT_EQ(pages.count(), 0);
}

} // namespace
} // namespace tolm::testing
