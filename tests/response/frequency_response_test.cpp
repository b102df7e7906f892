/*
 * Measures software devices whose response is known in advance and compares the result with the
 * formula. A logarithmic sweep is the reference; filter, gain and delay turn it into the device's
 * output, and measureFrequencyResponse gets both runs. Other tests check which points are marked
 * trusted, which inputs give no result, and that the CSV holds the trusted points. Sweep and
 * measurement have separate settings, so rate and range have to be set alike in both.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "biquad.h"
#include "response/frequency_response.h"
#include "response/log_sweep.h"

namespace scope {
namespace {

using Path = std::function<std::vector<std::int16_t>(const std::vector<std::int16_t>&)>;

// What a device does to the stimulus, in software.
std::vector<std::int16_t> delayed(const std::vector<std::int16_t>& input, std::int64_t pairs) {
    // A positive count shifts the samples later behind leading zeros, a negative one earlier with
    // zeros at the end: with 37, output[37] is input[0]; with -5, output[0] is input[5]. The
    // length stays the same, as the measurement requires, so samples shifted past either end are
    // dropped.
    std::vector<std::int16_t> output(input.size(), 0);
    for (std::size_t n = 0; n < input.size(); ++n) {
        // Signed, because n - pairs is below zero for the first samples of a delayed run.
        const auto from = static_cast<std::int64_t>(n) - pairs;
        if (from >= 0 && from < static_cast<std::int64_t>(input.size()))
            output[n] = input[static_cast<std::size_t>(from)];
    }
    return output;
}

// Rounds without clamping, so the product must fit 16 bits. The gains used here, 1.0 and -0.5,
// keep it in range.
std::vector<std::int16_t> scaled(const std::vector<std::int16_t>& input, double gain) {
    std::vector<std::int16_t> output(input.size());
    for (std::size_t n = 0; n < input.size(); ++n)
        output[n] = static_cast<std::int16_t>(std::nearbyint(input[n] * gain));
    return output;
}

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// The difference of two phases in degrees, taken the short way round.
double phaseDifference(double a, double b) {
    // 179 and -179 degrees are 2 apart, not 358: remainder(358, 360) is -2. Without this, a phase
    // near the wrap at 180 would fail on a tiny error.
    return std::remainder(a - b, 360.0);
}

// One software device with the rate and range to measure it at, and how far the readings may stray
// from its formula.
struct ResponseCase {
    const char* name;
    double rate;
    std::int64_t delayPairs; // of the device behind the reference
    test::Biquad filter;     // the device, before its delay
    double gain;
    double toHz; // the top of the sweep and of the measurement
    double magnitudeToleranceDb;
    double phaseToleranceDeg;
};

class FrequencyResponseTest : public ::testing::TestWithParam<ResponseCase> {};

// The device is a known filter, a delay and a gain applied to the sweep in software; the
// measurement reads the filter's own formula wherever the response is above -40 dB, and the delay.
// A sweep that stops well below half the rate leaves out where a filter's skirt goes, and with it
// whether the phase there is the skirt's or a delay's: at 96 kHz the sweep goes on to 45 kHz.
TEST_P(FrequencyResponseTest, ReadsTheDevicesFormulaAndDelay) {
    const ResponseCase& c = GetParam();
    LogSweepSettings sweep;
    sweep.rate = c.rate;
    sweep.seconds = 2;
    sweep.toHz = c.toHz;
    const std::vector<std::int16_t> reference = makeLogSweep(sweep);
    // Filter first, then gain, then delay. The filter's output is already rounded to 16 bits, and
    // the gain rounds once more, which is part of what the tolerances have to cover.
    const std::vector<std::int16_t> device = delayed(scaled(c.filter.apply(reference), c.gain), c.delayPairs);

    ResponseSettings settings;
    settings.rate = c.rate;
    settings.toHz = c.toHz;
    const auto response = measureFrequencyResponse(device, reference, settings);
    ASSERT_TRUE(response.has_value());
    // The count is signed: a device that leads its reference by 5 pairs reads -5.
    EXPECT_EQ(response->delayPairs, c.delayPairs);
    EXPECT_DOUBLE_EQ(response->delaySeconds, static_cast<double>(c.delayPairs) / c.rate);
    ASSERT_FALSE(response->points.empty());
    EXPECT_NEAR(response->points.front().frequencyHz, 20.0, 1e-9);
    // The points are spaced logarithmically from 20 Hz, so the last one need not fall on the top.
    // With 48 to the octave, the last step below 20000 Hz is number 478, at about 19897 Hz, inside
    // the allowed 20000 / 96 = 208 Hz.
    EXPECT_NEAR(response->points.back().frequencyHz, c.toHz, c.toHz / 96);
    int compared = 0;
    for (const ResponsePoint& point : response->points) {
        // The delay is not part of the expected phase, since the measurement reports it separately
        // and takes it out of the points. Left in, 37 pairs at 48 kHz would turn the phase at 1000
        // Hz by 277.5 degrees. A gain of -0.5 belongs to the response: -6.02 dB and half a turn of
        // phase.
        const std::complex<double> expected = c.gain * c.filter.response(point.frequencyHz, c.rate);
        const double expectedDb = 20 * std::log10(std::abs(expected));
        if (expectedDb < -40)
            continue;
        ++compared;
        EXPECT_TRUE(point.trusted) << point.frequencyHz;
        EXPECT_GT(point.coherence, 0.99) << point.frequencyHz;
        EXPECT_NEAR(point.magnitudeDb, expectedDb, c.magnitudeToleranceDb) << point.frequencyHz;
        EXPECT_NEAR(phaseDifference(point.phaseDeg, degrees(std::arg(expected))), 0.0, c.phaseToleranceDeg)
            << point.frequencyHz;
        // Phases are wrapped to one turn, with -180 excluded and 180 included, so each angle has a
        // single reading.
        EXPECT_GT(point.phaseDeg, -180.0);
        EXPECT_LE(point.phaseDeg, 180.0);
    }
    // Guards against an empty pass: without it, a response with hardly any points above -40 dB
    // would satisfy the loop.
    EXPECT_GT(compared, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FrequencyResponseTest,
    ::testing::Values(
        ResponseCase{"StraightPath", 48000, 0, test::Biquad{}, 1.0, 20000, 0.01, 0.1},
        ResponseCase{"Delayed", 48000, 37, test::Biquad{}, 1.0, 20000, 0.01, 0.1},
        ResponseCase{"Leading", 44100, -5, test::Biquad{}, 1.0, 20000, 0.01, 0.1},
        ResponseCase{"HalvedAndInverted", 48000, 0, test::Biquad{}, -0.5, 20000, 0.01, 0.1},
        ResponseCase{"CookbookLowpass", 48000, 0, test::lowpass(1000, 0.7071, 48000), 1.0, 20000, 0.05, 0.5},
        ResponseCase{"ResonantLowpassDelayed", 48000, 480, test::resonanceLowpass(1000, 3, 48000), 1.0, 20000,
                     0.05, 0.5},
        ResponseCase{"HighLowpassAt96k", 96000, 3, test::lowpass(8000, 1.5, 96000), 1.0, 45000, 0.05, 0.5}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) { return std::string(info.param.name); });

// Noise that swamps the device's output where the filter has taken the stimulus away leaves those
// points untrusted, and those where the stimulus comes through trusted.
TEST(FrequencyResponseQualityTest, PointsDrownedInNoiseAreNotTrusted) {
    LogSweepSettings sweep;
    sweep.seconds = 2;
    const std::vector<std::int16_t> reference = makeLogSweep(sweep);
    std::vector<std::int16_t> device = test::lowpass(500, 0.7071, 48000).apply(reference);
    // A fixed seed gives the same noise on each run, so the trust limits are not tested against a
    // moving target.
    std::mt19937 source(3);
    std::normal_distribution<double> noise(0.0, 300.0);
    for (std::int16_t& sample : device)
        sample =
            static_cast<std::int16_t>(std::clamp(std::nearbyint(sample + noise(source)), -32768.0, 32767.0));
    const auto response = measureFrequencyResponse(device, reference, ResponseSettings{});
    ASSERT_TRUE(response.has_value());
    // The filter has taken away about 50 dB by 8000 Hz, far under the noise. Between 200 and 8000
    // Hz trust is lost somewhere along the slope, and that point is left open.
    for (const ResponsePoint& point : response->points) {
        if (point.frequencyHz < 200) {
            EXPECT_TRUE(point.trusted) << point.frequencyHz << " " << point.coherence;
        }
        if (point.frequencyHz > 8000) {
            EXPECT_FALSE(point.trusted) << point.frequencyHz << " " << point.coherence;
        }
    }
}

// A sweep that covers less than the measured range leaves the rest untrusted: the reference
// carried nothing there.
TEST(FrequencyResponseQualityTest, PointsOutsideTheStimulusAreNotTrusted) {
    LogSweepSettings sweep;
    sweep.fromHz = 200;
    sweep.toHz = 5000;
    sweep.seconds = 1;
    const std::vector<std::int16_t> reference = makeLogSweep(sweep);
    // The reference serves as its own device, a perfect path, so a point can lose trust only for
    // lack of stimulus.
    const auto response = measureFrequencyResponse(reference, reference, ResponseSettings{});
    ASSERT_TRUE(response.has_value());
    for (const ResponsePoint& point : response->points) {
        // The limits keep clear of the sweep's ends at 200 and 5000 Hz, where the stimulus fades
        // and either verdict is acceptable.
        if (point.frequencyHz < 50 || point.frequencyHz > 15000) {
            EXPECT_FALSE(point.trusted) << point.frequencyHz;
        }
        if (point.frequencyHz > 250 && point.frequencyHz < 4500) {
            EXPECT_TRUE(point.trusted) << point.frequencyHz;
        }
    }
}

// Each case breaks one precondition and must give an empty optional instead of a response. A
// reference one sample short is already a mismatch.
TEST(FrequencyResponseTest, NothingFromRunsThatCannotBeMeasured) {
    LogSweepSettings sweep;
    sweep.seconds = 0.5;
    const std::vector<std::int16_t> reference = makeLogSweep(sweep);
    const std::vector<std::int16_t> silence(reference.size(), 0);
    const std::vector<std::int16_t> shorter(reference.begin(), reference.end() - 1);
    ResponseSettings wide;
    wide.toHz = 30000;
    struct Case {
        const char* name;
        // The spans do not own their samples, so the vectors above must outlive the loop.
        std::span<const std::int16_t> device;
        std::span<const std::int16_t> reference;
        ResponseSettings settings;
    };
    for (const Case& c :
         {Case{"lengths differ", reference, shorter, {}}, Case{"silent reference", reference, silence, {}},
          Case{"too short", std::span(reference).first(100), std::span(reference).first(100), {}},
          Case{"range above half the rate", reference, reference, wide}})
        EXPECT_FALSE(measureFrequencyResponse(c.device, c.reference, c.settings).has_value()) << c.name;
}

// Returns the rows as numbers and puts the first line into `header`. It is strict: a field that is
// empty, or has anything after its number, fails the calling test.
std::vector<std::vector<double>> parseCsv(const std::string& text, std::string& header) {
    std::istringstream lines(text);
    std::getline(lines, header);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::size_t start = 0;
        while (start <= line.size()) {
            // For the last field find() gives npos, which min() turns into the line's end; start
            // then becomes size + 1 and ends the loop. A trailing comma leaves start equal to
            // size, so the empty field after it is still visited and rejected.
            const std::size_t comma = std::min(line.find(',', start), line.size());
            double value = 0;
            const auto [end, error] = std::from_chars(line.data() + start, line.data() + comma, value);
            EXPECT_EQ(error, std::errc{}) << line;
            EXPECT_EQ(end, line.data() + comma) << line;
            row.push_back(value);
            start = comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FrequencyResponseCsvTest, WritesTheTrustedPointsUnderItsHeader) {
    FrequencyResponse response;
    // The third point is untrusted and must be missing from the file, so three rows are expected
    // from four points.
    response.points = {{20, -0.5, 12.25, 1.0, true},
                       {25.5, -3.25, -179.5, 0.99, true},
                       {30, -80, 45, 0.2, false},
                       {19999.5, -42.125, 170.0625, 0.97, true}};
    std::string header;
    const auto rows = parseCsv(frequencyResponseCsv(response), header);
    EXPECT_EQ(header, "frequency_hz,magnitude_db,phase_deg");
    std::vector<ResponsePoint> trusted;
    for (const ResponsePoint& point : response.points)
        if (point.trusted)
            trusted.push_back(point);
    // Stops the test here on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(rows.size(), trusted.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u);
        // The tolerances are half a unit of the last decimal: three decimals for frequency and
        // phase, four for magnitude.
        EXPECT_NEAR(rows[i][0], trusted[i].frequencyHz, 5e-4);
        EXPECT_NEAR(rows[i][1], trusted[i].magnitudeDb, 5e-5);
        EXPECT_NEAR(rows[i][2], trusted[i].phaseDeg, 5e-4);
    }
}

} // namespace
} // namespace scope
