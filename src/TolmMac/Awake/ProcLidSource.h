#pragma once

#include "TolmAwakeShared/ProcLidFiles.h"
#include "TolmMac/Awake/LidSource.h"

#include <QStringList>

#include <memory>

namespace tolm {

class Timer;
class TimerFactory;

// The lid from the ACPI button tree ("state:      closed" in a "state" file per lid), and whether closing
// it suspends from the login manager's HandleLidSwitch setting. The kernel gives no change events for the
// tree, so a subscription checks the file once a second and reports when the reading changes.
class ProcLidSource final : public LidSource {
public:
    ProcLidSource(TimerFactory& timers, QString lidDirectory = ProcLidFiles::defaultDirectory,
                  QStringList logindConfigFiles = defaultLogindConfigFiles());
    ~ProcLidSource() override;

    std::optional<bool> property(LidProperty property) override;
    bool subscribe(std::function<void()> onMessage) override;
    void unsubscribe() override;

    static constexpr qint64 pollMilliseconds = 1000;

    // logind.conf and its drop-ins, the later ones overriding the earlier.
    static QStringList defaultLogindConfigFiles();
    // True unless the last HandleLidSwitch setting in the files is "ignore" or "lock"; nothing without any.
    static std::optional<bool> lidSwitchSuspends(const QStringList& files);

private:
    std::optional<bool> readClosed() const;
    void schedulePoll();

    TimerFactory& m_timers;
    QString m_directory;
    QStringList m_logindFiles;
    std::function<void()> m_onMessage;
    std::optional<bool> m_lastSeen;
    std::unique_ptr<Timer> m_poll;
};

} // namespace tolm
