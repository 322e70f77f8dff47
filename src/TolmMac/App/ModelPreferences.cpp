/*
 * Reads the model's preferences from the store, passing each raw value through the parser for its
 * key and filling in a default where that gives nothing. The parsers touch no state, so each can
 * be used alone.
 */
#include "TolmMac/App/ModelPreferences.h"

#include "TolmMac/App/PreferencesStore.h"

#include <QJsonArray>

namespace tolm {

ModelPreferences ModelPreferences::read(const PreferencesStore& store) {
    ModelPreferences preferences;
    preferences.savedFolders = stringList(store.value(savedFoldersKey)).value_or(QStringList());
    // This flag accepts numbers and texts as well, while the two below count only a real boolean:
    // a stored 0 there reads as absent and so gives true.
    preferences.onboardingComplete = flagReading(store.value(onboardingCompleteKey));
    preferences.automaticConnectorUpdates = storedFlag(store.value(automaticUpdatesKey)).value_or(true);
    preferences.quibRunsWithoutAsking = storedFlag(store.value(quibRunsWithoutAskingKey)).value_or(true);
    return preferences;
}

std::optional<QStringList> ModelPreferences::stringList(const std::optional<QJsonValue>& value) {
    if (!value || !value->isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue& item : value->toArray()) {
        // One item of another type rejects the whole list, so read returns no folders rather than
        // some of them.
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

bool ModelPreferences::flagReading(const std::optional<QJsonValue>& value) {
    if (!value) {
        return false;
    }
    if (value->isBool()) {
        return value->toBool();
    }
    if (value->isDouble()) {
        return value->toDouble() != 0;
    }
    if (!value->isString()) {
        return false;
    }
    // " -007" loses its space, sign and zeros, and the "7" left makes it true. "000" and "+" run
    // out of characters and are false, as is "no".
    const QString text = value->toString();
    qsizetype index = 0;
    while (index < text.size() && text[index].isSpace()) {
        ++index;
    }
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        ++index;
    }
    while (index < text.size() && text[index] == u'0') {
        ++index;
    }
    if (index >= text.size()) {
        return false;
    }
    const QChar first = text[index];
    return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
           (first >= u'1' && first <= u'9');
}

std::optional<bool> ModelPreferences::storedFlag(const std::optional<QJsonValue>& value) {
    if (!value || !value->isBool()) {
        return std::nullopt;
    }
    return value->toBool();
}

} // namespace tolm
