/*
 * Keeps the preferences in memory, announces their changes and passes each write on to the store.
 * The values are copied from the store once, on construction, and the getters answer from that
 * copy. The run preference has a second home, a file written through QuibRunPreference, which must
 * succeed before the copy and the store may change.
 */
#include "TolmMac/App/PreferencesSlice.h"

#include "TolmCore/QuibRunPreference.h"
#include "TolmMac/App/AnnouncedValue.h"
#include "TolmMac/App/ModelPreferences.h"
#include "TolmMac/App/NoticeBoard.h"
#include "TolmMac/App/PreferencesStore.h"
#include "TolmMac/Support/Log.h"

#include <QJsonArray>

#include <system_error>

namespace tolm {

PreferencesSlice::PreferencesSlice(PreferencesStore& store, QString home, NoticeBoard& notices,
                                   QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_home(std::move(home))
    , m_notices(notices) {
    const ModelPreferences preferences = ModelPreferences::read(m_store);
    m_savedFolders = preferences.savedFolders;
    m_onboardingComplete = preferences.onboardingComplete;
    m_automaticConnectorUpdates = preferences.automaticConnectorUpdates;
    m_quibRunsWithoutAsking = preferences.quibRunsWithoutAsking;
}

void PreferencesSlice::setOnboardingComplete(bool value) {
    assignAnnounced(*this, m_onboardingComplete, value, &PreferencesSlice::onboardingCompleteChanged);
    m_store.setValue(ModelPreferences::onboardingCompleteKey, value);
}

void PreferencesSlice::setAutomaticConnectorUpdates(bool value) {
    assignAnnounced(*this, m_automaticConnectorUpdates, value,
                    &PreferencesSlice::automaticConnectorUpdatesChanged);
    m_store.setValue(ModelPreferences::automaticUpdatesKey, value);
}

void PreferencesSlice::setQuibRunsWithoutAsking(bool value) {
    // Returning early on failure leaves the copy, the store and the signal untouched, so the store
    // never holds a choice that failed to reach the connector. Only std::system_error is handled;
    // other exceptions go on to the caller.
    try {
        QuibRunPreference::write(value, m_home);
    } catch (const std::system_error& error) {
        qCWarning(Log::app()) << "run preference not written:" << error.what();
        m_notices.show(Notice::Tone::warning, quibPreferenceFailed);
        return;
    }
    assignAnnounced(*this, m_quibRunsWithoutAsking, value, &PreferencesSlice::quibRunsWithoutAskingChanged);
    m_store.setValue(ModelPreferences::quibRunsWithoutAskingKey, value);
}

// Repeats the write from the value in memory, changing neither it nor the store.
void PreferencesSlice::writeQuibRunPreference() const {
    try {
        QuibRunPreference::write(m_quibRunsWithoutAsking, m_home);
    } catch (const std::system_error& error) {
        qCWarning(Log::app()) << "run preference not written:" << error.what();
    }
}

void PreferencesSlice::setSavedFolders(QStringList value) {
    assignAnnounced(*this, m_savedFolders, std::move(value), &PreferencesSlice::savedFoldersChanged);
    // The list is taken from the member because `value` has been moved from by now.
    m_store.setValue(ModelPreferences::savedFoldersKey, QJsonArray::fromStringList(m_savedFolders));
}

} // namespace tolm
