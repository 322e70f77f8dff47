#pragma once

#include <QProxyStyle>

namespace tolm {

// The desktop's own style, with the menu bar's overflow arrow drawn from the application's symbols. The
// stock arrow is a picture file, and reading it loads every image format plugin the system has (with their
// libraries) while the window is still being built.
class ApplicationStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Sets it as the application's style, over the style the desktop chose.
    static void install();

    explicit ApplicationStyle(const QString& base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace tolm
