#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tolm::devservice {
class DevService;
}

// Whole runs of the shipped program and of the bare window, with the start probe preloaded: a throwaway
// home for the program, the display and session bus of the caller, and for a signed-in run the stand-in
// service in this process with a session stored in the caller's keyring.
class ShippedProgram {
public:
    // The figures one run's probe wrote, by name ("first_frame_ms", "page_ms", "resident_kb", …).
    using Figures = std::map<std::string, double>;

    struct Idle {
        double processorTicks = 0;
        double childProcessorTicks = 0;
        int childProcesses = 0;
        double wakeUps = 0;
        double paints = 0;
        std::string paintsByClass;
    };

    ShippedProgram();
    ~ShippedProgram();

    // Why runs cannot be made here (no display, no probe), or nothing.
    std::optional<QString> unusable() const { return m_unusable; }
    // Serves the stand-in and stores a signed-in session with onboarding finished; false when it cannot.
    bool signIn();
    // Forgets the stored session: the next run starts signed out.
    void signOut();

    Figures bare();
    // The shipped program with its launch animation skipped, until the page of one of the classes painted.
    Figures shipped(const QString& pageClasses);
    // The shipped program left alone for `seconds` once its page painted.
    Idle idle(const QString& pageClasses, int seconds);

private:
    QProcessEnvironment environment(const QString& output) const;
    Figures run(const QString& program, QProcessEnvironment environment, const QString& output);

    std::optional<QString> m_unusable;
    QTemporaryDir m_scratch;
    QString m_home;
    std::unique_ptr<tolm::devservice::DevService> m_service;
    int m_run = 0;
};
