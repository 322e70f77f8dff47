/*
 * Reads go straight to the application model at each call and nothing is kept here, so a view that
 * asks again after a signal gets the model's present value. The constructor ties the model's
 * signals to the feed's own, one to one, without checking whether a value differs.
 */
#include "TolmMac/Wiring/AppModelHomeFeed.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

AppModelHomeFeed::AppModelHomeFeed(AppModel& model, QObject* parent)
    : HomeFeed(parent)
    , m_model(model) {
    connect(&model, &AppModel::linkChanged, this, &HomeFeed::linkChanged);
    connect(&model, &AppModel::setupChanged, this, &HomeFeed::setupChanged);
    connect(&model, &AppModel::thisDeviceChanged, this, &HomeFeed::thisDeviceChanged);
    connect(&model, &AppModel::snapshotErrorChanged, this, &HomeFeed::snapshotErrorChanged);
    connect(&model, &AppModel::userChanged, this, &HomeFeed::userChanged);
    connect(&model, &AppModel::pendingDecisionsChanged, this, &HomeFeed::pendingDecisionsChanged);
    connect(&model, &AppModel::thisMacSessionsChanged, this, &HomeFeed::thisMacSessionsChanged);
}

LinkState AppModelHomeFeed::link() const {
    return m_model.link();
}

SetupProgress AppModelHomeFeed::setup() const {
    return m_model.setup();
}

std::optional<MacDevice> AppModelHomeFeed::thisDevice() const {
    return m_model.thisDevice();
}

std::optional<QString> AppModelHomeFeed::snapshotError() const {
    return m_model.snapshotError();
}

bool AppModelHomeFeed::signedIn() const {
    return m_model.user().has_value();
}

std::optional<QString> AppModelHomeFeed::userEmail() const {
    // Empty in two cases: nobody is signed in, or the user has no email. An empty result therefore
    // doesn't mean signed out; signedIn() answers that.
    const std::optional<AuthUser> user = m_model.user();
    return user ? user->email : std::nullopt;
}

QList<PendingDecision> AppModelHomeFeed::pendingDecisions() const {
    return m_model.pendingDecisions();
}

QList<MacSession> AppModelHomeFeed::thisMacSessions() const {
    return m_model.thisMacSessions();
}

} // namespace tolm
