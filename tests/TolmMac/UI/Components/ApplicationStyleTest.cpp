/*
 * Installs the application style twice and checks that the desktop style is wrapped only once. It
 * then builds a menu bar and checks that no image format plugin got mapped into the process, while
 * the overflow arrow still yields a pixmap.
 */
#include "TolmMac/UI/Components/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace tolm {
namespace {

bool imagePluginLoaded() {
    // Linux lists the files mapped into this process here, so a loaded plugin shows by its
    // directory. If the list can't be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(ApplicationStyleTest, AMenuBarIsBuiltWithoutLoadingImagePluginsAndKeepsItsOverflowArrow) {
    if (imagePluginLoaded()) {
        GTEST_SKIP() << "an earlier test of this process loaded the image plugins";
    }
    const QString desktopStyle = QApplication::style()->name();
    ApplicationStyle::install();
    ApplicationStyle::install();
    auto* style = qobject_cast<ApplicationStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), desktopStyle);
    {
        QMenuBar bar;
        bar.addMenu(QStringLiteral("Go"));
        EXPECT_FALSE(imagePluginLoaded());
        const QIcon arrow = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        EXPECT_FALSE(arrow.pixmap(12, 12).isNull());
    }
    // The style belongs to the whole process, so later tests get one of the starting name back.
    // The menu bar is already gone by then.
    QApplication::setStyle(QStyleFactory::create(desktopStyle));
}

} // namespace
} // namespace tolm
