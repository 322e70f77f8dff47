#pragma once

#include "TolmCore/MacSnapshot.h"

#include <QByteArray>

// Reads the service's Mac snapshot tolerantly: unreadable items are skipped, lists are capped, and only a
// document without its device or session list fails.
namespace tolm::MacSnapshotDecoder {

inline constexpr qsizetype maximumDevices = 100;
inline constexpr qsizetype maximumSessions = 500;
inline constexpr qsizetype maximumDecisions = 64;

// Throws SnapshotDecodingError.
MacSnapshot decode(const QByteArray& body);

} // namespace tolm::MacSnapshotDecoder
