/*
 * Turns what the connector's setup script and pairing command print into values the application
 * can act on. `parse` takes one line through a size limit, JSON parsing and a look at its members,
 * and a line that fails any of these becomes an `ignored` event rather than an error.
 * `approvalNumber` scans a whole plain-text output for a labelled line instead. Both leave the
 * judgement of the number to `ApprovalNumber::valid`.
 */
#include "TolmCore/ConnectorSetupOutput.h"

#include "TolmCore/ApprovalNumber.h"
#include "TolmCore/Text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tolm::ConnectorSetupOutput {

ConnectorSetupEvent parse(const QString& line) {
    // Every UTF-16 unit takes at least one UTF-8 byte, so a longer text cannot fit.
    if (line.size() > maximumLineBytes) {
        return ConnectorSetupEvent::ignored();
    }
    const QByteArray bytes = line.toUtf8();
    // The length in UTF-16 units is only a lower bound: 300000 letters "é" pass the first test but
    // take 600000 bytes and stop here.
    if (bytes.size() > maximumLineBytes) {
        return ConnectorSetupEvent::ignored();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return ConnectorSetupEvent::ignored();
    }
    const QJsonObject object = document.object();

    // Tested before `type`, because a download line counts as progress even when it has no `type`
    // at all. Any other `phase` value falls through to the `type` test.
    if (object.value(QLatin1String("phase")) == QJsonValue(QStringLiteral("download"))) {
        return ConnectorSetupEvent::progress(ConnectorSetupStage::download);
    }
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString()) {
        return ConnectorSetupEvent::ignored();
    }
    const QString kind = type.toString();
    if (kind == QLatin1String("progress")) {
        const QJsonValue stage = object.value(QLatin1String("stage"));
        if (!stage.isString()) {
            return ConnectorSetupEvent::ignored();
        }
        if (const auto known = ConnectorSetupStages::fromRawValue(stage.toString())) {
            return ConnectorSetupEvent::progress(*known);
        }
        return ConnectorSetupEvent::ignored();
    }
    if (kind == QLatin1String("approval_required")) {
        // An absent or invalid code becomes an empty string, so the event still reports that
        // approval is needed.
        const QString code =
            ApprovalNumber::valid(object.value(QLatin1String("approvalCode"))).value_or(QString());
        const QJsonValue email = object.value(QLatin1String("ownerEmail"));
        return ConnectorSetupEvent::approvalRequired(code, email.isString() ? email.toString() : QString());
    }
    if (kind == QLatin1String("result")) {
        if (auto result = ConnectorSetupResult::fromJson(object)) {
            return ConnectorSetupEvent::result(std::move(*result));
        }
        return ConnectorSetupEvent::ignored();
    }
    return ConnectorSetupEvent::ignored();
}

std::optional<QString> approvalNumber(const QString& pairOutput) {
    static const QString label = QStringLiteral("Matching number:");
    qsizetype start = 0;
    while (start < pairOutput.size()) {
        qsizetype end = start;
        while (end < pairOutput.size() && !Text::isLineBreak(pairOutput.at(end))) {
            ++end;
        }
        const QString line = Text::trimmedSpacesAndTabs(pairOutput.mid(start, end - start));
        if (line.startsWith(label)) {
            // The first labelled line decides: if its number is invalid the answer is nothing, and
            // later lines are not tried.
            return ApprovalNumber::valid(QJsonValue(Text::trimmedSpacesAndTabs(line.mid(label.size()))));
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace tolm::ConnectorSetupOutput
