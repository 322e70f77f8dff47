/*
 * Each setter stores the new value before emitting, so a slot that reads the feed back sees the
 * new state; setting an equal value emits nothing.
 */
#include "testsupport/UI/Projects/FakeProjectsModels.h"

namespace tolm {

void FakeProjectsFeed::setProjects(const QList<ProjectSummary>& projects) {
    if (m_projects != projects) {
        m_projects = projects;
        Q_EMIT projectsChanged();
    }
}

void FakeProjectsFeed::setLinkConnected(bool connected) {
    if (m_linkConnected != connected) {
        m_linkConnected = connected;
        Q_EMIT linkChanged();
    }
}

void FakeProjectsFeed::setSnapshot(const MacSnapshot& snapshot) {
    if (!(m_snapshot == snapshot)) {
        m_snapshot = snapshot;
        Q_EMIT snapshotChanged();
    }
}

} // namespace tolm
