/*
 * Checks how ConnectorService fetches a signed release description, downloads the setup script it
 * names, and runs that script as a child process. The fixture starts a local HTTP server whose two
 * routes answer from m_envelope and m_script. serve() fills both from the same bytes, so digest
 * and signature match until a test alters one of them. The bash scripts write what they saw under
 * the temporary home folder, and the tests read it back once install() has ended. Order matters:
 * call serve() first, then adjust payloads, answers or system values, then create the service.
 * Parameterized suites cover scripts without a result, provider failures, refused downloads and
 * release checks.
 */
#include "TolmCore/Base64.h"
#include "TolmCore/ConnectorManifestError.h"
#include "TolmCore/Error.h"
#include "TolmCore/FileDigest.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/Connector/ConnectorReleaseChannel.h"
#include "TolmMac/Connector/ConnectorService.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/Support/UserFacingError.h"
#include "devservice/HttpServer.h"
#include "testsupport/Connector/FakePairingCodeProvider.h"
#include "testsupport/Platform/FakeSystemInfo.h"
#include "testsupport/RunTask.h"
#include "testsupport/SigningKeyPair.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>
#include <mutex>
#include <stop_token>

namespace {

using namespace std::chrono_literals;
using tolm::AppEnvironment;
using tolm::AssistantInstalls;
using tolm::ConnectorPaths;
using tolm::ConnectorRelease;
using tolm::ConnectorReleaseChannel;
using tolm::ConnectorService;
using tolm::ConnectorSetupEvent;
using tolm::ConnectorSetupPayload;
using tolm::ConnectorSetupResult;
using tolm::ConnectorSetupStage;
using tolm::UserFacingError;
using tolm::devservice::HttpServer;
using tolm::devservice::ServerReply;
using tolm::devservice::ServerRequest;
using tolm::testing::runTask;
using Provider = tolm::testing::FakePairingCodeProvider;
using tolm::testing::pairingCode;
using tolm::testing::testKeys;

const QString releaseOrigin = QStringLiteral("https://releases.example.test");
const QString serviceOrigin = QStringLiteral("https://api.example.test");
const QString scriptPath = QStringLiteral("/connect/tolm-setup.sh");

QString digestOf(const QByteArray& bytes) {
    return tolm::FileDigest::hexString(tolm::FileDigest::sha256Of(bytes));
}

// The bootstrap digest is computed from the given bytes, so a script that is changed later no
// longer matches the payload. The addresses use the release origin, although the download itself
// goes to the local server through the loopback channel.
QJsonObject payloadFor(const QByteArray& script) {
    return QJsonObject{
        {"purpose", "tolm-connector-setup"},
        {"schemaVersion", 1},
        {"version", "1.4.2"},
        {"platform", "darwin"},
        {"architecture", "arm64"},
        {"minimumMacOS", "14.0"},
        {"backend", serviceOrigin},
        {"archive", QJsonObject{{"url", releaseOrigin + "/connect/connector-1.4.2.tar.gz"},
                                {"bytes", 123456},
                                {"sha256", QString(64, u'b')}}},
        {"bootstrap", QJsonObject{{"url", releaseOrigin + scriptPath}, {"sha256", digestOf(script)}}},
    };
}

// The signature covers the compact JSON bytes, and the same bytes are Base64-encoded as the
// payload. Serializing twice with different formatting would break the match. The outer object is
// not signed, so it can be reformatted or padded freely.
QByteArray envelopeFor(const QJsonObject& payload) {
    const QByteArray bytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return QJsonDocument(QJsonObject{{"schemaVersion", 1},
                                     {"keyId", ConnectorRelease::productionKeyId},
                                     {"payload", tolm::Base64::encode(bytes)},
                                     {"signature", tolm::Base64::encode(testKeys().sign(bytes))}})
        .toJson(QJsonDocument::Compact);
}

// A fake setup script: a bash prologue that records how it was run under "$HOME/records", then the
// scenario's own lines.
QByteArray fakeScript(const QByteArray& body) {
    // The raw string opens directly with the shebang, because the kernel only honours it in the
    // first bytes of a file. printf repeats its format for each argument, so "a b" and "c" become
    // "[a b][c]". The environment is read from /proc with its NUL separators turned into newlines.
    return QByteArray(R"SH(#!/bin/bash
records="$HOME/records"
mkdir -p "$records"
touch "$records/ran"
printf '[%s]' "$0" "$@" > "$records/arguments"
pwd > "$records/folder"
tr '\0' '\n' < /proc/$$/environ > "$records/environment"
)SH") + body;
}

// Printing this progress line is what makes the service ask the provider for a pairing code.
// Scripts without it leave m_provider.calls at 0.
const QByteArray pairingLine = "echo '{\"type\":\"progress\",\"stage\":\"pairing_code\"}'\n";

// Collects what the service hands to `onEvent`, and on which thread.
class Events {
public:
    // The returned handler keeps a pointer to this object, so the Events must outlive the install
    // that uses it.
    ConnectorService::EventHandler callback() {
        return [this](const ConnectorSetupEvent& event) {
            const std::lock_guard lock(m_lock);
            m_events.append(event);
            m_threads.insert(QThread::currentThread());
            // Runs after the event is recorded and while m_lock is still held. The mutex is not
            // recursive, so an m_onEach that calls taken() or threads() would deadlock.
            if (m_onEach) {
                m_onEach(event);
            }
        };
    }
    QList<ConnectorSetupEvent> taken() {
        const std::lock_guard lock(m_lock);
        return m_events;
    }
    QSet<QThread*> threads() {
        const std::lock_guard lock(m_lock);
        return m_threads;
    }
    // Optional hook for acting in the middle of a run, such as requesting a stop. Set it before
    // install() starts, since the handler reads it on each event.
    std::function<void(const ConnectorSetupEvent&)> m_onEach;

private:
    std::mutex m_lock;
    QList<ConnectorSetupEvent> m_events;
    QSet<QThread*> m_threads;
};

// Leaves the other fields at their defaults, so comparing with this value also checks that the
// service filled in nothing else.
ConnectorSetupResult okResult(const char* version) {
    ConnectorSetupResult result;
    result.ok = true;
    result.version = QString(version);
    return result;
}

// Shared fixture. GoogleTest builds a new one for each test, so folders, server, recorded requests
// and events never carry over from one test to the next.
class ConnectorSetupRun : public ::testing::Test {
protected:
    ConnectorSetupRun()
        : m_transport(tolm::SystemClock::shared()) {
        EXPECT_TRUE(m_server.listen());
        // The base address ends in a slash, while the first test expects the script to receive
        // --backend without it.
        m_environment.apiBaseURL = QUrl(serviceOrigin + "/");
        // The handler reads m_envelope and m_releaseAnswer when a request arrives, not when the
        // route is set up, so tests can change them after construction.
        m_server.route("GET", "/connect/setup.json", [this](const ServerRequest& request, ServerReply reply) {
            m_requests.append(request);
            if (m_releaseAnswer) {
                m_releaseAnswer(reply);
            } else {
                reply.send(200, m_envelope, "application/json");
            }
        });
        m_server.route("GET", scriptPath, [this](const ServerRequest& request, ServerReply reply) {
            // Recorded before any answer is chosen, so a redirected, failed or dropped request
            // still counts as one that was made.
            m_requests.append(request);
            if (m_scriptAnswer) {
                m_scriptAnswer(reply);
            } else {
                reply.send(200, m_script, "text/x-shellscript");
            }
        });
    }

