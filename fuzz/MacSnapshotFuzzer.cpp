/*
 * Decodes the input as a snapshot and checks its devices, sessions and decisions against the
 * decoder's caps, then decodes the same bytes as a bare decision list with its own cap. A snapshot
 * error ends only the first half.
 */
#include "FuzzInput.h"
#include "TolmCore/DecisionDecoder.h"
#include "TolmCore/MacSnapshotDecoder.h"
#include "TolmCore/SnapshotDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tolm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzzing::bytes(data, size);
    try {
        const MacSnapshot snapshot = MacSnapshotDecoder::decode(body);
        fuzzing::require(snapshot.devices.size() <= MacSnapshotDecoder::maximumDevices, "device cap");
        fuzzing::require(snapshot.sessions.size() <= MacSnapshotDecoder::maximumSessions, "session cap");
        fuzzing::require(snapshot.decisions.size() <= MacSnapshotDecoder::maximumDecisions, "decision cap");
    } catch (const SnapshotDecodingError&) {
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // This call is outside the try block, so bad elements must not surface as exceptions. Bytes
    // that are not JSON arrive as an empty object.
    const auto decisions = DecisionDecoder::decodeList(document.isArray() ? QJsonValue(document.array())
                                                                          : QJsonValue(document.object()));
    fuzzing::require(decisions.size() <= DecisionDecoder::maximumListElements, "decision list cap");
    return 0;
}
