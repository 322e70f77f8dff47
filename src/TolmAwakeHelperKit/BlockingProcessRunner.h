#pragma once

#include <QString>
#include <QStringList>

namespace tolm {

// Runs a short-lived child program to its end, blocking the caller: an absolute path and an argument list,
// no shell, an environment of PATH alone, standard input and error on the null device, standard output
// kept up to 256 KiB (the rest is read and dropped so that the child never blocks).
class BlockingProcessRunner {
public:
    struct Result {
        int status = 0; // the exit status, or 128 plus the signal that ended the child
        QString output; // UTF-8 with invalid sequences replaced
    };

    static constexpr qsizetype outputCap = 262144;

    // Throws HelperCommandError "<name> did not finish in time." after killing a child that outlives the
    // time-out, and HelperCommandError for a child that cannot be started.
    static Result run(const QString& executable, const QStringList& arguments, double timeoutSeconds);
};

} // namespace tolm
