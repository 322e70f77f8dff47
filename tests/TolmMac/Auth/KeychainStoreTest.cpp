#include "TolmMac/Auth/KeychainStore.h"

#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/Auth/MemorySessionStore.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

namespace {

using tolm::testing::runTask;

const char* childVariable = "TOLM_KEYCHAIN_CONTRACT_CHILD";
const QString service = QStringLiteral("com.ardenfel.tolm.mac.session.test");

// The behaviour every session store keeps: one blob per service and account, replaced in place.
void checkContract(tolm::SessionStoring& production, tolm::SessionStoring& development) {
    runTask(production.remove());
    runTask(development.remove());
    EXPECT_EQ(runTask(production.read()), std::nullopt);
    runTask(production.write("first"));
    runTask(production.write("second"));
    EXPECT_EQ(runTask(production.read()), QByteArray("second"));
    EXPECT_EQ(runTask(development.read()), std::nullopt);
    runTask(development.write("other"));
    EXPECT_EQ(runTask(production.read()), QByteArray("second"));
    runTask(production.remove());
    EXPECT_EQ(runTask(production.read()), std::nullopt);
    EXPECT_EQ(runTask(development.read()), QByteArray("other"));
    EXPECT_NO_THROW(runTask(production.remove()));
    runTask(development.remove());
}

TEST(SessionStoreContract, MemoryStore) {
    tolm::MemorySessionStore production;
    tolm::MemorySessionStore development;
    checkContract(production, development);
    production.setBlob(QByteArray("kept"));
    production.refuseWrites(-25308);
    try {
        runTask(production.write("lost"));
        FAIL() << "the write went through";
    } catch (const tolm::UserFacingError& error) {
        EXPECT_EQ(error.message(), "Tolm could not save your sign-in to the keychain (-25308).");
    }
    EXPECT_EQ(runTask(production.read()), QByteArray("kept"));
}

// A job the secret service has not answered in time may still be called back (an unlock prompt can take
// minutes), so the store must not delete it under the service.
TEST(KeychainJobs, AJobThatOutlivesItsWaitDeletesItselfWhenItEnds) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(false);
    QPointer<QKeychain::Job> alive(job);
    EXPECT_FALSE(runTask(tolm::KeychainStore::awaitJob(job, 5)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    job->emitFinished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

const char* busLessVariable = "TOLM_KEYCHAIN_WITHOUT_BUS_CHILD";

// With no secret service to ask, reading the session is a failure with its sentence, not "no session": the
// user is told why no one is signed in.
TEST(KeychainStoreWithoutASecretService, AReadFailsWithItsSentence) {
    if (qEnvironmentVariableIsSet(busLessVariable)) {
        tolm::KeychainStore store(service, QStringLiteral("production"));
        try {
            runTask(store.read());
            FAIL() << "the read went through";
        } catch (const tolm::UserFacingError& error) {
            EXPECT_TRUE(error.message().startsWith("Tolm could not read your sign-in from the keychain ("))
                << error.message().toStdString();
        }
        return;
    }
    tolm::testing::TemporaryFolder home;
    QProcessEnvironment environment;
    environment.insert(busLessVariable, "1");
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("LANG", "C.UTF-8");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KeychainStoreWithoutASecretService.AReadFailsWithItsSentence"});
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Waits until the keyring daemon has opened its control socket; the secret service itself is then started
// on demand by the session bus and joins the unlocked daemon.
bool keyringReady() {
    const QString control = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/keyring/control";
    return tolm::testing::waitUntil([&] { return QFile::exists(control); }, 10'000);
}

// Runs against gnome-keyring in a private session bus and home folder: the parent starts this test again
// under dbus-run-session, and the child starts the keyring daemon with an unlocked login keyring.
TEST(SessionStoreContract, KeychainStoreAgainstTheSecretService) {
    if (qEnvironmentVariableIsSet(childVariable)) {
        QProcess daemon;
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral("/usr/bin/gnome-keyring-daemon"),
                     {"--foreground", "--unlock", "--components=secrets"});
        if (!daemon.waitForStarted(5000)) {
            GTEST_SKIP() << "the keyring daemon did not start";
        }
        daemon.write("contract-test");
        daemon.waitForBytesWritten(5000);
        daemon.closeWriteChannel();
        if (!keyringReady()) {
            daemon.kill();
            daemon.waitForFinished(2000);
            GTEST_SKIP() << "the keyring daemon did not come up";
        }
        tolm::KeychainStore production(service, QStringLiteral("production"));
        tolm::KeychainStore development(service, QStringLiteral("development"));
        checkContract(production, development);
        // Nothing of the session may land in a plain file.
        QDirIterator files(QDir::homePath() + "/.config", QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("second")) << file.fileName().toStdString();
        }
        daemon.terminate();
        daemon.waitForFinished(5000);
        return;
    }
    for (const char* tool :
         {"/usr/bin/dbus-run-session", "/usr/bin/gnome-keyring-daemon", "/usr/bin/dbus-send"}) {
        if (!QFile::exists(QString::fromLatin1(tool))) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    tolm::testing::TemporaryFolder home;
    QDir(home.path()).mkpath("run");
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment;
    environment.insert(childVariable, "1");
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("LANG", "C.UTF-8");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/usr/bin/dbus-run-session"),
                {"--", QCoreApplication::applicationFilePath(),
                 "--gtest_filter=SessionStoreContract.KeychainStoreAgainstTheSecretService"});
    ASSERT_TRUE(child.waitForFinished(90'000));
    const QByteArray output = child.readAll();
    if (output.contains("[  SKIPPED ]") && !output.contains("[  FAILED  ]")) {
        GTEST_SKIP() << output.toStdString();
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
