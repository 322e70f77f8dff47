/*
 * Builds a folder tree that stands in for the system and runs the daemon against it. The
 * constructor only prepares files, start() passes their paths as options and waits for the daemon
 * to report itself ready, and the destructor ends the process.
 */
#include "testsupport/HelperDaemonProcess.h"

#include "testsupport/RunTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace tolm::testing {

HelperDaemonProcess::HelperDaemonProcess(const QString& daemonProgram, const QString& fakeSleepTool)
    : m_program(daemonProgram) {
    m_tool = m_folder.filePath("tool/sleep-tool");
    // The folder must exist first, because QFile::copy does not create missing parents.
    QDir().mkpath(m_folder.filePath("tool"));
    QFile::copy(fakeSleepTool, m_tool);
    QFile::setPermissions(m_tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_folder.write("tool/state", "0\n");
    m_folder.write("power/AC/type", "Mains\n");
    m_folder.write("power/AC/online", "1\n");
    m_folder.write("lid/LID0/state", "state:      open\n");
    m_folder.write("boot_id", "e2e-boot\n");
    QDir().mkpath(m_folder.filePath("thermal"));
    QDir().mkpath(m_folder.filePath("state"));
    QFile::setPermissions(m_folder.filePath("state"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

HelperDaemonProcess::~HelperDaemonProcess() {
    if (m_daemon.state() != QProcess::NotRunning) {
        // Asks the daemon to quit and allows it 20 seconds to clean up. If it is still running
        // after that, the QProcess destructor kills it, before m_folder is removed, since members
        // are destroyed in reverse order.
        m_daemon.terminate();
        m_daemon.waitForFinished(20'000);
    }
}

bool HelperDaemonProcess::start() {
    m_daemon.setProgram(m_program);
    m_daemon.setArguments({"--socket",           socketPath(),
                           "--state-dir",        m_folder.filePath("state"),
                           "--sleep-tool",       m_tool,
                           "--allow-client",     QCoreApplication::applicationFilePath(),
                           "--allow-uid",        QString::number(::geteuid()),
                           "--lid-action",       "ignore",
                           "--power-supply-dir", m_folder.filePath("power"),
                           "--thermal-dir",      m_folder.filePath("thermal"),
                           "--lid-dir",          m_folder.filePath("lid"),
                           "--boot-id-file",     m_folder.filePath("boot_id")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(10'000)) {
        return false;
    }
    return waitUntil([&] {
        // Output is appended before searching because the word can arrive in pieces: " rea" in one
        // read and "dy" in the next still match in the joined log.
        m_log += m_daemon.readAllStandardError();
        return m_log.contains(" ready");
    });
}

} // namespace tolm::testing
