#include "analysis/spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace scope {

namespace {

constexpr double FullScale = 32768.0;

// The sum of cosines that makes each window, over a period of `length` samples.
double windowValue(SpectrumWindow window, std::int32_t n, std::int32_t length) {
    const double phase = 2.0 * std::numbers::pi * n / length;
    switch (window) {
    case SpectrumWindow::Hann:
        return 0.5 - 0.5 * std::cos(phase);
    case SpectrumWindow::FlatTop:
        return 0.21557895 - 0.41663158 * std::cos(phase) + 0.277263158 * std::cos(2 * phase) -
               0.083578947 * std::cos(3 * phase) + 0.006947368 * std::cos(4 * phase);
    case SpectrumWindow::Rectangular:
        break;
    }
    return 1.0;
}

// Bins around DC that the window's own main lobe fills, where no tone is looked for.
std::int32_t dcLobeBins(SpectrumWindow window) {
    switch (window) {
    case SpectrumWindow::Hann:
        return 2;
    case SpectrumWindow::FlatTop:
        return 5;
    case SpectrumWindow::Rectangular:
        break;
    }
    return 1;
}

double sinc(double x) {
    return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

double toDbfs(double power) {
    return power > 0 ? std::max(Spectrum::FloorDbfs, 10.0 * std::log10(power)) : Spectrum::FloorDbfs;
}

} // namespace

struct Spectrum::Transform {
    explicit Transform(std::int32_t size)
        : config(kiss_fftr_alloc(size, 0, nullptr, nullptr)) {}
    ~Transform() { kiss_fftr_free(config); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    kiss_fftr_cfg config;
    std::vector<kiss_fft_cpx> bins;
};

Spectrum::Spectrum(std::int32_t size, SpectrumWindow window)
    : m_size(size)
    , m_window(window)
    , m_transform(std::make_unique<Transform>(size))
    , m_input(static_cast<std::size_t>(size))
    , m_power(static_cast<std::size_t>(binCount())) {
    assert(size >= SmallestSize && size <= LargestSize && (size & (size - 1)) == 0);
    m_transform->bins.resize(static_cast<std::size_t>(binCount()));
    fillWindow(m_coefficients, size);
    m_coefficientSum = 0;
    for (const float c : m_coefficients)
        m_coefficientSum += c;
}

Spectrum::~Spectrum() = default;

void Spectrum::fillWindow(std::vector<float>& coefficients, std::int32_t length) const {
    coefficients.resize(static_cast<std::size_t>(length));
    for (std::int32_t n = 0; n < length; ++n)
        coefficients[static_cast<std::size_t>(n)] = static_cast<float>(windowValue(m_window, n, length));
}

void Spectrum::add(std::span<const std::int16_t> samples) {
    if (samples.empty())
        return;
    const auto size = static_cast<std::size_t>(m_size);
    if (samples.size() > size)
        samples = samples.last(size);
    m_lastRunLength = static_cast<std::int32_t>(samples.size());
    // A short run has a window of its own length, and zeros after it.
    std::vector<float> shortWindow;
    const std::vector<float>* coefficients = &m_coefficients;
    double coefficientSum = m_coefficientSum;
    if (samples.size() < size) {
        fillWindow(shortWindow, static_cast<std::int32_t>(samples.size()));
        coefficients = &shortWindow;
        coefficientSum = 0;
        for (const float c : shortWindow)
            coefficientSum += c;
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
        m_input[i] = static_cast<float>(samples[i]) * (*coefficients)[i];
    std::fill(m_input.begin() + static_cast<std::ptrdiff_t>(samples.size()), m_input.end(), 0.0f);
    kiss_fftr(m_transform->config, m_input.data(), m_transform->bins.data());

    // A bin's amplitude is twice its magnitude over the window's sum (once for DC and for half
    // the rate, which have no mirror image), in full-scale units.
    ++m_runs;
    const double weight = 1.0 / (m_averagedRuns > 0 ? std::min(m_runs, m_averagedRuns) : m_runs);
    const double scale = 2.0 / (coefficientSum * FullScale);
    const std::size_t last = m_power.size() - 1;
    for (std::size_t k = 0; k <= last; ++k) {
        const kiss_fft_cpx bin = m_transform->bins[k];
        const double edge = (k == 0 || k == last) ? 0.5 : 1.0;
        const double amplitude = edge * scale * std::hypot(double{bin.r}, double{bin.i});
        m_power[k] += weight * (amplitude * amplitude - m_power[k]);
    }
}

void Spectrum::clear() {
    m_runs = 0;
    std::fill(m_power.begin(), m_power.end(), 0.0);
}

std::vector<double> Spectrum::levelsDbfs() const {
    std::vector<double> levels(m_power.size());
    std::transform(m_power.begin(), m_power.end(), levels.begin(), toDbfs);
    return levels;
}

std::optional<SpectrumPeak> Spectrum::highestPeak(double rate) const {
    if (m_runs == 0 || rate <= 0)
        return std::nullopt;
    // A bin stands out when it is above both neighbours and within 120 dB of the strongest bin:
    // further down lie only the rounding of the single-precision transform.
    const double strongest = *std::max_element(m_power.begin(), m_power.end());
    std::size_t peak = 0;
    for (auto k = static_cast<std::size_t>(dcLobeBins(m_window)); k + 1 < m_power.size(); ++k) {
        if (m_power[k] > m_power[k - 1] && m_power[k] >= m_power[k + 1] &&
            (peak == 0 || m_power[k] > m_power[peak]))
            peak = k;
    }
    if (peak == 0 || m_power[peak] <= strongest * 1e-12)
        return std::nullopt;

    const double below = std::sqrt(m_power[peak - 1]);
    const double top = std::sqrt(m_power[peak]);
    const double above = std::sqrt(m_power[peak + 1]);
    double offset = 0; // of the tone from the peak bin, in bins
    if (m_lastRunLength == m_size && m_window != SpectrumWindow::FlatTop) {
        // A tone d bins from bin k falls on the window's kernel: sinc(d) / (1 - d²) for Hann,
        // sinc(d) for none, so the ratio of the two largest bins gives d exactly.
        const double side = above >= below ? 1.0 : -1.0;
        const double ratio = std::max(above, below) / top;
        const double distance =
            m_window == SpectrumWindow::Hann ? (2.0 * ratio - 1.0) / (ratio + 1.0) : ratio / (1.0 + ratio);
        offset = side * std::clamp(distance, 0.0, 0.5);
    } else {
        // The flat-top peak, and any peak of a run padded with zeros, spans several bins and is
        // smooth at its top: the vertex of a parabola through the three log magnitudes.
        const double a = std::log(std::max(below, 1e-300));
        const double b = std::log(top);
        const double c = std::log(std::max(above, 1e-300));
        const double curve = a - 2.0 * b + c;
        offset = curve < 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    }
    // The kernel's height at the tone's distance, in bins of the window's own length.
    const double distance = offset * m_lastRunLength / m_size;
    double kernel = 1.0;
    if (m_window == SpectrumWindow::Hann)
        kernel = sinc(distance) / (1.0 - distance * distance);
    else if (m_window == SpectrumWindow::Rectangular)
        kernel = std::abs(sinc(distance));
    SpectrumPeak found;
    found.frequencyHz = (static_cast<double>(peak) + offset) * rate / m_size;
    found.levelDbfs = 20.0 * std::log10(top / kernel);
    return found;
}

} // namespace scope
