/*
 * Reads the lid's state from the ACPI files and the lid action from the login manager's
 * configuration files, without using D-Bus. A subscription is a chain of single-shot timers: each
 * poll compares the state with the last one seen, stores it, arms the next timer and then reports
 * a change. m_poll holds the one pending timer, and resetting it ends the chain.
 */
#include "TolmMac/Awake/ProcLidSource.h"

#include "TolmAwakeShared/ProcLidFiles.h"
#include "TolmCore/CappedFile.h"
#include "TolmCore/TimerFactory.h"

#include <QDir>

namespace tolm {

namespace {

constexpr qint64 smallFileLimit = 64 * 1024;

} // namespace

ProcLidSource::ProcLidSource(TimerFactory& timers, QString lidDirectory, QStringList logindConfigFiles)
    : m_timers(timers)
    , m_directory(std::move(lidDirectory))
    , m_logindFiles(std::move(logindConfigFiles)) {}

ProcLidSource::~ProcLidSource() = default;

QStringList ProcLidSource::defaultLogindConfigFiles() {
    QStringList files{QStringLiteral("/etc/systemd/logind.conf")};
    for (const QString& folder :
         {QStringLiteral("/usr/lib/systemd/logind.conf.d"), QStringLiteral("/run/systemd/logind.conf.d"),
          QStringLiteral("/etc/systemd/logind.conf.d")}) {
        const QDir dir(folder);
        // A folder that does not exist gives an empty list and adds nothing.
        for (const QString& name : dir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
            files.append(dir.filePath(name));
        }
    }
    return files;
}

std::optional<bool> ProcLidSource::lidSwitchSuspends(const QStringList& files) {
    // Carried across all files and overwritten by each assignment found, so list order decides
    // which one counts.
    std::optional<QString> action;
    for (const QString& path : files) {
        const auto bytes = CappedFile::read(path, smallFileLimit);
        // An unreadable file is skipped; the others still count.
        if (!bytes) {
            continue;
        }
        // Starts anew for each file: a section opened in one file does not reach into the next.
        bool inLoginSection = false;
        for (const QByteArray& rawLine : bytes->split('\n')) {
            const QString line = QString::fromUtf8(rawLine).trimmed();
            if (line.startsWith(u'[')) {
                inLoginSection = line == u"[Login]";
                continue;
            }
            if (!inLoginSection || line.startsWith(u'#') || line.startsWith(u';')) {
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            // For "HandleLidSwitch = ignore" the sign is at index 16, the trimmed left part is the
            // key and the action becomes "ignore", so the result is false. A position of -1 (no
            // sign) or 0 (no key) is rejected, and the exact comparison leaves out longer keys
            // such as HandleLidSwitchDocked.
            if (equals > 0 && line.left(equals).trimmed() == u"HandleLidSwitch") {
                action = line.mid(equals + 1).trimmed();
            }
        }
    }
    if (!action) {
        return std::nullopt;
    }
    return *action != u"ignore" && *action != u"lock";
}

std::optional<bool> ProcLidSource::readClosed() const {
    return ProcLidFiles::lidClosed(m_directory);
}

std::optional<bool> ProcLidSource::property(LidProperty property) {
    switch (property) {
    case LidProperty::closed:
        return readClosed();
    case LidProperty::causesSleep:
        // Without a readable lid there is nothing to close, so the configuration is not consulted
        // and the default below does not apply.
        if (!readClosed()) {
            return std::nullopt;
        }
        // The login manager suspends on the lid by default.
        return lidSwitchSuspends(m_logindFiles).value_or(true);
    }
    return std::nullopt;
}

bool ProcLidSource::subscribe(std::function<void()> onMessage) {
    // The state at subscription is the baseline for the first poll. When it cannot be read,
    // neither the callback nor a timer is set.
    m_lastSeen = readClosed();
    if (!m_lastSeen) {
        return false;
    }
    m_onMessage = std::move(onMessage);
    schedulePoll();
    return true;
}

void ProcLidSource::unsubscribe() {
    m_poll.reset();
    m_onMessage = nullptr;
}

void ProcLidSource::schedulePoll() {
    m_poll = m_timers.singleShot(pollMilliseconds, [this] {
        const auto reading = readClosed();
        // Compares optionals, so a lid that becomes unreadable, or readable again, counts as a
        // change too.
        const bool changed = reading != m_lastSeen;
        m_lastSeen = reading;
        schedulePoll();
        if (changed && m_onMessage) {
            m_onMessage();
        }
    });
}

} // namespace tolm
