#pragma once

#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace tolm {

class PreferencesStore;

// The application model's own preferences as read at start, with the rule of each key.
struct ModelPreferences {
    static inline const QString savedFoldersKey = QStringLiteral("projects.saved");
    static inline const QString onboardingCompleteKey = QStringLiteral("onboarding.complete");
    static inline const QString automaticUpdatesKey = QStringLiteral("connector.automaticUpdates");
    static inline const QString quibRunsWithoutAskingKey = QStringLiteral("quib.runWithoutAsking");

    QStringList savedFolders;
    bool onboardingComplete = false;
    bool automaticConnectorUpdates = true;
    bool quibRunsWithoutAsking = true;

    static ModelPreferences read(const PreferencesStore& store);

    // A list of strings only; anything else reads as absent.
    static std::optional<QStringList> stringList(const std::optional<QJsonValue>& value);
    // The defaults' reading of a flag: a flag as it is, a number other than zero, or a text that starts
    // (after spaces, a sign and leading zeros) with "Y", "y", "T", "t" or a digit 1 to 9.
    static bool flagReading(const std::optional<QJsonValue>& value);
    // A stored flag only; anything else reads as absent.
    static std::optional<bool> storedFlag(const std::optional<QJsonValue>& value);

    friend bool operator==(const ModelPreferences&, const ModelPreferences&) = default;
};

} // namespace tolm
