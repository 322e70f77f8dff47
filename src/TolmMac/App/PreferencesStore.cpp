/*
 * Keeps preference values in one JSON object in memory and writes the whole object out after each
 * change. The constructor loads the file once; from then on reads are answered from memory.
 * setValue and remove both end in write, and setData reaches it through setValue. m_damagedFile
 * and m_cannotWrite carry what went wrong with the file, and write consults the first to decide
 * whether it may touch the disk.
 */
#include "TolmMac/App/PreferencesStore.h"

#include "TolmCore/AtomicFile.h"
#include "TolmCore/CappedFile.h"
#include "TolmMac/Support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <system_error>

namespace tolm {

namespace {

const QString dataKey = QStringLiteral("data");

} // namespace

PreferencesStore::PreferencesStore(QString file)
    : m_file(std::move(file)) {
    // With an empty path nothing is read, the folder is not probed and cannotWrite() stays false.
    if (m_file.isEmpty()) {
        return;
    }
    if (QFileInfo::exists(m_file)) {
        const std::optional<QByteArray> bytes = CappedFile::read(m_file, fileLimit);
        // Missing bytes, text that is not JSON and JSON with an array at the top all give a
        // document that is not an object, so they all count as damaged.
        const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
        if (document.isObject()) {
            m_values = document.object();
        } else {
            keepDamagedFile();
        }
    }
    // keepDamagedFile may have set the flag already; the folder is then not probed and no second
    // warning is logged.
    if (!m_cannotWrite && !folderWritable()) {
        qCWarning(Log::app()) << "preferences folder not writable; changes are kept in memory only";
        m_cannotWrite = true;
    }
}

void PreferencesStore::keepDamagedFile() {
    const QFileInfo info(m_file);
    // Only a name already taken moves the search on: if the plain name exists, number 2 gives
    // "-2". A failed rename ends it at once, and running out of numbers leads to the same fallback
    // below.
    for (int number = 1; number <= damagedCopyLimit; ++number) {
        const QString name = info.completeBaseName() + QStringLiteral(".damaged") +
                             (number == 1 ? QString() : QStringLiteral("-%1").arg(number)) +
                             QStringLiteral(".json");
        const QString kept = info.dir().filePath(name);
        if (QFileInfo::exists(kept)) {
            continue;
        }
        if (QFile::rename(m_file, kept)) {
            qCWarning(Log::app()) << "preferences unreadable, kept as" << kept << "and starting empty";
            m_damagedFile = kept;
            return;
        }
        break;
    }
    // The damaged file stays where it is, and nothing may replace it.
    qCWarning(Log::app()) << "preferences unreadable and could not be moved aside; changes are not saved";
    // Equality of m_damagedFile and m_file is the mark by which write() holds back every later
    // save.
    m_damagedFile = m_file;
    m_cannotWrite = true;
}

// Creates missing folders before asking, because a folder that does not exist would be reported as
// not writable on a first launch.
bool PreferencesStore::folderWritable() const {
    const QString folder = QFileInfo(m_file).path();
    try {
        AtomicFile::createFolders(folder);
    } catch (const std::system_error&) {
        return false;
    }
    return QFileInfo(folder).isWritable();
}

QString PreferencesStore::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.json"));
}

std::optional<QJsonValue> PreferencesStore::value(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void PreferencesStore::setValue(const QString& key, const QJsonValue& value) {
    m_values.insert(key, value);
    write();
}

void PreferencesStore::remove(const QString& key) {
    m_values.remove(key);
    write();
}

std::optional<QByteArray> PreferencesStore::data(const QString& key) const {
    const std::optional<QJsonValue> stored = value(key);
    // An object with a second key beside "data" is an ordinary value and not encoded data.
    if (!stored || !stored->isObject() || stored->toObject().size() != 1) {
        return std::nullopt;
    }
    const QJsonValue encoded = stored->toObject().value(dataKey);
    if (!encoded.isString()) {
        return std::nullopt;
    }
    // Strict decoding gives no value on a stray character, where the default would skip it and
    // return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

void PreferencesStore::setData(const QString& key, const QByteArray& value) {
    setValue(key, QJsonObject{{dataKey, QString::fromLatin1(value.toBase64())}});
}

void PreferencesStore::write() {
    // m_cannotWrite is not tested here, so each change tries the disk again even after an earlier
    // failure.
    if (m_file.isEmpty() || (m_damagedFile && *m_damagedFile == m_file)) {
        return;
    }
    try {
        AtomicFile::createFolders(QFileInfo(m_file).path());
        AtomicFile::write(m_file, QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    } catch (const std::system_error& error) {
        qCWarning(Log::app()) << "preferences not saved:" << error.what();
        // exchange returns the old flag, so the handler runs only on the step from false to true.
        // If the flag was set at start, it never runs.
        if (!std::exchange(m_cannotWrite, true) && m_writeFailed) {
            m_writeFailed();
        }
    }
}

} // namespace tolm