    // Pins the public half of the key pair that envelopeFor() signs with. With another key the
    // envelopes would be refused.
    ConnectorRelease release() const {
        return ConnectorRelease::forPublicKey(testKeys().publicKey, releaseOrigin, serviceOrigin);
    }

    // Tests change m_environment and m_system before calling this, so the service starts out with
    // the values they want.
    std::unique_ptr<ConnectorService> service(ConnectorService::Timing timing = quick()) {
        ConnectorService::Settings settings;
        settings.channel = ConnectorReleaseChannel::loopback(release(), m_server.origin());
        // USER should reach the script and SECRET should not. The first test looks for both in the
        // recorded environment.
        settings.applicationEnvironment = {{"USER", "ada"}, {"SECRET", "not for the script"}};
        // A folder of the test's own, so that anything a run leaves behind shows up in
        // leftInTemporaryFolder().
        settings.temporaryFolder = m_temporary.path();
        settings.timing = timing;
        return std::make_unique<ConnectorService>(m_environment, ConnectorPaths(m_home.path()), m_transport,
                                                  m_system, settings);
    }

    // The setup limit is generous enough for scripts that finish by themselves, while the other
    // two waits are short so that tests which stop a script stay quick. Tests about time limits
    // replace only `setup`.
    static ConnectorService::Timing quick() {
        ConnectorService::Timing timing;
        timing.setup = 10s;
        timing.killAfter = 200ms;
        timing.pipeGrace = 300ms;
        return timing;
    }

