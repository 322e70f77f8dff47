/*
 * Stores the input as the journal's file and reads it back through HoldJournal; a hold that is
 * accepted must come from a file within the size cap and survive being rewritten. All runs share
 * one temporary folder, and each truncates the previous file.
 */
#include "FuzzInput.h"
#include "TolmAwakeHelperKit/HoldJournal.h"
#include "TolmAwakeShared/AwakeJSON.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tolm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    HoldJournal journal(folder.path());
    {
        // The inner scope closes the file, which flushes its buffer before the journal reads it.
        QFile file(journal.file());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    if (const auto hold = journal.read()) {
        fuzzing::require(size <= static_cast<size_t>(HoldJournal::maximumSize), "journal size cap");
        journal.write(*hold);
        fuzzing::require(journal.read() == hold, "a journalled hold reads back unchanged");
    }
    return 0;
}
