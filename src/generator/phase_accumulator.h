#pragma once

#include <cstdint>

namespace scope {

// The phase of a periodic waveform kept exactly: in units of 1 / (rate × 1000) of a cycle, so that
// a frequency in whole millihertz advances it by a whole number of units per sample and no
// rounding ever builds up. After n samples at f millihertz the phase is (f × n) mod (rate × 1000)
// units, exactly, however long the generator runs.
class PhaseAccumulator {
public:
    // `rate` pairs per second, above 0.
    explicit PhaseAccumulator(std::int32_t rate)
        : m_modulus(std::int64_t{rate} * 1000) {}

    // The units of one whole cycle.
    std::int64_t modulus() const { return m_modulus; }
    // The phase now, in units (0 to modulus - 1).
    std::int64_t units() const { return m_units; }
    // The phase now, in cycles (0 to just below 1).
    double cycles() const { return static_cast<double>(m_units) / static_cast<double>(m_modulus); }

    // The phase moves on by one sample at `milliHz` (0 to half the rate).
    void advance(std::int64_t milliHz) {
        m_units += milliHz;
        if (m_units >= m_modulus)
            m_units -= m_modulus;
    }
    // Sets the phase, in units; any integer, taken modulo a cycle.
    void set(std::int64_t units) {
        m_units = units % m_modulus;
        if (m_units < 0)
            m_units += m_modulus;
    }

private:
    std::int64_t m_modulus;
    std::int64_t m_units = 0;
};

} // namespace scope
