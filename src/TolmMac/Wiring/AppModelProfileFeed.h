/*
 * Declares a read-only feed that keeps no values of its own and answers from the model it was
 * given.
 */
#pragma once

#include "TolmMac/UI/Settings/ProfileFeed.h"

namespace tolm {

class AppModel;

// The profile page's view of the application model.
class AppModelProfileFeed final : public ProfileFeed {
    Q_OBJECT

public:
    explicit AppModelProfileFeed(AppModel& model, QObject* parent = nullptr);

    std::optional<AuthUser> user() const override;
    QImage picture() const override;
    LocalStats stats() const override;
    QList<MacDevice> devices() const override;
    std::optional<QString> thisDeviceId() const override;
    QDate today() const override;

private:
    // Held by reference and not owned: the model must outlive the feed.
    AppModel& m_model;
};

} // namespace tolm