    // A release whose script is the given one, as latestRelease() would give it.
    void serve(const QByteArray& script) {
        m_script = script;
        m_envelope = envelopeFor(payloadFor(script));
    }
    // Built from the current m_script at each call. To get a payload that disagrees with the
    // served script, take it before changing m_script, as RefusedScript does. The result of
    // fromJson() is dereferenced unchecked, so payloadFor() must stay valid.
    ConnectorSetupPayload payload() const { return *ConnectorSetupPayload::fromJson(payloadFor(m_script)); }

    // Blocks until the run ends, then returns its result or lets its exception through. The `true`
    // selects automatic updates, which the script sees as "--update-policy automatic".
    ConnectorSetupResult install(ConnectorService& connector, const ConnectorSetupPayload& release,
                                 std::stop_token cancellation = {}) {
        return runTask(connector.install(release, AssistantInstalls(), true, m_provider.callback(),
                                         m_events.callback(), cancellation));
    }

    // Turns the outcome into text so that tables can compare messages. Only tolm::Error is caught;
    // another exception type escapes and fails the test. The fallback text equals none of the
    // expected messages, so an unexpected success fails too.
    QString failureOfInstall(ConnectorService& connector, const ConnectorSetupPayload& release) {
        try {
            install(connector, release);
        } catch (const tolm::Error& error) {
            return error.message();
        }
        return "(no failure)";
    }

