#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tolm {

class NoticeBoard;
class PreferencesStore;

namespace testing {
class ModelStateWriter;
}

// The application's own preferences, read once at start and saved on every write (also of an equal
// value). The user's choices are set by the pages that offer them; the saved folders only through the
// session actions that add and remove them. Each value has its own signal, emitted only when it changed.
class PreferencesSlice final : public QObject {
    Q_OBJECT

public:
    static inline const QString quibPreferenceFailed =
        QStringLiteral("Tolm could not save this setting for Zudivuv. Try again.");

    // Reads the preferences from the store; `home` holds the connector's run preference.
    PreferencesSlice(PreferencesStore& store, QString home, NoticeBoard& notices, QObject* parent = nullptr);

    bool onboardingComplete() const { return m_onboardingComplete; }
    void setOnboardingComplete(bool value);
    bool automaticConnectorUpdates() const { return m_automaticConnectorUpdates; }
    void setAutomaticConnectorUpdates(bool value);
    bool quibRunsWithoutAsking() const { return m_quibRunsWithoutAsking; }
    // Writes the connector's run preference first; when that fails the value stays as it was (the caller
    // reads it back) and a warning notice says so.
    void setQuibRunsWithoutAsking(bool value);
    // Writes the connector's run preference as it stands; a failure is only logged.
    void writeQuibRunPreference() const;
    const QStringList& savedFolders() const { return m_savedFolders; }

Q_SIGNALS:
    void onboardingCompleteChanged();
    void automaticConnectorUpdatesChanged();
    void quibRunsWithoutAskingChanged();
    void savedFoldersChanged();

private:
    friend class SessionActions;
    friend class testing::ModelStateWriter;

    void setSavedFolders(QStringList value);

    PreferencesStore& m_store;
    QString m_home;
    NoticeBoard& m_notices;
    bool m_onboardingComplete = false;
    bool m_automaticConnectorUpdates = true;
    bool m_quibRunsWithoutAsking = true;
    QStringList m_savedFolders;
};

} // namespace tolm
