#include "TolmCore/TolmChatPage.h"

#include "TolmCore/StrictJSON.h"

namespace tolm {

TolmChatPage TolmChatPage::decode(const QJsonValue& value) {
    const QJsonObject object = StrictJSON::object(value, "a page of threads");
    TolmChatPage page;
    const QJsonArray threads = StrictJSON::requiredArray(object, QStringLiteral("threads"));
    page.threads.reserve(threads.size());
    for (const QJsonValue& thread : threads) {
        page.threads.append(TolmChatThread::decode(thread));
    }
    page.nextCursor = StrictJSON::optionalString(object, QStringLiteral("nextCursor"));
    return page;
}

} // namespace tolm
