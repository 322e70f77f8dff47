/*
 * Hands the same bytes to five parsers in turn and discards the results; no handler surrounds the
 * calls, so malformed input has to come back as a return value, not as an exception.
 */
#include "FuzzInput.h"
#include "TolmCore/BackendErrorBody.h"
#include "TolmCore/ConnectorBundleMarker.h"
#include "TolmCore/ConnectorConfigFile.h"
#include "TolmCore/ConnectorSetupPayload.h"
#include "TolmCore/ConnectorStatusFile.h"

using namespace tolm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzing::bytes(data, size);
    (void)ConnectorConfigFile::fromJSON(bytes);
    (void)ConnectorStatusFile::fromJSON(bytes);
    (void)ConnectorBundleMarker::fromJSON(bytes);
    (void)ConnectorSetupPayload::fromJsonBytes(bytes);
    (void)BackendErrorBody::decode(bytes);
    return 0;
}
