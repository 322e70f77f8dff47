/*
 * Clicks rows and presses keys in a list view and records its chosen signal, whose first argument
 * is the row number, to show that a disabled row is not reported.
 */
#include "TolmMac/UI/Components/RowListView.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace tolm {
namespace {

TEST(RowListViewTest, ARowIsChosenByClickOrKeyUnlessItsModelDisablesIt) {
    QStandardItemModel model;
    for (const char* title : {"First", "Header", "Third"}) {
        model.appendRow(new QStandardItem(QString::fromLatin1(title)));
    }
    // Without flags the row is not enabled, so three clicks yield two signals, for rows 0 and 2.
    model.item(1)->setFlags(Qt::NoItemFlags);
    RowListView view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    QSignalSpy chosen(&view, &RowListView::chosen);

    for (int row = 0; row < model.rowCount(); ++row) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(row, 0)).center());
    }
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 0);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2);

    chosen.clear();
    view.setFocus();
    view.setCurrentIndex(model.index(2, 0));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(&view, key);
    }
    EXPECT_EQ(chosen.size(), 3);
    // A direct call skips mouse and keyboard handling, so choose() has to refuse the row itself.
    view.choose(1);
    EXPECT_EQ(chosen.size(), 3) << "a disabled row is never chosen";
}

} // namespace
} // namespace tolm
