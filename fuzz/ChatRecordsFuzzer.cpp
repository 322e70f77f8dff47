/*
 * Feeds one input to the chat decoders in two forms: first as event lines split at line feeds,
 * then as a single JSON document read as a message list, a thread page and a task snapshot. Each
 * stage has its own try block, so a decoding error in one still lets the next run. Thrown decoding
 * errors are an accepted outcome, while a failed requirement aborts the process.
 */
#include "FuzzInput.h"
#include "TolmCore/DecodingError.h"
#include "TolmCore/TolmChatEvent.h"
#include "TolmCore/TolmChatMessage.h"
#include "TolmCore/TolmChatPage.h"
#include "TolmCore/TolmComputerTaskReference.h"
#include "TolmCore/TolmComputerTaskSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tolm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzing::bytes(data, size);
    for (const QByteArray& line : bytes.split('\n')) {
        try {
            if (const auto event = TolmChatEvent::decodeLine(QString::fromUtf8(line))) {
                // An event without a type passes; a type that is present must survive the trip to
                // its raw value and back.
                fuzzing::require(!event->type ||
                                     fromRawValue<TolmChatEventType>(rawValue(*event->type)) == event->type,
                                 "a known type keeps its raw value");
            }
        } catch (const DecodingError&) {
        }
    }

    // Bytes that do not parse give a null document, so the stages below then run on an empty
    // object.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue value =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonObject object = document.object();
    try {
        for (const TolmChatMessage& message : TolmChatMessage::visible(TolmChatMessage::decodeList(value))) {
            fuzzing::require(message.content.attachments.size() <= 3, "at most three attachments");
            (void)message.content.displayText();
        }
    } catch (const DecodingError&) {
    }
    try {
        for (const TolmChatThread& thread : TolmChatPage::decode(object).threads) {
            fuzzing::require(!thread.displayTitle().isNull(), "a thread has a title");
        }
    } catch (const DecodingError&) {
    }
    try {
        const auto snapshot = TolmComputerTaskSnapshot::decode(object);
        (void)snapshot.latest();
        // The cross-check needs a reference, so it runs only when the "ref" member decodes.
        if (const auto reference =
                TolmComputerTaskReference::decodeIfValid(object.value(QStringLiteral("ref")))) {
            snapshot.validate(*reference);
        }
    } catch (const Error&) {
    }
    return 0;
}
