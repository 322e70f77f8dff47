#pragma once

#include "Platform/Pasteboard.h"

namespace tolm {

// A pasted or dropped pasteboard whose URLs are narrowed to the local regular files (symbolic links
// followed): folders, pipes, devices and remote addresses are left out. The source must outlive this view.
class RegularFilesPasteboard final : public Pasteboard {
public:
    explicit RegularFilesPasteboard(const Pasteboard& source)
        : m_source(source) {}

    QList<QUrl> urls() const override;
    int itemCount() const override { return m_source.itemCount(); }
    QStringList types(int item) const override { return m_source.types(item); }
    QByteArray data(int item, const QString& type) const override { return m_source.data(item, type); }

    static bool isLocalRegularFile(const QUrl& url);

private:
    const Pasteboard& m_source;
};

} // namespace tolm
