/*
 * Simulates mouse drags on a span selector and checks the start and width it derives from them. A
 * test sets the mouse position in a variable that the selector reads through its source function,
 * then sends a press or a release. The release settles the span and calls the handler, so the
 * order of moving the mouse and sending the input matters.
 */
#include <gtest/gtest.h>

#include "panel/span_selector.h"

namespace scope {
namespace {

// The start is the smaller of the two positions and the width their distance, so dragging 300 to
// 100 gives 100 and 200, just as 100 to 300 does.
struct SpanCase {
    std::int32_t pressX;
    std::int32_t releaseX;
    std::int32_t start;
    std::int32_t width;
};

const SpanCase spanCases[] = {
    {100, 300, 100, 200}, {300, 100, 100, 200}, {250, 250, 250, 0},
    {0, 517, 0, 517},     {-20, 40, -20, 60},   {32767, -32768, -32768, 65535},
};

class SpanSelectorTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanSelectorTest, ComputesStartAndWidthAtRelease) {
    const SpanCase& testCase = GetParam();
    SpanSelector selector;
    std::int32_t mouseX = 0;
    selector.mouseXSource = [&mouseX] { return mouseX; };
    int releases = 0;
    // No row expects -1, so a handler that never ran can't pass for a right result.
    std::int32_t startSeen = -1;
    std::int32_t widthSeen = -1;
    selector.onRelease = [&] {
        ++releases;
        // Reading inside the handler proves that the span is already up to date when the handler
        // runs.
        startSeen = selector.selectionStart();
        widthSeen = selector.selectionWidth();
    };

    mouseX = testCase.pressX;
    selector.input(MouseButtonAction::Pressed);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(selector.pressX(), testCase.pressX);
    mouseX = testCase.releaseX;
    selector.input(MouseButtonAction::Released);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(selector.releaseX(), testCase.releaseX);
    EXPECT_EQ(startSeen, testCase.start);
    EXPECT_EQ(widthSeen, testCase.width);
}

INSTANTIATE_TEST_SUITE_P(Drags, SpanSelectorTest, ::testing::ValuesIn(spanCases));

TEST(SpanSelector, KeepsTheSpanUntilTheNextReleaseAndThePressForIt) {
    SpanSelector selector;
    std::int32_t mouseX = 40;
    selector.mouseXSource = [&mouseX] { return mouseX; };
    selector.input(MouseButtonAction::Pressed);
    mouseX = 10;
    selector.input(MouseButtonAction::Released);
    // A new press changes no data point until its release.
    mouseX = 400;
    selector.input(MouseButtonAction::Pressed);
    EXPECT_EQ(selector.selectionStart(), 10);
    EXPECT_EQ(selector.selectionWidth(), 30);
    // A second release without a press measures from the last press.
    mouseX = 350;
    selector.input(MouseButtonAction::Released);
    mouseX = 450;
    selector.input(MouseButtonAction::Released);
    // The press at 400 still counts: the release at 450 gives 400 and 50. Measured from the
    // release at 350 it would be 350 and 100.
    EXPECT_EQ(selector.selectionStart(), 400);
    EXPECT_EQ(selector.selectionWidth(), 50);
}

TEST(SpanSelector, StartsAtZeroAndReadsZeroWithoutSource) {
    SpanSelector selector;
    EXPECT_EQ(selector.pressX(), 0);
    EXPECT_EQ(selector.releaseX(), 0);
    int releases = 0;
    selector.onRelease = [&releases] { ++releases; };
    EXPECT_EQ(releases, 0);
    // With no source set, the release position reads as 0, and the handler still runs.
    selector.input(MouseButtonAction::Released);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(selector.selectionWidth(), 0);
}

} // namespace
} // namespace scope
