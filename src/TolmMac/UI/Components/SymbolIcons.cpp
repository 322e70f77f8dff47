#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace tolm {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

QSvgRenderer* renderer(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        std::shared_ptr<QSvgRenderer> loaded;
        if (QFile::exists(resourcePath(name))) {
            loaded = std::make_shared<QSvgRenderer>(resourcePath(name));
            if (!loaded->isValid()) {
                loaded.reset();
            }
        }
        found = cache.insert(name, loaded);
    }
    return found->get();
}

} // namespace

bool SymbolIcons::has(const QString& name) {
    return renderer(name) != nullptr;
}

QStringList SymbolIcons::names() {
    QStringList result;
    const QStringList files =
        QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files) {
        result.append(file.chopped(4));
    }
    result.sort();
    return result;
}

QImage SymbolIcons::image(const QString& name, const QColor& tint, const QSizeF& size,
                          qreal devicePixelRatio) {
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)),
                       int(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr || pixels.isEmpty()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg->setAspectRatioMode(Qt::KeepAspectRatio);
    svg->render(&painter, QRectF(QPointF(0, 0), size));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), tint);
    return image;
}

void SymbolIcons::paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint) {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage picture = image(name, tint, rect.size(), ratio);
    painter.drawImage(rect.topLeft(), picture);
}

} // namespace tolm
