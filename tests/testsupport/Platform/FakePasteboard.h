#pragma once

#include "Platform/Pasteboard.h"

#include <utility>

namespace tolm {

// A pasteboard laid out by the test: URLs and items of typed data, each item's types in insertion order.
class FakePasteboard : public Pasteboard {
public:
    struct Item {
        QList<std::pair<QString, QByteArray>> representations;
    };

    QList<QUrl> urlList;
    QList<Item> items;
    // Reads of item data, as "item:type", so tests can see that nothing was read needlessly.
    mutable QStringList reads;

    QList<QUrl> urls() const override { return urlList; }
    int itemCount() const override { return int(items.size()); }
    QStringList types(int item) const override {
        QStringList result;
        for (const auto& [type, bytes] : items.at(item).representations) {
            result.append(type);
        }
        return result;
    }
    QByteArray data(int item, const QString& type) const override {
        reads.append(QString::number(item) + u':' + type);
        for (const auto& [candidate, bytes] : items.at(item).representations) {
            if (candidate == type) {
                return bytes;
            }
        }
        return {};
    }
};

} // namespace tolm
