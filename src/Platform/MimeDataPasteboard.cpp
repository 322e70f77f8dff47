/*
 * Answers each question straight from the referenced QMimeData; data without any format counts as
 * zero items, and an item index other than 0 gives an empty result.
 */
#include "Platform/MimeDataPasteboard.h"

#include <QMimeData>

namespace tolm {

QList<QUrl> MimeDataPasteboard::urls() const {
    return m_mimeData.hasUrls() ? m_mimeData.urls() : QList<QUrl>{};
}

int MimeDataPasteboard::itemCount() const {
    return m_mimeData.formats().isEmpty() ? 0 : 1;
}

QStringList MimeDataPasteboard::types(int item) const {
    return item == 0 ? m_mimeData.formats() : QStringList{};
}

QByteArray MimeDataPasteboard::data(int item, const QString& type) const {
    return item == 0 ? m_mimeData.data(type) : QByteArray{};
}

} // namespace tolm
