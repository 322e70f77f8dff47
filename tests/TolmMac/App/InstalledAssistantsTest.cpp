/*
 * Checks that another look for assistant tools finds one added to a temporary home, and that the
 * signal is sent only when the result differs.
 */
#include "TolmMac/App/InstalledAssistants.h"

#include "testsupport/Platform/FakeApplicationLocator.h"
#include "testsupport/TemporaryFolder.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantProvider;

TEST(InstalledAssistants, LookingAgainFindsANewToolAndAnnouncesOnlyAChange) {
    const tolm::testing::TemporaryFolder home;
    const tolm::FakeApplicationLocator applications;
    tolm::InstalledAssistants assistants(home.path(), applications);
    QSignalSpy changes(&assistants, &tolm::InstalledAssistants::installsChanged);

    assistants.detect();
    ASSERT_EQ(assistants.installs().size(), 3);
    EXPECT_EQ(assistants.installs().value(AssistantProvider::codex).executable, std::nullopt);
    // The first look counts as a change even though codex has an entry without an executable.
    EXPECT_EQ(changes.size(), 1);
    assistants.detect();
    EXPECT_EQ(changes.size(), 1) << "nothing new on disk";

    const QString codex = home.write(".local/bin/codex", "#!/bin/sh\n");
    // The execute bit is set before the third look, which raises the signal count from 1 to 2.
    QFile::setPermissions(codex, QFile::ReadOwner | QFile::ExeOwner);
    assistants.detect();
    EXPECT_EQ(assistants.installs().value(AssistantProvider::codex).executable, codex);
    EXPECT_EQ(changes.size(), 2);
}

} // namespace
