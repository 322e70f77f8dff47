/*
 * Cuts one byte stream into lines twice, in small slices and in one piece, and requires both
 * readings to agree. Each line is then decoded as bytes and as text, which must give equal events
 * or fail together. Lines starting with "data:" also have their JSON compared between the flat
 * reader and Qt's parser.
 */
#include "FuzzInput.h"
#include "TolmCore/DecodingError.h"
#include "TolmCore/FlatJSONObject.h"
#include "TolmCore/StreamLineReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolmChatEvent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

using namespace tolm;

namespace {

struct Reading {
    QList<QByteArray> lines;
    bool tooLong = false;
};

Reading read(const QByteArray& stream, qint64 limit, size_t sliceSeed) {
    StreamLineReader reader(limit);
    Reading reading;
    qsizetype offset = 0;
    size_t step = 0;
    while (offset < stream.size() && !reading.tooLong) {
        // The added 1 keeps a slice between 1 and 97 bytes, so the offset always advances. With
        // seed 1 the slices are 32, 49, 66, 83 and then 3 bytes, since 99 % 97 is 2. Seed 0 hands
        // over the whole stream at once.
        const qsizetype slice =
            sliceSeed == 0 ? stream.size() : 1 + static_cast<qsizetype>((sliceSeed * 31 + step++ * 17) % 97);
        reader.append(stream.mid(offset, slice));
        offset += slice;
        QByteArray line;
        // One slice can complete several lines, so drain them before appending more. Any result
        // but a line ends the draining, and tooLong ends the outer loop as well.
        for (;;) {
            const StreamLineReader::Next next = reader.next(line);
            if (next != StreamLineReader::Next::line) {
                reading.tooLong = next == StreamLineReader::Next::tooLong;
                break;
            }
            fuzzing::require(line.size() <= limit, "no line over the limit");
            fuzzing::require(!line.contains('\n') && !line.contains('\r'), "no line end inside a line");
            reading.lines.append(line);
        }
        // With a limit of 9 the bound is 2 * 11 + 194 = 216 bytes. The one-piece reading is exempt
        // because its single slice can be far larger than 97.
        fuzzing::require(reader.heldBytes() <= 2 * (limit + 2) + 2 * 97 || sliceSeed == 0,
                         "the reader holds no more than a line and a slice");
    }
    // A last line without a line end is still held by the reader here, so it has to be taken
    // separately.
    if (!reading.tooLong && !reader.isEmpty()) {
        reading.lines.append(reader.takeRest());
    }
    return reading;
}

// A line can also decode to nothing without an error, so the flag is what tells that case from a
// thrown one.
std::optional<TolmChatEvent> decodeOrNothing(auto line, bool& failed) {
    try {
        return TolmChatEvent::decodeLine(line);
    } catch (const DecodingError&) {
        failed = true;
        return std::nullopt;
    }
}

// What the flat reader reads must be what the full parser reads.
void compareWithFullParser(const QByteArray& json) {
    const auto flat = FlatJSONObject::parse(json);
    // The comparison runs one way: JSON that the flat reader declines may still be valid for the
    // full parser.
    if (!flat) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    fuzzing::require(error.error == QJsonParseError::NoError && document.isObject(),
                     "the full parser agrees");
    const QJsonObject object = document.object();
    // The loop below visits only the flat reader's members, so the equal count is what reveals one
    // it left out.
    fuzzing::require(object.size() == flat->members().size(), "same members");
    for (const auto& [key, value] : flat->members()) {
        const QJsonValue full = object.value(QString::fromUtf8(key));
        fuzzing::require(full.isString() && full.toString() == value, "same member values");
    }
}

} // namespace

// The first byte picks the line limit, the second the sizes of the slices the body arrives in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // Limits run from 1 to 2041 in steps of 8.
    const qint64 limit = 1 + data[0] * 8;
    const QByteArray stream = fuzzing::bytes(data + 2, size - 2);

    const Reading sliced = read(stream, limit, data[1]);
    const Reading whole = read(stream, limit, 0);
    fuzzing::require(sliced.tooLong == whole.tooLong, "slicing does not change an overlong line");
    // After an overlong line only the flag has to match; the lines gathered before it are not
    // compared.
    if (!whole.tooLong) {
        fuzzing::require(sliced.lines == whole.lines, "slicing does not change the lines");
    }

    for (const QByteArray& line : whole.lines) {
        if (line.startsWith("data:") && tolm::Text::isValidUtf8(line)) {
            compareWithFullParser(line.sliced(5).trimmed());
        }
        bool bytesFailed = false;
        bool textFailed = false;
        const auto fromBytes = decodeOrNothing(QByteArrayView(line), bytesFailed);
        const QString text = QString::fromUtf8(line);
        const auto fromText = decodeOrNothing(QStringView(text), textFailed);
        fuzzing::require(bytesFailed == textFailed, "bytes and text fail alike");
        fuzzing::require(fromBytes == fromText, "bytes and text decode alike");
    }
    return 0;
}
