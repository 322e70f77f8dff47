#pragma once

#include "testsupport/ManualClock.h"
#include "testsupport/UI/Shell/FakeShellModel.h"

#include <gtest/gtest.h>

namespace tolm {

inline AuthUser testUser(const QString& id = QStringLiteral("user-1"),
                         std::optional<QString> email = QStringLiteral("ada@example.com")) {
    return AuthUser{id, std::move(email), QStringLiteral("Ada Lovelace"), std::nullopt};
}

// A fake model in the shell state, placeholder pages and virtual time.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() { model.showShell(testUser()); }

    FakeShellModel model;
    PlaceholderShellPages pages;
    testing::ManualClock clock;
};

} // namespace tolm
