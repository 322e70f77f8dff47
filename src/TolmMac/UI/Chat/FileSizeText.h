#pragma once

#include <QString>

// A byte count as file sizes are usually written on the desktop: decimal units, whole kilobytes, one decimal
// for megabytes and two for gigabytes ("Zero KB", "1 byte", "512 bytes", "2 KB", "1.5 MB", "1.25 GB").
namespace tolm::FileSizeText {

QString format(qint64 bytes);

} // namespace tolm::FileSizeText
