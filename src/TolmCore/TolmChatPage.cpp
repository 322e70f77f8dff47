#include "TolmCore/TolmChatPage.h"

#include "TolmCore/StrictJSONReader.h"

using namespace Qt::Literals::StringLiterals;

namespace tolm {

TolmChatPage TolmChatPage::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmChatPage page;
    const QJsonArray threads = reader.requiredArray("threads"_L1);
    page.threads.reserve(threads.size());
    for (const QJsonValue& thread : threads) {
        page.threads.append(TolmChatThread::decode(thread));
    }
    page.nextCursor = reader.optionalText("nextCursor"_L1);
    reader.throwIfFailed("page of threads");
    return page;
}

} // namespace tolm
