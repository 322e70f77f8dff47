#pragma once

#include "TolmMac/App/AppPage.h"

class QWidget;

namespace tolm {

// Makes the views the shell shows, each over the narrow models it reads; a view is made afresh every time
// it is shown and belongs to the given parent.
class ShellPages {
public:
    virtual ~ShellPages() = default;

    virtual QWidget* page(AppPage page, QWidget* parent) = 0;
    virtual QWidget* onboarding(QWidget* parent) = 0;
    // The chat search panel, covering the parent.
    virtual QWidget* chatSearch(QWidget* parent) = 0;
};

} // namespace tolm
