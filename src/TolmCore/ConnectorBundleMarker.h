#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm {

// ".tolm-bundle.json" in the installed connector bundle.
struct ConnectorBundleMarker {
    QString version;

    static std::optional<ConnectorBundleMarker> fromJSON(const QByteArray& bytes);
    friend bool operator==(const ConnectorBundleMarker&, const ConnectorBundleMarker&) = default;
};

} // namespace tolm