    // Finds data only if the service ran the script with HOME set to m_home, because the prologue
    // writes to "$HOME/records".
    QByteArray record(const QString& name) const { return m_home.read("records/" + name); }
    bool scriptRan() const { return QFileInfo::exists(m_home.filePath("records/ran")); }
    // Hidden entries are requested explicitly, since QDir leaves them out by default and a
    // leftover dot file would go unnoticed.
    QStringList leftInTemporaryFolder() const {
        return QDir(m_temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    tolm::testing::TemporaryFolder m_home;
    tolm::testing::TemporaryFolder m_temporary;
    HttpServer m_server;
    tolm::HttpTransport m_transport;
    tolm::FakeSystemInfo m_system;
    AppEnvironment m_environment;
    QByteArray m_script;
    QByteArray m_envelope;
    // When set, this replaces the normal 200 reply of the script route; m_releaseAnswer does the
    // same for the release file.
    std::function<void(ServerReply&)> m_scriptAnswer;
    std::function<void(ServerReply&)> m_releaseAnswer;
    QList<ServerRequest> m_requests;
    Events m_events;
    Provider m_provider;
};

// Goes through the full path: fetch the release, download the script, run it, hand over the code,
// return the result. The script's `cat` reads until end of file, so a service that kept the input
// open would hang it until the time limit.
TEST_F(ConnectorSetupRun, RunsTheVerifiedScriptAndDeliversTheCodeOnlyOnItsInput) {
    serve(fakeScript(R"SH(
echo '{"type":"progress","stage":"download"}'
echo 'not a protocol line'
echo '{"type":"progress","stage":"pairing_code"}'
echo '{"type":"progress","stage":"pairing_code"}'
cat > "$records/input"
echo '{"type":"approval_required","approvalCode":"042","ownerEmail":"owner@example.test"}'
echo '{"type":"result","ok":true,"version":"1.4.2"}'
)SH"));
    const auto connector = service();

    const ConnectorSetupPayload release = runTask(connector->latestRelease());
    const ConnectorSetupResult result = install(*connector, release);

    EXPECT_EQ(result, okResult("1.4.2"));
    // Six lines are printed but five events are expected: the line that is not JSON is skipped
    // without ending the run. Both pairing_code lines are reported, yet the provider is asked only
    // once.
    EXPECT_EQ(m_events.taken(), (QList<ConnectorSetupEvent>{
                                    ConnectorSetupEvent::progress(ConnectorSetupStage::download),
                                    ConnectorSetupEvent::progress(ConnectorSetupStage::pairingCode),
                                    ConnectorSetupEvent::progress(ConnectorSetupStage::pairingCode),
                                    ConnectorSetupEvent::approvalRequired("042", "owner@example.test"),
                                    ConnectorSetupEvent::result(okResult("1.4.2")),
                                }));
    EXPECT_EQ(m_events.threads(), QSet<QThread*>{QThread::currentThread()});
    EXPECT_EQ(m_provider.calls, 1);
    // The input was closed after the code: the script's `cat` ended.
    EXPECT_EQ(record("input"), pairingCode.toUtf8() + "\n");

    const QString folder = QString::fromUtf8(record("folder")).trimmed();
    // absolutePath() gives the parent of the script's working folder. The temporary root may lie
    // behind a symbolic link, so its canonical form is compared with what `pwd` printed.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(m_temporary.path()).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("tolm-setup-"));
    // The first bracket is $0, the script's own path, which shows that it was run from the private
    // folder.
    EXPECT_EQ(QString::fromUtf8(record("arguments")),
              "[" + folder +
                  "/tolm-setup.sh][--backend][https://api.example.test][--update-policy][automatic]");
    const QByteArray environment = record("environment");
    // The newlines on both sides make this match a whole entry, so a longer name ending in USER
    // would not pass. It also means USER must not be the first entry.
    EXPECT_TRUE(environment.contains("\nUSER=ada\n"));
    EXPECT_FALSE(environment.contains("SECRET"));
    // The code may travel only through standard input, since arguments and environment can be read
    // from outside the process.
    EXPECT_FALSE(environment.contains(pairingCode.toUtf8()));
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());

    // One request for the release file and one for the script. ASSERT stops here on another count,
    // so the loop cannot pass on an empty list.
    ASSERT_EQ(m_requests.size(), 2);
    for (const ServerRequest& request : m_requests) {
        EXPECT_EQ(request.header("User-Agent"), "tolm-mac/" + tolm::Bundle::shortVersion().toUtf8());
    }
}

// Both result lines arrive as events, but the second one, 2.0.0 with ok false, is returned. A
// failed result is a return value here and not an exception, even though the script exits with 1.
TEST_F(ConnectorSetupRun, TheLastResultWinsWhateverTheExitStatus) {
    serve(fakeScript(R"SH(
echo '{"type":"result","ok":true,"version":"1.0.0"}'
echo '{"type":"result","ok":false,"version":"2.0.0","error":{"code":"pair_failed","message":"No link."}}'
exit 1
)SH"));
    const auto connector = service();
    const ConnectorSetupResult result = install(*connector, payload());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.version, QString("2.0.0"));
    EXPECT_EQ(m_events.taken().size(), 2);
    EXPECT_EQ(m_provider.calls, 0);
}

TEST_F(ConnectorSetupRun, ManualUpdatesAndTheDevelopmentBackendReachTheCommandLine) {
    serve(fakeScript("echo '{\"type\":\"result\",\"ok\":true}'\n"));
    m_environment.connectorBackendOverride = QString("http://127.0.0.1:8787");
    const auto connector = service();
    // Calls the service directly because the install() helper fixes the update choice to
    // automatic.
    runTask(connector->install(payload(), AssistantInstalls(), false, m_provider.callback(),
                               m_events.callback()));
    // Only the end is compared, as the recorded text begins with a script path that differs from
    // run to run.
    EXPECT_TRUE(record("arguments").endsWith("[--backend][http://127.0.0.1:8787][--update-policy][manual]"));
}

struct WithoutResultRow {
    const char* name;
    const char* body;
    bool shortTimeOut;
    const char* failure;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages instead of its raw bytes.
    friend void PrintTo(const WithoutResultRow& row, std::ostream* out) { *out << row.name; }
};

class SetupWithoutResult : public ConnectorSetupRun,
                           public ::testing::WithParamInterface<WithoutResultRow> {};

// None of the bodies prints a result line, so the service has to build a message from standard
// error or from the time limit.
TEST_P(SetupWithoutResult, ExplainsItselfFromTheLastErrorLine) {
    const WithoutResultRow& row = GetParam();
    serve(fakeScript(row.body));
    ConnectorService::Timing timing = quick();
    if (row.shortTimeOut) {
        timing.setup = 300ms;
    }
    const auto connector = service(timing);
    EXPECT_EQ(failureOfInstall(*connector, payload()), row.failure);
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
}

// The last line on standard error decides the message. "checksum failed" followed by "giving up"
// therefore gives the general text. "Silent" shows that exit status 0 without a result is still a
// failure, and "TimedOut" that the time limit outranks a recognized line.
INSTANTIATE_TEST_SUITE_P(
    ConnectorSetupRun, SetupWithoutResult,
    ::testing::Values(
        WithoutResultRow{"AppleSilicon",
                         "echo 'checking' >&2\necho 'This connector needs Apple silicon' >&2\n\nexit 3\n",
                         false, "The Tolm connector needs a Mac with Apple silicon."},
        WithoutResultRow{"OldSystem", "echo 'Requires macOS 14 or newer' >&2\nexit 3\n", false,
                         "The Tolm connector needs macOS 14 or later."},
        WithoutResultRow{"SizeMismatch", "echo 'archive size did not match' >&2\nexit 3\n", false,
                         "The download did not match its signed checksum. Nothing was installed."},
        WithoutResultRow{"ChecksumOnAnEarlierLine",
                         "echo 'checksum failed' >&2\necho 'giving up' >&2\nexit 3\n", false,
                         "Setup did not finish. Try again."},
        WithoutResultRow{"Silent", "exit 0\n", false, "Setup did not finish. Try again."},
        WithoutResultRow{"TimedOut", "echo 'needs Apple silicon' >&2\nsleep 5\n", true,
                         "Setup took too long. Check your connection and try again."}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProviderFailureRow {
    const char* name;
    const char* body;
    std::optional<QString> version;
    friend void PrintTo(const ProviderFailureRow& row, std::ostream* out) { *out << row.name; }
};

class ProviderFailure : public ConnectorSetupRun, public ::testing::WithParamInterface<ProviderFailureRow> {};

// With SIGTERM ignored, the endless loop can only be ended by SIGKILL, which a process cannot
// trap. The row's body runs before the pairing line, so a result printed there is already known
// when the provider fails.
TEST_P(ProviderFailure, StopsAScriptThatIgnoresTheTerminateRequest) {
    const ProviderFailureRow& row = GetParam();
    // The script ignores SIGTERM and would wait far longer than the test's time-out.
    serve(fakeScript(QByteArray("trap '' TERM\n") + row.body + pairingLine +
                     "cat > /dev/null\nwhile true; do sleep 0.1; done\n"));
    m_provider.failure = "Linking was cancelled on the phone.";
    ConnectorService::Timing timing = quick();
    // Must stay above the 6000 ms bound checked below; otherwise a run that merely hit its time
    // limit would look like a prompt stop.
    timing.setup = 8s;
    const auto connector = service(timing);

    QElapsedTimer elapsed;
    elapsed.start();
    // A result printed before the failure wins and is returned, here version 0.9.0. Without one,
    // the provider's own message reaches the caller.
    if (row.version) {
        EXPECT_EQ(install(*connector, payload()).version, row.version);
    } else {
        EXPECT_EQ(failureOfInstall(*connector, payload()), "Linking was cancelled on the phone.");
    }
    // Left running, the script would last until the run's time-out.
    EXPECT_LT(elapsed.elapsed(), 6000);
    EXPECT_EQ(m_provider.calls, 1);
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ConnectorSetupRun, ProviderFailure,
                         ::testing::Values(ProviderFailureRow{"NoResult", "", std::nullopt},
                                           ProviderFailureRow{"ResultAlreadyPrinted",
                                                              "echo '{\"type\":\"result\",\"ok\":false,"
                                                              "\"version\":\"0.9.0\"}'\n",
                                                              QString("0.9.0")}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedScriptRow {
    const char* name;
    // Receives the payload passed to install(), the bytes the server sends, and the optional
    // answer for the script route. Changing one of them alone creates the disagreement under test.
    std::function<void(ConnectorSetupPayload&, QByteArray& served, std::function<void(ServerReply&)>&)>
        change;
    const char* failure;
    // Whether the service asked the server for the script.
    bool requested;
    friend void PrintTo(const RefusedScriptRow& row, std::ostream* out) { *out << row.name; }
};

class RefusedScript : public ConnectorSetupRun, public ::testing::WithParamInterface<RefusedScriptRow> {};

TEST_P(RefusedScript, NeverRunsAndLeavesNothingBehind) {
    const RefusedScriptRow& row = GetParam();
    serve(fakeScript("echo '{\"type\":\"result\",\"ok\":true}'\n"));
    // Taken before the row's change, so its digest still describes the original script when the
    // row alters the served bytes.
    ConnectorSetupPayload release = payload();
    row.change(release, m_script, m_scriptAnswer);
    const auto connector = service();

    EXPECT_EQ(failureOfInstall(*connector, release), row.failure);
    EXPECT_FALSE(scriptRan());
    // A dropped connection may be tried once more by the network layer.
    EXPECT_EQ(!m_requests.isEmpty(), row.requested);
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
    EXPECT_EQ(m_provider.calls, 0);
}

// Rows with a wrong address expect no request at all, so the address is checked before anything is
// downloaded. The other rows reach the server and fail on the reply, its size or its digest.
INSTANTIATE_TEST_SUITE_P(
    ConnectorSetupRun, RefusedScript,
    ::testing::Values(
        RefusedScriptRow{"DigestDiffersByOneCharacter",
                         [](ConnectorSetupPayload& release, QByteArray&, auto&) {
                             QString& digest = release.bootstrap.sha256;
                             // Swaps one character for another valid hex digit, so the digest
                             // keeps its form and only the comparison can fail. An 'a' becomes
                             // 'b', and any other character becomes 'a'.
                             digest[10] = digest[10] == u'a' ? u'b' : u'a';
                         },
                         "The connector download did not match its signed checksum. Nothing was installed.",
                         true},
        RefusedScriptRow{
            "ServedScriptChanged",
            [](ConnectorSetupPayload&, QByteArray& served, auto&) { served += "touch /tmp/x\n"; },
            "The connector download did not match its signed checksum. Nothing was installed.", true},
        RefusedScriptRow{"OtherHost",
                         [](ConnectorSetupPayload& release, QByteArray&, auto&) {
                             release.bootstrap.url = "https://elsewhere.example.test/connect/tolm-setup.sh";
                         },
                         "The connector release points to an unexpected address. Nothing was installed.",
                         false},
        RefusedScriptRow{"PlainHttp",
                         [](ConnectorSetupPayload& release, QByteArray&, auto&) {
                             // Host and path are the expected ones; only the scheme differs.
                             release.bootstrap.url = "http://releases.example.test/connect/tolm-setup.sh";
                         },
                         "The connector release points to an unexpected address. Nothing was installed.",
                         false},
        RefusedScriptRow{"Unparsable",
                         [](ConnectorSetupPayload& release, QByteArray&, auto&) {
                             // "x" is not a valid port number, so the address cannot be parsed as
                             // a URL.
                             release.bootstrap.url = "https://releases.example.test:x/connect/tolm-setup.sh";
                         },
                         "The connector release points to an unexpected address. Nothing was installed.",
                         false},
        RefusedScriptRow{"Redirected",
                         [](ConnectorSetupPayload&, QByteArray&, auto& answer) {
                             // A redirect is reported like an unavailable download, even though it
                             // stays on the same server.
                             answer = [](ServerReply& reply) { reply.redirect(302, "/connect/other.sh"); };
                         },
                         "The Tolm connector download is unavailable right now. Try again later.", true},
        RefusedScriptRow{"NotFound",
                         [](ConnectorSetupPayload&, QByteArray&, auto& answer) {
                             answer = [](ServerReply& reply) { reply.send(404, "missing", "text/plain"); };
                         },
                         "The Tolm connector download is unavailable right now. Try again later.", true},
        RefusedScriptRow{"OneByteOverTheLimit",
                         [](ConnectorSetupPayload& release, QByteArray& served, auto&) {
                             served = QByteArray(ConnectorService::setupScriptLimit + 1, '#');
                             // The digest is updated to fit the oversized script, which leaves the
                             // size as the only reason to refuse it.
                             release.bootstrap.sha256 = digestOf(served);
                         },
                         "The Tolm connector download was larger than expected.", true},
        RefusedScriptRow{"ConnectionDropped",
                         [](ConnectorSetupPayload&, QByteArray&, auto& answer) {
                             answer = [](ServerReply& reply) { reply.drop(); };
                         },
                         "Could not download the Tolm connector. Check your connection and try again.",
                         true}),
    [](const auto& info) { return std::string(info.param.name); });

// Together with the OneByteOverTheLimit row this pins the limit as inclusive.
TEST_F(ConnectorSetupRun, AScriptOfExactlyTheLimitIsAccepted) {
    QByteArray script = fakeScript("echo '{\"type\":\"result\",\"ok\":true}'\nexit 0\n");
    // Pads with '#' after `exit 0`, so bash never gets to the filler. This must happen before
    // serve(), which computes the digest from the full script.
    script += QByteArray(ConnectorService::setupScriptLimit - script.size(), '#');
    serve(script);
    const auto connector = service();
    EXPECT_TRUE(install(*connector, payload()).ok);
}

// The stop is requested before install() begins, so not even the download may be attempted.
TEST_F(ConnectorSetupRun, ACancelledInstallStartsNothing) {
    serve(fakeScript("echo '{\"type\":\"result\",\"ok\":true}'\n"));
    const auto connector = service();
    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_THROW(install(*connector, payload(), cancel.get_token()), tolm::Cancelled);
    EXPECT_TRUE(m_requests.isEmpty());
    EXPECT_FALSE(scriptRan());
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
}

TEST_F(ConnectorSetupRun, CancellingARunningScriptEndsAsACancellation) {
    serve(fakeScript("echo '{\"type\":\"progress\",\"stage\":\"install\"}'\nsleep 5\necho 'failed' >&2\n"));
    const auto connector = service();
    std::stop_source cancel;
    // Cancels from inside the event handler, at the first progress line. By then the script is
    // certainly running and has most of its five-second sleep ahead, so the expected exception
    // comes from the cancellation and not from the script's end.
    m_events.m_onEach = [&cancel](const ConnectorSetupEvent&) { cancel.request_stop(); };
    EXPECT_THROW(install(*connector, payload(), cancel.get_token()), tolm::Cancelled);
    EXPECT_TRUE(scriptRan());
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
}

struct ReleaseRow {
    const char* name;
    // Takes the base fixture because LatestRelease is declared further down and itself depends on
    // this row type. The lambdas cast back, which is valid as the test passes its own
    // LatestRelease object.
    std::function<void(ConnectorSetupRun&)> change;
    QString failure;
    friend void PrintTo(const ReleaseRow& row, std::ostream* out) { *out << row.name; }
};

// The setters are public because the table's lambdas lie outside the class and cannot reach the
// fixture's protected members.
class LatestRelease : public ConnectorSetupRun, public ::testing::WithParamInterface<ReleaseRow> {
public:
    // JSON allows trailing whitespace, so the spaces change the size of the file but neither its
    // meaning nor the signed payload. `size` must not be below the current length.
    void padEnvelopeTo(qint64 size) { m_envelope += QByteArray(size - m_envelope.size(), ' '); }
    void setEnvelope(QByteArray envelope) { m_envelope = std::move(envelope); }
    void setIntel() { m_system.arm64 = false; }
    void setSystem(int major, int minor) { m_system.version = {major, minor, 0}; }
};

TEST_P(LatestRelease, IsVerifiedAndCheckedAgainstThisMac) {
    const ReleaseRow& row = GetParam();
    serve(fakeScript(""));
    row.change(*this);
    const auto connector = service();
    QString failure = "(no failure)";
    try {
        // The expected payload is rebuilt from m_script, so this shows that the signed content
        // arrives unchanged. When latestRelease() throws, the comparison is skipped and the
        // message is checked instead.
        EXPECT_EQ(runTask(connector->latestRelease()), payload());
    } catch (const tolm::Error& error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, row.failure);
}

// The IntelMac and OlderSystem rows serve a correctly signed release and fail only on the machine:
// the payload asks for arm64 and macOS 14.0, while the rows report another processor or version
// 13.6.
INSTANTIATE_TEST_SUITE_P(
    ConnectorSetupRun, LatestRelease,
    ::testing::Values(
        ReleaseRow{"Verified", [](ConnectorSetupRun&) {}, "(no failure)"},
        ReleaseRow{"ExactlyTheLimit",
                   [](ConnectorSetupRun& run) {
                       static_cast<LatestRelease&>(run).padEnvelopeTo(ConnectorService::releaseFileLimit);
                   },
                   "(no failure)"},
        ReleaseRow{"OneByteOverTheLimit",
                   [](ConnectorSetupRun& run) {
                       static_cast<LatestRelease&>(run).padEnvelopeTo(ConnectorService::releaseFileLimit + 1);
                   },
                   "The Tolm connector download was larger than expected."},
        ReleaseRow{"IntelMac", [](ConnectorSetupRun& run) { static_cast<LatestRelease&>(run).setIntel(); },
                   "The Tolm connector needs a Mac with Apple silicon and macOS 14.0 or later."},
        ReleaseRow{"OlderSystem",
                   [](ConnectorSetupRun& run) { static_cast<LatestRelease&>(run).setSystem(13, 6); },
                   "The Tolm connector needs a Mac with Apple silicon and macOS 14.0 or later."},
        ReleaseRow{"BadSignature",
                   [](ConnectorSetupRun& run) {
                       QJsonObject envelope = QJsonDocument::fromJson(envelopeFor(payloadFor("x"))).object();
                       // Only the signature is replaced. The payload stays well formed, so the
                       // refusal comes from verification and not from parsing.
                       envelope.insert("signature", tolm::Base64::encode(QByteArray(64, '\1')));
                       static_cast<LatestRelease&>(run).setEnvelope(QJsonDocument(envelope).toJson());
                   },
                   tolm::ConnectorManifestError::invalidSignature().message()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectorSetupRun, ARedirectedReleaseFileIsNotFollowed) {
    serve(fakeScript(""));
    bool followed = false;
    // The target really exists and would answer 200, so a client that followed the redirect would
    // set the flag.
    m_server.route("GET", "/connect/moved.json", [&followed](const ServerRequest&, ServerReply reply) {
        followed = true;
        reply.send(200, "{}", "application/json");
    });
    m_releaseAnswer = [](ServerReply& reply) { reply.redirect(301, "/connect/moved.json"); };
    const auto connector = service();
    try {
        runTask(connector->latestRelease());
        // Reached only if latestRelease() returns. Without it the test would pass silently when
        // nothing is thrown.
        ADD_FAILURE() << "the redirect was accepted";
    } catch (const UserFacingError& error) {
        EXPECT_EQ(error.message(), "The Tolm connector download is unavailable right now. Try again later.");
    }
    EXPECT_FALSE(followed);
}

TEST(ConnectorSetupMessages, MachineArchitectureFollowsTheProcessor) {
    tolm::FakeSystemInfo system;
    EXPECT_EQ(ConnectorService::machineArchitecture(system), "arm64");
    system.arm64 = false;
    EXPECT_EQ(ConnectorService::machineArchitecture(system), "x86_64");
}

TEST(ConnectorReleaseChannelTest, OnlyLoopbackOriginsMakeALoopbackChannel) {
    const ConnectorRelease release =
        ConnectorRelease::forPublicKey(testKeys().publicKey, releaseOrigin, serviceOrigin);
    // Each origin breaks the rule in its own way: https on a loopback address, a host name, and a
    // private network address that is not loopback.
    for (const char* origin : {"https://127.0.0.1:8443", "http://example.test:8080", "http://10.0.0.2:80"}) {
        EXPECT_THROW(ConnectorReleaseChannel::loopback(release, QUrl(origin)), std::invalid_argument)
            << origin;
    }
    const auto local = ConnectorReleaseChannel::loopback(release, QUrl("http://127.0.0.1:8123"));
    EXPECT_EQ(local.manifestURL(), QUrl("http://127.0.0.1:8123/connect/setup.json"));
    // The channel swaps the release origin for the local one and keeps the path, so signed
    // payloads can go on naming the release origin.
    EXPECT_EQ(local.downloadAddress(releaseOrigin + "/connect/tolm-setup.sh"),
              QUrl("http://127.0.0.1:8123/connect/tolm-setup.sh"));
    // An address that already names the local server is refused, because the input must start from
    // the release origin even on a loopback channel.
    EXPECT_EQ(local.downloadAddress("http://127.0.0.1:8123/connect/tolm-setup.sh"), std::nullopt);

    // The production channel returns release addresses unchanged and has no mapping for loopback
    // ones.
    const auto production = ConnectorReleaseChannel::forRelease(release);
    EXPECT_EQ(production.manifestURL(), QUrl(releaseOrigin + "/connect/setup.json"));
    EXPECT_EQ(production.downloadAddress(releaseOrigin + "/connect/tolm-setup.sh"),
              QUrl(releaseOrigin + "/connect/tolm-setup.sh"));
    EXPECT_EQ(production.downloadAddress("http://127.0.0.1:8123/connect/tolm-setup.sh"), std::nullopt);
}

} // namespace
