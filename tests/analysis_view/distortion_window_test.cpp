#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis_view/analysis_window.h"
#include "analysis_view/distortion_texts.h"

namespace scope {
namespace {

constexpr std::int32_t Rate = 48000;

std::vector<std::int16_t> sineWithHarmonic(std::size_t count, double hz, double amplitude, double second) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double value = amplitude * (std::sin(2 * std::numbers::pi * hz * t) +
                                          second * std::sin(4 * std::numbers::pi * hz * t + 0.3));
        samples[i] = static_cast<std::int16_t>(std::nearbyint(value));
    }
    return samples;
}

// A review of a sine with 1 % of its second harmonic on the left and silence on the right: the
// distortion table reads 1 % on the left and nothing on the right, and a review of a clean sine
// after it reads that one.
TEST(AnalysisDistortionTest, AReviewShowsEachChannelsDistortion) {
    QSettings().clear();
    PairHistory livePairs;
    AnalysisWindow window(nullptr, livePairs);
    window.views()->setCurrentWidget(window.distortionTable());
    const auto left = sineWithHarmonic(20000, 997, 16000, 0.01);
    const std::vector<std::int16_t> silence(left.size(), 0);
    window.showReview(left, silence, 0, Rate);

    ASSERT_TRUE(window.result().leftDistortion.has_value());
    EXPECT_NEAR(window.result().leftDistortion->thdPercent(), 1.0, 0.01);
    EXPECT_FALSE(window.result().rightDistortion.has_value());
    const QStringList leftTexts = distortionTexts(window.result().leftDistortion);
    QTableWidget* table = window.distortionTable();
    ASSERT_EQ(table->rowCount(), static_cast<int>(leftTexts.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        EXPECT_EQ(table->item(row, 0)->text(), leftTexts.at(row));
        EXPECT_EQ(table->item(row, 1)->text(), QStringLiteral("—"));
    }
    EXPECT_TRUE(table->item(0, 0)->text().contains(QStringLiteral(" % · -40,")));

    window.showReview(sineWithHarmonic(20000, 997, 16000, 0.0), left, 0, Rate);
    ASSERT_TRUE(window.result().leftDistortion.has_value());
    EXPECT_LT(window.result().leftDistortion->thdPercent(), 0.01);
    ASSERT_TRUE(window.result().rightDistortion.has_value());
    EXPECT_NEAR(window.result().rightDistortion->thdPercent(), 1.0, 0.01);
    EXPECT_EQ(table->item(0, 1)->text(), distortionTexts(window.result().rightDistortion).at(0));
}

// The sine fits are made only while the distortion tab is shown: behind another tab a review
// measures no distortion, and bringing the tab forward measures the review held at once.
TEST(AnalysisDistortionTest, IsMeasuredWhenItsTabComesForward) {
    QSettings().clear();
    PairHistory livePairs;
    AnalysisWindow window(nullptr, livePairs);
    window.views()->setCurrentIndex(0);
    const auto left = sineWithHarmonic(20000, 997, 16000, 0.01);
    window.showReview(left, left, 0, Rate);
    EXPECT_FALSE(window.result().leftDistortion.has_value());
    EXPECT_FALSE(window.result().rightDistortion.has_value());

    window.views()->setCurrentWidget(window.distortionTable());
    ASSERT_TRUE(window.result().leftDistortion.has_value());
    EXPECT_NEAR(window.result().leftDistortion->thdPercent(), 1.0, 0.01);
    ASSERT_TRUE(window.result().rightDistortion.has_value());
    EXPECT_EQ(window.distortionTable()->item(0, 1)->text(),
              distortionTexts(window.result().rightDistortion).at(0));

    // Sent behind again, a new review leaves the distortion unmeasured rather than stale.
    window.views()->setCurrentIndex(0);
    window.showReview(sineWithHarmonic(20000, 997, 16000, 0.0), left, 0, Rate);
    EXPECT_FALSE(window.result().leftDistortion.has_value());
}

} // namespace
} // namespace scope
