#pragma once

#include "TolmCore/MacDevice.h"
#include "TolmMac/App/AppRelease.h"
#include "TolmMac/App/Notice.h"
#include "TolmMac/Auth/AuthUser.h"

#include <QObject>

#include <optional>

namespace tolm {

// What the settings page reads and changes of the application; each change is announced by changed().
class SettingsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<AuthUser> user() const = 0;
    virtual bool production() const = 0;
    virtual std::optional<MacDevice> thisDevice() const = 0;
    virtual bool quibRunsWithoutAsking() const = 0;
    // Keeps the former value and raises a notice when the connector's preference cannot be written.
    virtual void setQuibRunsWithoutAsking(bool value) = 0;
    virtual void setThisMacEnabled(bool enabled) = 0;
    virtual QString version() const = 0;
    virtual std::optional<AppRelease> update() const = 0;
    virtual void signOut() = 0;
    virtual void showNotice(Notice::Tone tone, const QString& text) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace tolm
