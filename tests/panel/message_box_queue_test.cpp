#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "panel/message_box_queue.h"

namespace scope {
namespace {

TEST(MessageBoxQueue, ShowsOneBoxAtATimeInTheOrderAskedAndReturnsAtOnce) {
    QWidget owner;
    owner.show();
    MessageBoxQueue boxes(&owner);
    // Each call returns while its box is still open: no event loop of its own runs inside it.
    boxes.show(QStringLiteral("Первый"), QStringLiteral("один"));
    ASSERT_NE(boxes.openBox(), nullptr);
    EXPECT_TRUE(boxes.openBox()->isVisible());
    boxes.show(QStringLiteral("Второй"), QStringLiteral("два"));
    boxes.show(QStringLiteral("Третий"), QStringLiteral("три"));
    EXPECT_EQ(boxes.waiting(), 2u);

    std::vector<QString> seen;
    while (QMessageBox* box = boxes.openBox()) {
        seen.push_back(box->windowTitle() + QLatin1Char(' ') + box->text());
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box->buttons().size(), 1);
        box->buttons().front()->click();
        QApplication::processEvents();
    }
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Первый один"), QStringLiteral("Второй два"),
                                          QStringLiteral("Третий три")}));
    EXPECT_EQ(boxes.waiting(), 0u);
    // With nothing open, the next box opens at once.
    boxes.show(QStringLiteral("Четвёртый"), QStringLiteral("четыре"));
    ASSERT_NE(boxes.openBox(), nullptr);
    EXPECT_EQ(boxes.openBox()->windowTitle(), QStringLiteral("Четвёртый"));
}

} // namespace
} // namespace scope
