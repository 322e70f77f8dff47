/*
 * Decodes a page of chat threads with an optional cursor; the overload without a limit passes the
 * largest possible count, so both share one path.
 */
#include "TolmCore/TolmChatPage.h"

#include "TolmCore/StrictJSONReader.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

TolmChatPage TolmChatPage::decode(const QJsonValue& value) {
    return decode(value, std::numeric_limits<qsizetype>::max());
}

TolmChatPage TolmChatPage::decode(const QJsonValue& value, qsizetype limit) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmChatPage page;
    const QJsonArray threads = reader.requiredArray("threads"_L1);
    // A negative limit counts as zero: of 5 threads, limit 3 keeps 3, limit 10 keeps 5 and limit
    // -1 keeps none.
    const qsizetype kept = std::min(threads.size(), std::max<qsizetype>(limit, 0));
    page.threads.reserve(kept);
    for (qsizetype index = 0; index < kept; ++index) {
        page.threads.append(TolmChatThread::decode(threads.at(index)));
    }
    page.nextCursor = reader.optionalText("nextCursor"_L1);
    reader.throwIfFailed("page of threads");
    return page;
}

} // namespace tolm
