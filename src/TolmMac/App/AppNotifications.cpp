/*
 * Builds the notifications the application shows for a pending decision, a finished session, a
 * lost connection and the end of lid-closed mode. The builders keep no state: each composes its
 * text from its arguments and passes it through make(), which limits the body. User info carries
 * the page's raw value where a page applies.
 */
#include "TolmMac/App/AppNotifications.h"

#include "TolmAwakeShared/AwakeEndReason.h"
#include "TolmCore/ProjectCatalog.h"
#include "TolmCore/Text.h"
#include "TolmMac/App/AppPage.h"

#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>

namespace tolm::AppNotifications {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

QVariantMap pageInfo(AppPage page) {
    return QVariantMap{{QStringLiteral("page"), AppPages::rawValue(page)}};
}

// Cuts only the body, counting whole graphemes so that an emoji or accented letter at the limit is
// not split; the title passes as it is.
UserNotification make(QString identifier, QString title, const QString& body, QVariantMap userInfo) {
    return UserNotification{std::move(identifier), std::move(title), Text::graphemePrefix(body, bodyLimit),
                            std::move(userInfo)};
}

// "/work/app//" loses both slashes and gives "app". The loop stops at one character, so "/"
// survives and is returned itself, since QFileInfo has no file name for it.
QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    return trimmed == QStringLiteral("/") ? trimmed : QFileInfo(trimmed).fileName();
}

} // namespace

UserNotification decision(const PendingDecision& decision, const MacSnapshot& snapshot) {
    QString body = decision.decision.title;
    for (const MacSession& session : snapshot.sessions) {
        if (decision.belongsTo(session)) {
            body += separator + lastPathComponent(session.cwd);
            break;
        }
    }
    return make(QStringLiteral("decision-") + decision.id(),
                AssistantProviders::displayName(decision.provider) + QStringLiteral(" needs your OK"), body,
                pageInfo(AppPage::sessions));
}

UserNotification finished(const MacSession& session, qint64 nowMilliseconds, const QString& home) {
    const qint64 seconds = nowMilliseconds / 1000;
    // Whole seconds: 1700000000999 ms becomes 1700000000, so two finishes of one conversation
    // within the same second share an identifier.
    return make(QStringLiteral("done-%1-%2").arg(session.conversationKey()).arg(seconds),
                AssistantProviders::displayName(session.provider) + QStringLiteral(" finished"),
                session.displayTitle() + separator + ProjectCatalog::displayPath(session.cwd, home),
                pageInfo(AppPage::sessions));
}

UserNotification disconnected() {
    return make(QStringLiteral("disconnected"), QStringLiteral("Tolm lost its connection"),
                QStringLiteral("Claude and Codex on this Mac cannot be reached. Open Tolm to reconnect."),
                {});
}

UserNotification awakeEnded(const AwakeEnd& end) {
    return make(QStringLiteral("awake-") + secondsText(end.at), QStringLiteral("Lid-closed mode ended"),
                AwakeEndReasons::explanation(end.reason), pageInfo(AppPage::awake));
}

QString secondsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("0.0");
    }
    // Fixed notation needs up to 309 digits for the largest double and a little over 320
    // characters for the tiniest, so 400 holds any finite value.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // A whole number comes out without a point: 1700000000 gains ".0", while 0.25 stays as it is.
    if (!text.contains(u'.')) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace tolm::AppNotifications
