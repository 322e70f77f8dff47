/*
 * Reads the connector's status file and decides whether it still describes a running process.
 * Parsing goes from bytes to an object to typed fields, and one strict reader gathers the failures
 * until the end. `isFresh` works on the parsed fields only: the caller supplies the current time
 * and the liveness test, so the answer depends on no clock read here.
 */
#include "TolmCore/ConnectorStatusFile.h"

#include "TolmCore/StrictJSONReader.h"

#include <limits>

namespace tolm {

namespace {

constexpr double staleAfterMilliseconds = 35000.0;
constexpr double futureToleranceMilliseconds = 1000.0;

} // namespace

bool ConnectorStatusFile::isFresh(qint64 nowMilliseconds, const LivenessTest& isAlive) const {
    // Process ids 0 and 1 and negative numbers are refused, and the upper limit keeps the later
    // cast to 32 bits from changing the value.
    if (!pid || *pid < 2 || *pid > std::numeric_limits<qint32>::max()) {
        return false;
    }
    if (!updatedAt) {
        return false;
    }
    const double age = static_cast<double>(nowMilliseconds) - *updatedAt;
    // Written as a negated range so that a NaN age, for which both comparisons are false, is
    // refused. With now at 100000, a stamp of 101000 gives age -1000 and passes, while 65000 gives
    // 35000 and is already stale.
    if (!(age >= -futureToleranceMilliseconds && age < staleAfterMilliseconds)) {
        return false;
    }
    // An empty test counts as not alive rather than being called.
    return isAlive && isAlive(static_cast<qint32>(*pid));
}

std::optional<ConnectorStatusFile> ConnectorStatusFile::fromJSON(const QByteArray& bytes) {
    const auto object = StrictJSONReader::parseObject(bytes);
    if (!object) {
        return std::nullopt;
    }
    return fromJSONValue(*object);
}

std::optional<ConnectorStatusFile> ConnectorStatusFile::fromJSONValue(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    StrictJSONReader reader(value.toObject());
    ConnectorStatusFile file;
    file.version = reader.optionalText(QLatin1StringView("version"));
    file.pid = reader.optionalWholeNumber(QLatin1StringView("pid"));
    file.parentPid = reader.optionalWholeNumber(QLatin1StringView("parentPid"));
    file.updatedAt = reader.optionalNumber(QLatin1StringView("updatedAt"));
    file.baseURL = reader.optionalText(QLatin1StringView("baseURL"));
    file.deviceId = reader.optionalText(QLatin1StringView("deviceId"));
    file.state = reader.optionalText(QLatin1StringView("state"));
    file.connected = reader.optionalFlag(QLatin1StringView("connected"));
    file.lastError = reader.optionalText(QLatin1StringView("lastError"));
    file.eventGap = reader.optionalFlag(QLatin1StringView("eventGap"));
    file.sessions = reader.optionalList<ConnectorLocalSession>(QLatin1StringView("sessions"),
                                                               ConnectorLocalSession::fromJSONValue);
    file.integrationSetup = reader.optionalList<ConnectorIntegrationSetup>(
        QLatin1StringView("integrationSetup"), ConnectorIntegrationSetup::fromJSONValue);
    // An absent member merely leaves its field unset; this one check catches the failures of all
    // the reads above, those of the lists included.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return file;
}

} // namespace tolm
