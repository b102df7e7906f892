#include "engine/recording.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace scope {

void Recording::Deleter::operator()(std::int16_t* values) const {
    std::free(values);
}

// A held array of zeros. calloc takes the zeros from fresh pages of the system, so a recording
// costs no time to create and commits memory only as far as it records.
Recording::HeldArray Recording::makeHeldArray() {
    auto* values =
        static_cast<std::int16_t*>(std::calloc(static_cast<std::size_t>(Capacity) + 1, sizeof(std::int16_t)));
    if (values == nullptr)
        throw std::bad_alloc();
    return HeldArray(values);
}

Recording::Recording()
    : m_left(makeHeldArray())
    , m_right(makeHeldArray()) {}

Recording::~Recording() = default;

std::int16_t Recording::leftAt(std::int32_t index) const {
    return index >= 0 && index <= Capacity ? m_left[static_cast<std::size_t>(index)] : 0;
}

std::int16_t Recording::rightAt(std::int32_t index) const {
    return index >= 0 && index <= Capacity ? m_right[static_cast<std::size_t>(index)] : 0;
}

void Recording::setOrigin(Origin origin, std::string name, std::int32_t rate) {
    m_origin = origin;
    m_originName = std::move(name);
    m_rate = rate;
}

void Recording::replace(std::span<const std::int16_t> left, std::span<const std::int16_t> right) {
    const std::size_t pairs = std::min({left.size(), right.size(), static_cast<std::size_t>(Capacity)});
    std::copy_n(left.begin(), pairs, m_left.get());
    std::copy_n(right.begin(), pairs, m_right.get());
    // A recording that fills every held index is full, with the next index on the last one, as
    // one recorded pair by pair would be.
    m_full = pairs == static_cast<std::size_t>(Capacity);
    m_nextIndex = static_cast<std::int32_t>(m_full ? pairs - 1 : pairs);
}

void Recording::startAgain() {
    m_nextIndex = 0;
    m_full = false;
}

void Recording::setProgress(std::int32_t nextIndex, bool full) {
    m_nextIndex = nextIndex;
    m_full = full;
}

} // namespace scope
