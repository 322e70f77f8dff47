#pragma once

#include "Platform/Pasteboard.h"

class QMimeData;

namespace tolm {

// The clipboard's or a drop's QMimeData as a pasteboard of one item. The data must outlive this view.
class MimeDataPasteboard : public Pasteboard {
public:
    explicit MimeDataPasteboard(const QMimeData& mimeData)
        : m_mimeData(mimeData) {}

    QList<QUrl> urls() const override;
    int itemCount() const override;
    QStringList types(int item) const override;
    QByteArray data(int item, const QString& type) const override;

private:
    const QMimeData& m_mimeData;
};

} // namespace tolm
