/*
 * Picks one sentence for a failed reply by trying the status, then the code, then the body's
 * message, and returning at the first match. `BackendClient::message` follows the same steps with
 * the same table, so a wording changed in one place differs from the other until both are changed.
 */
#include "TolmMac/Backend/BackendErrorMessages.h"

#include "TolmCore/Text.h"

#include <utility>

namespace tolm::BackendErrorMessages {

QString message(int status, const std::optional<BackendErrorBody>& body) {
    // A missing code becomes a null string, which equals neither deletion code, so such a 403 gets
    // the general sentence.
    const QString code = body && body->code ? *body->code : QString();
    if (status == 429) {
        return QStringLiteral("Too many requests. Wait a moment, then try again.");
    }
    if (status == 403) {
        if (code == u"account_deletion_in_progress" || code == u"deletion_in_progress") {
            return QStringLiteral("Account deletion is in progress.");
        }
        return QStringLiteral("This Tolm account cannot use Mac connections.");
    }
    if (status == 401) {
        return QStringLiteral("Your Tolm sign-in expired. Sign in again.");
    }
    static const std::pair<const char16_t*, const char16_t*> known[] = {
        {u"terminal_busy", u"Stop the current task before switching sessions."},
        {u"terminal_offline", u"This Mac is offline right now."},
        {u"terminal_project_unknown",
         u"Start one session in this folder first, then Tolm can open more there."},
        {u"mac_update_required", u"Update the Tolm connector on this Mac to continue."},
        {u"relay_capacity", u"Mac connections are busy. Try again shortly."},
        {u"approval_missing", u"This Mac is no longer waiting for approval."},
    };
    // An unknown code does not end the search; the body's message is tried next.
    if (body && body->code) {
        for (const auto& [knownCode, sentence] : known) {
            if (code == QStringView(knownCode)) {
                return QString::fromUtf16(sentence);
            }
        }
    }
    if (body && body->message) {
        const qsizetype length = Text::graphemeCount(*body->message);
        // Limits are inclusive and in graphemes: 1 and 299 pass, 0 and 300 do not.
        if (length >= 1 && length <= 299) {
            return *body->message;
        }
    }
    return QStringLiteral("Tolm could not complete that request. Try again.");
}

} // namespace tolm::BackendErrorMessages
