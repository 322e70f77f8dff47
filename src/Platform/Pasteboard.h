#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace tolm {

// What was pasted or dropped: the URLs it carries, and its items, each offering its data under one or more
// types (MIME type names).
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Every URL on the pasteboard, in order.
    virtual QList<QUrl> urls() const = 0;
    virtual int itemCount() const = 0;
    virtual QStringList types(int item) const = 0;
    // The item's data of that type; empty when it has none.
    virtual QByteArray data(int item, const QString& type) const = 0;
};

} // namespace tolm
