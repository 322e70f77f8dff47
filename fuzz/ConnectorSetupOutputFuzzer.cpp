#include "FuzzInput.h"
#include "TolmCore/ConnectorSetupOutput.h"
#include "TolmCore/LineBuffer.h"
#include "TolmCore/Text.h"

using namespace tolm;

// The first byte picks the line limit, the next bytes the sizes of the slices the rest arrives in, as a
// child's output arrives in reads of any size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const qint64 limit = 1 + data[0] * 4;
    const size_t sliceSeed = data[1];
    const QByteArray stream = fuzzing::bytes(data + 2, size - 2);

    LineBuffer buffer(limit);
    QStringList lines;
    qsizetype offset = 0;
    size_t step = 0;
    while (offset < stream.size()) {
        const qsizetype slice = 1 + static_cast<qsizetype>((sliceSeed * 31 + step++ * 17) % 64);
        lines += buffer.append(stream.mid(offset, slice));
        offset += slice;
        fuzzing::require(buffer.pendingSize() <= limit + 1, "pending bytes stay within the limit");
    }
    if (const auto last = buffer.finish()) {
        lines.append(*last);
    }
    for (const QString& line : lines) {
        fuzzing::require(line.toUtf8().size() <= limit, "no line over the limit");
        fuzzing::require(!line.contains(u'\n'), "no line feed inside a line");
        (void)ConnectorSetupOutput::parse(line).description();
        (void)ConnectorSetupOutput::approvalNumber(line);
    }
    return 0;
}
