/*
 * Changes and reads the sleep setting by running the tool once per call and judging it by its exit
 * status. The two calls that act share runExpectingSuccess and throw on failure, while the read
 * turns its failures into an absent value.
 */
#include "TolmAwakeHelperKit/PmsetSleepControl.h"

#include "TolmAwakeHelperKit/BlockingProcessRunner.h"
#include "TolmAwakeHelperKit/HelperCommandError.h"
#include "TolmAwakeShared/PmsetOutput.h"

namespace tolm {

PmsetSleepControl::PmsetSleepControl(QString toolPath, double timeoutSeconds)
    : m_toolPath(std::move(toolPath))
    , m_timeout(timeoutSeconds) {}

void PmsetSleepControl::runExpectingSuccess(const QStringList& arguments) {
    const auto result = BlockingProcessRunner::run(m_toolPath, arguments, m_timeout);
    if (result.status != 0) {
        throw HelperCommandError(QStringLiteral("pmset exited with status %1.").arg(result.status));
    }
}

void PmsetSleepControl::setSleepDisabled(bool disabled) {
    // pmset's "-a" applies the value on battery and on the charger alike, so a change of power
    // source does not undo it.
    runExpectingSuccess({QStringLiteral("-a"), QStringLiteral("disablesleep"),
                         disabled ? QStringLiteral("1") : QStringLiteral("0")});
}

std::optional<bool> PmsetSleepControl::readSleepDisabled() {
    // The runner can throw, for instance when the tool does not start; that is caught here because
    // the interface promises a read that never throws.
    try {
        const auto result = BlockingProcessRunner::run(m_toolPath, {QStringLiteral("-g")}, m_timeout);
        if (result.status != 0) {
            return std::nullopt;
        }
        return PmsetOutput::sleepDisabled(result.output);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PmsetSleepControl::sleepNow() {
    runExpectingSuccess({QStringLiteral("sleepnow")});
}

} // namespace tolm
