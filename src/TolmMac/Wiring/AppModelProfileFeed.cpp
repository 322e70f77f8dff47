/*
 * Joins the model, its profile store and the system clock into one source for the profile page.
 * Values are fetched at each call, and the connections tell the page which of them to fetch again.
 */
#include "TolmMac/Wiring/AppModelProfileFeed.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Auth/ProfileStore.h"

namespace tolm {

AppModelProfileFeed::AppModelProfileFeed(AppModel& model, QObject* parent)
    : ProfileFeed(parent)
    , m_model(model) {
    connect(&m_model, &AppModel::userChanged, this, &ProfileFeed::userChanged);
    connect(&m_model.profile(), &ProfileStore::imageChanged, this, &ProfileFeed::pictureChanged);
    connect(&m_model, &AppModel::statsChanged, this, &ProfileFeed::statsChanged);
    // The devices are part of the snapshot, so this also fires when something else in the snapshot
    // changed and the list is the same.
    connect(&m_model, &AppModel::snapshotChanged, this, &ProfileFeed::devicesChanged);
    connect(&m_model, &AppModel::localChanged, this, &ProfileFeed::thisDeviceIdChanged);
}

std::optional<AuthUser> AppModelProfileFeed::user() const {
    return m_model.user();
}

QImage AppModelProfileFeed::picture() const {
    return m_model.profile().image();
}

LocalStats AppModelProfileFeed::stats() const {
    return m_model.stats();
}

QList<MacDevice> AppModelProfileFeed::devices() const {
    return m_model.snapshot().devices;
}

std::optional<QString> AppModelProfileFeed::thisDeviceId() const {
    return m_model.thisDeviceId();
}

// The local date at the moment of the call; no signal is connected for a change of day.
QDate AppModelProfileFeed::today() const {
    return QDate::currentDate();
}

} // namespace tolm
