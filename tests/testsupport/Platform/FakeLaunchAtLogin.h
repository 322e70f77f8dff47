/*
 * Keeps the login setting in a plain flag and can be told to refuse changes.
 */
#pragma once

#include "Platform/LaunchAtLogin.h"
#include "TolmCore/Error.h"

#include <QList>

namespace tolm::testing {

class FakeLaunchAtLogin final : public LaunchAtLogin {
public:
    bool enabled = false;
    bool fails = false;
    QList<bool> calls;

    bool isEnabled() const override { return enabled; }
    void set(bool value) override {
        // Recorded before the failure check, so a refused attempt is listed too.
        calls.append(value);
        if (fails) {
            throw Error(QStringLiteral("Login items could not be changed."));
        }
        enabled = value;
    }
};

} // namespace tolm::testing
