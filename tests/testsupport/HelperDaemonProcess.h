#pragma once

#include "testsupport/TemporaryFolder.h"

#include <QProcess>

namespace tolm::testing {

// The real helper daemon as its own process, over fake system folders: a fake sleep tool (sleep on, "0",
// in "tool/state"), mains power, an open lid and a private state folder. Only this test process and this
// user may hold; the daemon ignores the lid switch itself.
class HelperDaemonProcess {
public:
    HelperDaemonProcess(const QString& daemonProgram, const QString& fakeSleepTool);
    ~HelperDaemonProcess();

    // Starts the daemon and waits until it listens; false (with the log) when it did not come up.
    bool start();
    QString socketPath() const { return m_folder.filePath("awake.sock"); }
    // What the fake sleep tool last set: "1" while sleep is off.
    QByteArray sleepSetting() const { return m_folder.read("tool/state").trimmed(); }
    const QByteArray& log() const { return m_log; }
    TemporaryFolder& folder() { return m_folder; }

private:
    TemporaryFolder m_folder;
    QString m_program;
    QString m_tool;
    QProcess m_daemon;
    QByteArray m_log;
};

} // namespace tolm::testing
