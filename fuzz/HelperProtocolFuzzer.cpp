/*
 * Exercises the helper's protocol at two levels: the stream is examined as one payload, then cut
 * into slices for the frame reader, whose extracted payloads are examined in the same way.
 * Examining means trying the bytes as three record types, validating any hold request, and reading
 * them as pmset output. Coding and request errors are accepted outcomes.
 */
#include "FuzzInput.h"
#include "TolmAwakeShared/AwakeCodingError.h"
#include "TolmAwakeShared/AwakeHold.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/AwakePolicy.h"
#include "TolmAwakeShared/AwakeRequestError.h"
#include "TolmAwakeShared/HelperFrame.h"
#include "TolmAwakeShared/HelperMessage.h"
#include "TolmAwakeShared/PmsetOutput.h"

using namespace tolm;

namespace {

// A record that decodes must come back unchanged from its own encoding.
template <typename Record> void roundTrip(const QByteArray& payload) {
    try {
        const Record record = AwakeJSON::decode<Record>(payload);
        // Records are compared instead of bytes, because the input may differ from encode's output
        // in spacing or member order.
        fuzzing::require(AwakeJSON::decode<Record>(AwakeJSON::encode(record)) == record,
                         "encode then decode");
    } catch (const AwakeCodingError&) {
    }
}

void examine(const QByteArray& payload) {
    roundTrip<HelperRequest>(payload);
    roundTrip<AwakeHold>(payload);
    roundTrip<AwakeHoldRequest>(payload);
    try {
        const auto request = AwakeJSON::decode<AwakeHoldRequest>(payload);
        // The time is a constant, not the clock, so an input gives the same result on every run.
        const auto valid = AwakePolicy::validate(request, 1'800'000'000.0);
        fuzzing::require(!valid.reason.isEmpty(), "a validated hold has a reason");
    } catch (const AwakeCodingError&) {
    } catch (const AwakeRequestError&) {
    }
    (void)PmsetOutput::sleepDisabled(QString::fromUtf8(payload));
}

} // namespace

// The first byte picks the slice size the rest of the stream arrives in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const qsizetype slice = 1 + data[0];
    const QByteArray stream = fuzzing::bytes(data + 1, size - 1);
    // Examining the unframed bytes first lets an input reach the record decoders without forming a
    // frame.
    examine(stream);
    HelperFrameReader reader;
    for (qsizetype offset = 0; offset < stream.size() && !reader.failed(); offset += slice) {
        reader.append(stream.mid(offset, slice));
        // A slice may complete several frames or none, so take all that are ready before the next
        // append.
        while (const auto payload = reader.next()) {
            fuzzing::require(!payload->isEmpty() && payload->size() <= HelperFrame::maximumPayload,
                             "frame payload within its bounds");
            examine(*payload);
        }
    }
    return 0;
}
