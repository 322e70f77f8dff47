/*
 * Builds the sentences that tell the user about trouble with the settings file, from what the
 * store reports and with paths put in display form for the given home.
 */
#include "TolmMac/App/PreferencesProblemText.h"

#include "TolmCore/ProjectCatalog.h"
#include "TolmMac/App/PreferencesStore.h"

#include <QFileInfo>

namespace tolm::PreferencesProblemText {

namespace {

QString folder(const PreferencesStore& store, const QString& home) {
    return ProjectCatalog::displayPath(QFileInfo(store.file()).path(), home);
}

} // namespace

std::optional<QString> atStart(const PreferencesStore& store, const QString& home) {
    // Damage is looked at before write access, so a store that reports both gets the text about
    // the damaged file.
    if (const std::optional<QString>& damaged = store.damagedFile()) {
        const QString where = ProjectCatalog::displayPath(*damaged, home);
        // An equal path means the damaged file still sits where settings are saved, hence the
        // added words that changes are not kept.
        if (*damaged == store.file()) {
            return QStringLiteral("Tolm could not read its settings and started with the defaults. The file "
                                  "is left as it was at ") +
                   where + QStringLiteral(", so changes are not saved.");
        }
        return QStringLiteral("Tolm could not read its settings and started with the defaults. The damaged "
                              "file is kept at ") +
               where + u'.';
    }
    if (store.cannotWrite()) {
        return writeRefused(store, home);
    }
    return std::nullopt;
}

QString writeRefused(const PreferencesStore& store, const QString& home) {
    return QStringLiteral("Tolm cannot save its settings in ") + folder(store, home) +
           QStringLiteral(". Changes last until Tolm quits.");
}

} // namespace tolm::PreferencesProblemText
