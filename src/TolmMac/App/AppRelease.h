#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm {

// The application release the update feed offers.
struct AppRelease {
    QString version;
    // Where the release can be fetched.
    QString url;
    std::optional<QString> notes;

    // The feed's JSON object: "version" and "url" strings, "notes" a string, null or absent; other keys are
    // ignored. Nothing for anything else.
    static std::optional<AppRelease> decode(const QByteArray& body);

    friend bool operator==(const AppRelease&, const AppRelease&) = default;
};

} // namespace tolm
