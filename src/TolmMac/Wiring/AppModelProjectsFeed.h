#pragma once

#include "TolmMac/UI/Projects/ProjectsFeed.h"

namespace tolm {

class AppModel;

// The projects views' view of the application model: its projects, this Mac's link and the snapshot.
class AppModelProjectsFeed final : public ProjectsFeed {
    Q_OBJECT

public:
    explicit AppModelProjectsFeed(AppModel& model, QObject* parent = nullptr);

    QList<ProjectSummary> projects() const override;
    bool linkConnected() const override;
    MacSnapshot snapshot() const override;

private:
    AppModel& m_model;
};

} // namespace tolm
