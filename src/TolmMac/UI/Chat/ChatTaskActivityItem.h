#pragma once

#include "TolmCore/TolmComputerTaskSnapshot.h"

#include <QWidget>

namespace tolm {

// One entry of a computer task's activity list: its title, the command it ran when that differs from its
// text, and its text. The command and the text can be selected.
class ChatTaskActivityItem final : public QWidget {
    Q_OBJECT

public:
    explicit ChatTaskActivityItem(const TolmComputerTaskSnapshot::Item& item, QWidget* parent = nullptr);

    // The item's label as given (also when empty), else the name of its kind.
    static QString title(const TolmComputerTaskSnapshot::Item& item);
};

} // namespace tolm
