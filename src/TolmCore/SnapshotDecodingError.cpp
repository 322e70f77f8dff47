/*
 * Hands Error one fixed message, so throwing it needs no details.
 */
#include "TolmCore/SnapshotDecodingError.h"

namespace tolm {

SnapshotDecodingError::SnapshotDecodingError()
    : Error(QStringLiteral("Tolm sent a session list this app could not read.")) {}

} // namespace tolm
