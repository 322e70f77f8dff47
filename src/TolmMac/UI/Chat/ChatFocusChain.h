#pragma once

#include <QList>

class QWidget;

namespace tolm {

// Keeps the views of a list that are made in any order, as it scrolls, in the order of the list for Tab and
// Shift+Tab.
class ChatFocusChain final {
public:
    ChatFocusChain() = delete;

    // Puts the widgets in and under `views` that take focus just after `anchor`, view after view in the order
    // given, those of one view in the order they already have among themselves. Touches the chain only where
    // it differs.
    static void follow(QWidget* anchor, const QList<QWidget*>& views);
};

} // namespace tolm
