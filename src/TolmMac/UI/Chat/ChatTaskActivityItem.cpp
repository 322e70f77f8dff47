/*
 * Builds a static column of labels for one task entry: a heading, the command where it adds
 * something, and the text. The entry is read only during construction, so a changed entry needs a
 * new widget.
 */
#include "TolmMac/UI/Chat/ChatTaskActivityItem.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QVBoxLayout>

namespace tolm {

namespace {

// The label is returned without a parent; adding it to the column's layout gives it to the item
// widget, which then deletes it.
ThemedLabel* selectableLine(const QString& text, const QString& name) {
    auto* label = new ThemedLabel(text, 12, Theme::Name::ink);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Mouse selection only: Tab moves between the card's controls, not through every line of its activity.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(text);
    return label;
}

} // namespace

QString ChatTaskActivityItem::title(const TolmComputerTaskSnapshot::Item& item) {
    using Kind = TolmComputerTaskSnapshot::Item::Kind;
    // Tests whether a label is present, not whether it has text, so an empty label gives an empty
    // heading rather than the name of the kind.
    if (item.label) {
        return *item.label;
    }
    switch (item.kind) {
    case Kind::output:
        return tr("Output");
    case Kind::status:
        return tr("Status");
    case Kind::review:
        return tr("Review");
    case Kind::tool:
        return tr("Tool");
    case Kind::command:
        return tr("Command");
    }
    return {};
}

ChatTaskActivityItem::ChatTaskActivityItem(const TolmComputerTaskSnapshot::Item& item, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chat.task.item"));
    setProperty("itemID", item.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    auto* heading = new ThemedLabel(title(item), 11, Theme::Name::secondary, QFont::Medium);
    heading->setObjectName(QStringLiteral("chat.task.item.title"));
    column->addWidget(heading);
    // An entry whose text is just its command shows it once. With command "ls" and text "a.txt"
    // both lines appear, the command first.
    if (item.command && *item.command != item.text) {
        QLabel* command = selectableLine(*item.command, QStringLiteral("chat.task.item.command"));
        command->setFont(Fonts::code(12));
        column->addWidget(command);
    }
    column->addWidget(selectableLine(item.text, QStringLiteral("chat.task.item.text")));
}

} // namespace tolm
