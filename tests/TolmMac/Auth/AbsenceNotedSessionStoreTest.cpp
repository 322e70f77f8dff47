#include "TolmMac/Auth/AbsenceNotedSessionStore.h"

#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/Auth/MemorySessionStore.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using tolm::testing::runTask;

class AbsenceNotedSessionStoreTest : public ::testing::Test {
protected:
    // A store as a later start of the program makes it: the same keychain, the same note.
    tolm::AbsenceNotedSessionStore start() { return tolm::AbsenceNotedSessionStore(keychain, note); }

    tolm::testing::TemporaryFolder folder;
    const QString note = folder.filePath(QStringLiteral("config/no-stored-session-development"));
    tolm::MemorySessionStore keychain;
};

TEST_F(AbsenceNotedSessionStoreTest, AKeychainFoundEmptyIsNotAskedAgainByLaterStarts) {
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    EXPECT_EQ(keychain.reads(), 1);
    EXPECT_TRUE(QFileInfo::exists(note));
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    EXPECT_EQ(keychain.reads(), 1);
}

TEST_F(AbsenceNotedSessionStoreTest, ASessionSignedInAfterTheNoteIsReadByTheNextStart) {
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    runTask(start().write("session"));
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_EQ(keychain.blob(), QByteArray("session"));
    EXPECT_EQ(runTask(start().read()), QByteArray("session"));
    EXPECT_EQ(runTask(start().read()), QByteArray("session"));
    EXPECT_EQ(keychain.reads(), 3);
}

// Only a read that answered "none" is noted: a stored session, a keychain that could not be asked and a
// removal that may not have gone through all leave the next start to ask the keychain.
TEST_F(AbsenceNotedSessionStoreTest, NothingButAnEmptyAnswerIsNoted) {
    keychain.setBlob(QByteArray("session"));
    EXPECT_EQ(runTask(start().read()), QByteArray("session"));
    EXPECT_FALSE(QFileInfo::exists(note));

    keychain.refuseReads(-1);
    EXPECT_THROW(runTask(start().read()), tolm::UserFacingError);
    EXPECT_FALSE(QFileInfo::exists(note));
    keychain.refuseReads(std::nullopt);

    runTask(start().remove());
    EXPECT_EQ(keychain.removals(), 1);
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    EXPECT_EQ(keychain.reads(), 3);
}

TEST_F(AbsenceNotedSessionStoreTest, AWriteTheKeychainRefusesLeavesNoNoteBehind) {
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    keychain.refuseWrites(-25308);
    EXPECT_THROW(runTask(start().write("session")), tolm::UserFacingError);
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_EQ(runTask(start().read()), std::nullopt);
    EXPECT_EQ(keychain.reads(), 2);
}

TEST_F(AbsenceNotedSessionStoreTest, EachAccountHasANoteOfItsOwn) {
    EXPECT_NE(tolm::AbsenceNotedSessionStore::defaultNoteFile(QStringLiteral("production")),
              tolm::AbsenceNotedSessionStore::defaultNoteFile(QStringLiteral("development")));
}

} // namespace
