/*
 * Wraps the application's style in a proxy that passes on requests for standard icons, except the
 * toolbar extension arrow, which it draws as a tinted symbol.
 */
#include "TolmMac/UI/Components/ApplicationStyle.h"

#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace tolm {

ApplicationStyle::ApplicationStyle(const QString& base)
    : QProxyStyle(base) {}

void ApplicationStyle::install() {
    // When the proxy is already in place a further call does nothing, so proxies do not stack.
    if (qobject_cast<ApplicationStyle*>(QApplication::style()) == nullptr) {
        // The base is created anew from its name, because setStyle can delete the style it
        // replaces, and a proxy around that one would be left without a base.
        QApplication::setStyle(new ApplicationStyle(QApplication::style()->name()));
    }
}

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // The icon may be asked for without a widget; pixel ratio and colour then come from the
    // application.
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    const QColor tint =
        (widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::ButtonText);
    const QImage arrow = SymbolIcons::image(QStringLiteral("chevron.right"), tint, QSizeF(12, 12), ratio);
    return QIcon(QPixmap::fromImage(arrow));
}

} // namespace tolm
