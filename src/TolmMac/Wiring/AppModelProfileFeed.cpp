#include "TolmMac/Wiring/AppModelProfileFeed.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Auth/ProfileStore.h"

namespace tolm {

AppModelProfileFeed::AppModelProfileFeed(AppModel& model, QObject* parent)
    : ProfileFeed(parent)
    , m_model(model) {
    for (auto signal : {&AppModel::userChanged, &AppModel::statsChanged, &AppModel::snapshotChanged,
                        &AppModel::localChanged}) {
        connect(&m_model, signal, this, &ProfileFeed::changed);
    }
    connect(&m_model.profile(), &ProfileStore::imageChanged, this, &ProfileFeed::changed);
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

QDate AppModelProfileFeed::today() const {
    return QDate::currentDate();
}

} // namespace tolm
