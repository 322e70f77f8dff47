#pragma once

#include "TolmMac/Support/ProcessResult.h"
#include "TolmMac/Support/RunningProcess.h"

#include <QMap>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tolm {

// Runs one outside program: an absolute path, an argument list and an explicit environment, never a
// shell string. Output is read on a background thread; the awaiting coroutine resumes on its own thread,
// which must run a Qt event loop.
class ProcessRunner {
public:
    using Seconds = RunningProcess::Seconds;

    struct Options {
        // The child's whole environment; nothing of the application's own is passed on.
        QMap<QString, QString> environment;
        std::optional<QString> directory;
        // After this long the child is stopped and the result marked `timedOut`.
        Seconds timeout{60};
        // False: the child reads end of file at once. True: the input stays open until the caller closes
        // it or the run finishes.
        bool keepInputOpen = false;
        // Each complete standard-output line, in order, without its line feed and one carriage return, and
        // the last unterminated line at the end. Called on the calling thread, all of them before the run
        // gives its result.
        std::function<void(const QString& line)> onLine;
        // Called once on the calling thread right after a successful start.
        std::function<void(const std::shared_ptr<RunningProcess>& process)> started;
        // How long a stopped child has between SIGTERM and SIGKILL.
        Seconds killAfter{5};
        // How long to wait after the child's exit for its output pipes to close.
        Seconds pipeGrace{2};
        // A request to stop stops the child like a time-out, without marking `timedOut`; the run still
        // returns the result. When it is already requested, no child is started and the run throws
        // `Cancelled`.
        std::stop_token cancellation;
    };

    static constexpr qsizetype outputLimit = 2 * 1024 * 1024;
    static constexpr qint64 lineLimit = 512 * 1024;

    // Gives the result once the child has exited and its output has ended or the pipe grace has passed.
    // Throws `UserFacingError` ("<program name> could not start.") when the program cannot be started.
    static QCoro::Task<ProcessResult> run(QString executable, QStringList arguments, Options options);

    // A write to a child that has closed its input must fail with an error, not end the application.
    // Called by every run; safe to call more than once.
    static void ignoreBrokenPipes();
};

} // namespace tolm
