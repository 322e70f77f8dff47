/*
 * Answers the lid question by handing the stored directory to ProcLidFiles at each call.
 */
#include "TolmAwakeHelperKit/ProcLidState.h"

#include "TolmAwakeShared/ProcLidFiles.h"

namespace tolm {

ProcLidState::ProcLidState(QString directory)
    : m_directory(std::move(directory)) {}

std::optional<bool> ProcLidState::lidClosed() {
    return ProcLidFiles::lidClosed(m_directory);
}

} // namespace tolm
