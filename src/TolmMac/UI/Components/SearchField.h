#pragma once

#include <QLineEdit>

namespace tolm {

// A borderless search entry drawn on its container's fill, in the theme's colours of either look.
class SearchField final : public QLineEdit {
    Q_OBJECT

public:
    SearchField(const QString& placeholder, const QString& accessibleName, double pixelSize,
                QWidget* parent = nullptr);
};

} // namespace tolm
