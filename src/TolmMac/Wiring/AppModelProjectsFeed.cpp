/*
 * Answers the projects views straight from the application model and passes on its change signals
 * unfiltered.
 */
#include "TolmMac/Wiring/AppModelProjectsFeed.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

AppModelProjectsFeed::AppModelProjectsFeed(AppModel& model, QObject* parent)
    : ProjectsFeed(parent)
    , m_model(model) {
    connect(&model, &AppModel::projectsChanged, this, &ProjectsFeed::projectsChanged);
    connect(&model, &AppModel::linkChanged, this, &ProjectsFeed::linkChanged);
    connect(&model, &AppModel::snapshotChanged, this, &ProjectsFeed::snapshotChanged);
}

QList<ProjectSummary> AppModelProjectsFeed::projects() const {
    return m_model.projects();
}

bool AppModelProjectsFeed::linkConnected() const {
    // Other link kinds all count as not connected. linkChanged is still passed on when the model
    // moves between two of those, though this answer stays false.
    return m_model.link().kind == LinkState::Kind::connected;
}

MacSnapshot AppModelProjectsFeed::snapshot() const {
    return m_model.snapshot();
}

} // namespace tolm
