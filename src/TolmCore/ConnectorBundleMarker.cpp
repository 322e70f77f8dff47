/*
 * Reads the bundle marker from JSON bytes. The bytes must parse as an object first, and the strict
 * reader then takes the version from it.
 */
#include "TolmCore/ConnectorBundleMarker.h"

#include "TolmCore/StrictJSONReader.h"

namespace tolm {

std::optional<ConnectorBundleMarker> ConnectorBundleMarker::fromJSON(const QByteArray& bytes) {
    const auto object = StrictJSONReader::parseObject(bytes);
    if (!object) {
        return std::nullopt;
    }
    StrictJSONReader reader(*object);
    ConnectorBundleMarker marker;
    marker.version = reader.requiredText(QLatin1StringView("version"));
    // The reader reports a bad field through ok, so this check must come before the marker is
    // returned.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return marker;
}

} // namespace tolm
