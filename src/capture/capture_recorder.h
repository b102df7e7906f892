#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

#include "capture/sound_library.h"
#include "core/data_value.h"
#include "core/slot.h"

namespace scope {

// The capture component: starts and stops capture through the sound library and delivers every
// captured block, whole pairs only and in arrival order, on the GUI thread.
//
// The audio thread only copies each block into a preallocated ring (CaptureSink::audioBlock);
// a short timer on the GUI thread drains the ring into the block buffer and fires blockOutput.
// Every public function: call from the GUI thread only.
class CaptureRecorder : public QObject {
    Q_OBJECT
public:
    explicit CaptureRecorder(SoundLibrary& library, QObject* parent = nullptr);
    // Stops a running capture first, so that no block arrives once the recorder is gone.
    ~CaptureRecorder() override;

    // Opens the sound library; on failure errorOutput with its code, if any.
    void recordInit();
    // A new empty block buffer, then a stereo 16-bit capture at `rate`; on failure errorOutput
    // with the library's code, if any.
    void start(const DataValue& rate);
    // If the library is capturing: stop it and release the block buffer. Otherwise nothing.
    // Safe from inside blockOutput: the block being delivered stays valid until it returns.
    void stop();
    bool isRunning() const;

    // Delivers what the ring holds now, as blocks. The drain timer calls it; tests may too.
    // Does nothing while a block is being delivered.
    void deliverPending();

    // Output: one captured block as a stream value (the block buffer, positioned at 0).
    Slot<const DataValue&> blockOutput;
    // Output: a library error code, after recordInit or start.
    Slot<std::int32_t> errorOutput;
    // Output: pairs lost before they reached the program (ring full, or the library's overflow
    // flag), reported on the GUI thread before the next block is delivered.
    Slot<std::int64_t> lostPairsOutput;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scope
