#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace scope {

// The window function a spectrum multiplies each run of samples by. Hann keeps the leakage of a
// tone to a few bins and finds its frequency best; Rectangular leaves the samples as they are
// (for a signal periodic in the run); FlatTop reads the level of a tone to within 0.01 dB wherever
// it falls between bins, at the price of a wider peak.
enum class SpectrumWindow : std::uint8_t { Hann, Rectangular, FlatTop };

// The strongest tone of a spectrum: its frequency and level interpolated between the bins.
struct SpectrumPeak {
    double frequencyHz = 0;
    double levelDbfs = 0; // the tone's amplitude against full scale (a full-scale sine is 0 dBFS)
};

// The magnitude spectrum of one channel, averaged over the runs of samples added to it.
//
// Levels are amplitudes against full scale: a sine of amplitude 32768 sample units reads 0 dBFS in
// its bin, whatever the window. Averaging is of power: each run's squared amplitudes go into the
// mean, with equal weights for the first `averagedRuns` runs and after that as an exponential mean
// over about as many (0: equal weights for every run since the last clear, as over the segments
// of a recording).
//
// Not thread-safe; one per channel. The FFT is kissfft's real transform.
class Spectrum {
public:
    static constexpr std::int32_t SmallestSize = 1024;
    static constexpr std::int32_t LargestSize = 65536;

    // `size` is a power of two from SmallestSize to LargestSize.
    Spectrum(std::int32_t size, SpectrumWindow window);
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    std::int32_t size() const { return m_size; }
    SpectrumWindow window() const { return m_window; }
    // Bins from 0 (DC) to size / 2 (half the rate), each rate / size wide.
    std::int32_t binCount() const { return m_size / 2 + 1; }
    std::int32_t runsAdded() const { return m_runs; }

    void setAveragedRuns(std::int32_t runs) { m_averagedRuns = runs; }
    // Adds the spectrum of the samples: the last `size` of them, or all of them with zeros after
    // when there are fewer (the window then spans the samples given). An empty run adds nothing.
    void add(std::span<const std::int16_t> samples);
    void clear();

    // The averaged level of each bin in dBFS; very small levels are held at FloorDbfs.
    static constexpr double FloorDbfs = -200.0;
    std::vector<double> levelsDbfs() const;
    // The highest bin that stands above both neighbours, away from DC (the window's own lobe
    // around bin 0 is skipped), interpolated between bins; nothing before a run is added or when
    // no bin stands out.
    std::optional<SpectrumPeak> highestPeak(double rate) const;

private:
    void fillWindow(std::vector<float>& coefficients, std::int32_t length) const;

    struct Transform;
    std::int32_t m_size;
    SpectrumWindow m_window;
    std::int32_t m_averagedRuns = 0;
    std::int32_t m_runs = 0;
    std::int32_t m_lastRunLength = 0; // in samples; shorter than size when padded with zeros
    std::unique_ptr<Transform> m_transform;
    std::vector<float> m_coefficients; // the window for a whole run of `size` samples
    double m_coefficientSum = 0;
    std::vector<float> m_input;
    std::vector<double> m_power; // mean squared amplitude per bin, in full-scale units
};

} // namespace scope
