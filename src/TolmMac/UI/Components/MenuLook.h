#pragma once

class QMenu;

namespace tolm {

// Menus are windows of their own and do not take the colours of the window that opens them: this gives a
// menu the theme's colours, in the current look and in every later one.
namespace MenuLook {

void follow(QMenu* menu);

} // namespace MenuLook

} // namespace tolm
