#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace scope {

// What a recording is: both channels' held samples, how many pairs it holds, whether it has filled
// every held index, the rate it was made at and where it came from. The signal engine records
// into it while a recording mode is on; the review, the saves and the analysis of a review read
// it. The held arrays are allocated once, with the recording, and never resized, so recording
// allocates nothing.
//
// Not thread-safe: use it from one thread (the GUI thread).
class Recording {
public:
    // Held pairs: indices 0..Capacity-1 are recorded; one more index stays 0 for ever.
    static constexpr std::int32_t Capacity = 4'410'000;

    enum class Origin : std::uint8_t {
        None,    // nothing has been recorded or opened yet
        Capture, // recorded from a sound input
        File,    // read from an audio file
    };

    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The pairs held: nextIndex(), or Capacity once full.
    std::int32_t pairCount() const { return m_full ? Capacity : m_nextIndex; }
    bool isFull() const { return m_full; }
    bool isEmpty() const { return pairCount() == 0; }
    // The held pairs, one channel each.
    std::span<const std::int16_t> left() const {
        return {m_left.get(), static_cast<std::size_t>(pairCount())};
    }
    std::span<const std::int16_t> right() const {
        return {m_right.get(), static_cast<std::size_t>(pairCount())};
    }
    // Entries of the held arrays, also beyond the pairs held; 0 for an index outside 0..Capacity.
    std::int16_t leftAt(std::int32_t index) const;
    std::int16_t rightAt(std::int32_t index) const;

    // Pairs per second, 0 while unknown.
    std::int32_t rate() const { return m_rate; }
    Origin origin() const { return m_origin; }
    // The input it was recorded from or the file it was read from (UTF-8); may be empty.
    const std::string& originName() const { return m_originName; }
    // Says where the held pairs come from and at what rate.
    void setOrigin(Origin origin, std::string name, std::int32_t rate);

    // Makes these pairs the recording: the first Capacity of them, full when they fill it. Both
    // channels hold the same number of pairs (the shorter one's).
    void replace(std::span<const std::int16_t> left, std::span<const std::int16_t> right);

    // What the engine records with. The next pair recorded goes to index nextIndex(), which never
    // exceeds Capacity - 1: the pair that fills the last index makes the recording full instead.
    std::int32_t nextIndex() const { return m_nextIndex; }
    // A new recording from index 0; the held values stay until they are overwritten.
    void startAgain();
    void setProgress(std::int32_t nextIndex, bool full);
    std::int16_t* leftData() { return m_left.get(); }
    std::int16_t* rightData() { return m_right.get(); }

private:
    struct Deleter {
        void operator()(std::int16_t* values) const;
    };
    using HeldArray = std::unique_ptr<std::int16_t[], Deleter>;
    static HeldArray makeHeldArray();

    HeldArray m_left;
    HeldArray m_right;
    std::int32_t m_nextIndex = 0;
    bool m_full = false;
    std::int32_t m_rate = 0;
    Origin m_origin = Origin::None;
    std::string m_originName;
};

} // namespace scope
