/*
 * Takes a conversation key apart into device, provider and session, and gives nothing when any of
 * the three cannot be read.
 */
#include "TolmMac/App/LiveSessionKey.h"

#include <QStringList>

namespace tolm {

std::optional<LiveSessionKey> LiveSessionKey::parse(const std::optional<QString>& key) {
    if (!key) {
        return std::nullopt;
    }
    QStringList pieces;
    QString rest = *key;
    while (pieces.size() < 2) {
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0) {
            break;
        }
        // A slash at the front marks an empty piece, which is skipped: "a//b/c/d" still gives "a",
        // "b" and "c/d".
        if (slash > 0) {
            pieces.append(rest.left(slash));
        }
        rest = rest.mid(slash + 1);
    }
    if (!rest.isEmpty()) {
        pieces.append(rest);
    }
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    const std::optional<AssistantProvider> provider = AssistantProviders::fromRawValue(pieces[1]);
    if (!provider) {
        return std::nullopt;
    }
    return LiveSessionKey{pieces[0], *provider, pieces[2]};
}

} // namespace tolm
