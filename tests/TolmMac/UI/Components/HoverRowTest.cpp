#include "TolmMac/UI/Components/HoverRow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

class PlainRow final : public HoverRow {
public:
    PlainRow() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

struct KeyRow {
    const char* name;
    Qt::Key key;
    int clicks;
    friend void PrintTo(const KeyRow& row, std::ostream* out) { *out << row.name; }
};

class HoverRowKeyTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(HoverRowKeyTest, ReturnEnterAndSpacePressTheRowOnceAndOtherKeysPassOn) {
    PlainRow row;
    row.show();
    row.setFocus();
    QSignalSpy clicked(&row, &QAbstractButton::clicked);
    QTest::keyClick(&row, GetParam().key);
    EXPECT_EQ(clicked.size(), GetParam().clicks);

    row.setEnabled(false);
    QTest::keyClick(&row, GetParam().key);
    EXPECT_EQ(clicked.size(), GetParam().clicks) << "a disabled row is never pressed";
}

INSTANTIATE_TEST_SUITE_P(Keys, HoverRowKeyTest,
                         ::testing::Values(KeyRow{"returnKey", Qt::Key_Return, 1},
                                           KeyRow{"enterKey", Qt::Key_Enter, 1},
                                           KeyRow{"space", Qt::Key_Space, 1},
                                           KeyRow{"escape", Qt::Key_Escape, 0},
                                           KeyRow{"letter", Qt::Key_A, 0}, KeyRow{"arrow", Qt::Key_Down, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HoverRowTest, KnowsWhileThePointerIsOverIt) {
    PlainRow row;
    row.resize(200, 30);
    row.show();
    EXPECT_FALSE(row.hovered());
    const QPointF inside(10, 10);
    QEnterEvent enter(inside, inside, row.mapToGlobal(inside));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.hovered());
    EXPECT_TRUE(row.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(row.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace tolm
