/*
 * Drives an integer edit box with key presses, direct insertions and a hand-built key event, and
 * checks the text, caret, value and enter signal that come out. The typing table pins down which
 * unfinished texts may stand in the box, while the later tests show that such a text can stand
 * there and still have no value. Each test builds its own box, so no state passes between them.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "panel/integer_edit.h"

namespace scope {
namespace {

struct TypingCase {
    const char16_t* start;
    int caret;
    // A refused character drops out alone and keeps what was typed before it: "$fg" ends as "$f",
    // and "12ab" as "12".
    const char16_t* typed;
    const char16_t* text;
    // An accepted key moves the caret by one, a refused one leaves it: "-" at 0 in "12" gives 1,
    // while "k" at 2 in "1234" stays at 2.
    int caretAfter;
};

// Each character is typed as a key press at the caret, as the user would type it.
const TypingCase typingCases[] = {
    {u"44100", 5, u"k", u"44100", 5}, {u"", 0, u"k", u"", 0},        {u"", 0, u"-5", u"-5", 2},
    {u"", 0, u"+600", u"+600", 4},    {u"12", 2, u"-", u"12", 2},    {u"12", 0, u"-", u"-12", 1},
    {u"-12", 3, u"-", u"-12", 3},     {u"12", 1, u" ", u"12", 1},    {u"", 0, u"$fF", u"$fF", 3},
    {u"", 0, u"$fg", u"$f", 2},       {u"", 0, u"0X1f", u"0X1f", 4}, {u"", 0, u"12ab", u"12", 2},
    {u"1234", 2, u"k", u"1234", 2},   {u"", 0, u"+", u"+", 1},       {u"", 0, u"++", u"+", 1},
    {u"", 0, u"$", u"$", 1},
};

class IntegerEditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(IntegerEditTyping, KeepsOnlyTextsThatCanBecomeNumbers) {
    const TypingCase& testCase = GetParam();
    IntegerEdit edit;
    edit.setText(QString::fromUtf16(testCase.start));
    // Must follow setText, which puts the caret at the end of the new text.
    edit.setCursorPosition(testCase.caret);
    QTest::keyClicks(&edit, QString::fromUtf16(testCase.typed));
    EXPECT_EQ(edit.text(), QString::fromUtf16(testCase.text));
    EXPECT_EQ(edit.cursorPosition(), testCase.caretAfter);
}

INSTANTIATE_TEST_SUITE_P(Keys, IntegerEditTyping, ::testing::ValuesIn(typingCases));

TEST(IntegerEdit, DeletingEverythingLeavesAnEmptyBoxWithoutValue) {
    IntegerEdit edit;
    edit.setText(QStringLiteral("12"));
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_FALSE(edit.value().has_value());
}

TEST(IntegerEdit, ValueFollowsTheNumberRule) {
    const std::pair<const char16_t*, std::optional<std::int32_t>> cases[] = {
        {u"", std::nullopt}, {u"-", std::nullopt}, {u"0x", std::nullopt}, {u"$1f", 31},
        {u"-40", -40},       {u"0X10", 16},        {u"44100", 44100},
    };
    // One box serves all rows, so a value kept from an earlier text would show up as a mismatch.
    IntegerEdit edit;
    for (const auto& [text, expected] : cases) {
        edit.setText(QString::fromUtf16(text));
        EXPECT_EQ(edit.value(), expected) << edit.text().toStdString();
    }
}

TEST(IntegerEdit, PastedTextWithoutValueIsRefused) {
    IntegerEdit edit;
    edit.setText(QStringLiteral("500"));
    // With everything selected, insert replaces the whole text; a refused insert must also leave
    // the selected "500" in place.
    edit.selectAll();
    edit.insert(QStringLiteral("5 00"));
    EXPECT_EQ(edit.text(), QStringLiteral("500"));
    edit.selectAll();
    edit.insert(QStringLiteral("$1F4"));
    EXPECT_EQ(edit.text(), QStringLiteral("$1F4"));
}

TEST(IntegerEdit, EnterIsReportedAndSwallowed) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        IntegerEdit edit;
        int enters = 0;
        QObject::connect(&edit, &IntegerEdit::enterPressed, [&enters] { ++enters; });
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // A key event starts out accepted, so the flag is cleared first; otherwise the check below
        // would pass even if the box ignored the key.
        press.ignore();
        QApplication::sendEvent(&edit, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(enters, 1);
    }
}

TEST(IntegerEdit, OtherKeysAreNotReportedAsEnter) {
    IntegerEdit edit;
    int enters = 0;
    QObject::connect(&edit, &IntegerEdit::enterPressed, [&enters] { ++enters; });
    QTest::keyClicks(&edit, QStringLiteral("12"));
    QTest::keyClick(&edit, Qt::Key_Tab);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(enters, 0);
}

} // namespace
} // namespace scope
