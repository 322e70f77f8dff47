/*
 * Builds a snapshot of the connector from its files, and answers questions about it without going
 * back to the disk. read() decodes the three JSON records, probes the program files and the launch
 * agent, and then derives the version and the running flag from the records. The status is trusted
 * for those two only while it is fresh, but it is kept in the snapshot either way.
 */
#include "TolmCore/ConnectorLocalState.h"

#include "TolmCore/CappedFile.h"
#include "TolmCore/Clock.h"
#include "TolmCore/ConnectorBundleMarker.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

namespace {

// Record needs a static fromJSON() taking the bytes and giving an optional Record. A failed read
// and a failed decode both come back empty.
template <typename Record> std::optional<Record> readRecord(const QString& path) {
    const auto bytes = CappedFile::read(path, ConnectorLocalState::fileSizeLimit);
    if (!bytes) {
        return std::nullopt;
    }
    return Record::fromJSON(*bytes);
}

bool isExecutable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// stat() follows symbolic links, so a link whose target is gone counts as missing.
bool exists(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

ConnectorLocalState ConnectorLocalState::read(const ConnectorPaths& paths, qint64 nowMilliseconds,
                                              const LivenessTest& isAlive) {
    ConnectorLocalState state;
    state.config = readRecord<ConnectorConfigFile>(paths.config());
    state.status = readRecord<ConnectorStatusFile>(paths.status());
    const auto marker = readRecord<ConnectorBundleMarker>(paths.bundleMarker());

    state.installed = isExecutable(paths.node()) && exists(paths.cli());

    // `fresh` implies that `status` has a value, which is what allows the two dereferences below.
    const bool fresh = state.status && state.status->isFresh(nowMilliseconds, isAlive);
    // The bundle marker wins over the status. With no marker and a stale status the version stays
    // unknown.
    if (marker) {
        state.installedVersion = marker->version;
    } else if (fresh) {
        state.installedVersion = state.status->version;
    }
    // A fresh status can itself report "stopped", so freshness alone does not mean running.
    state.running = fresh && state.status->state != QStringLiteral("stopped");
    state.serviceRegistered = exists(paths.launchAgent());
    return state;
}

// Takes the time once, before any file is read.
ConnectorLocalState ConnectorLocalState::read(const ConnectorPaths& paths, const Clock& clock,
                                              const LivenessTest& isAlive) {
    return read(paths, clock.nowMilliseconds(), isAlive);
}

bool ConnectorLocalState::connected() const {
    return running && status && status->state == QStringLiteral("connected") && status->connected == true;
}

// Tests a different state from connected(), so the two are never both true.
bool ConnectorLocalState::needsSignInAgain() const {
    return status && status->state == QStringLiteral("authentication_required");
}

} // namespace tolm
