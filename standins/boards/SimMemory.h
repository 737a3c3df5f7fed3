// The board's installed display memory behind the frame-buffer aperture, which may be larger:
// above the installed size the memory repeats (the address lines it lacks are not decoded)
// or is absent (reads give whatever the data bus last carried, writes are lost). Reads come
// back with their bits slipped by one place while the read delay of the memory option dword
// (0x1E44 bits 0-3, again in 5-8) lies outside the range that the memory passes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "standins/boards/FrameBufferModel.h"

namespace standin::boards {

class SimMemory : public FrameBufferModel {
public:
    enum class Above { kRepeats, kAbsent };
    // The memory option dword as the board holds it.
    using OptionRead = std::function<uint32_t()>;

    SimMemory(uint32_t installedBytes, Above above, OptionRead option);

    // Delays first to last read right (first > last: none does); every delay does at first.
    void SetPassingDelays(uint32_t first, uint32_t last);
    // The dword that the memory holds for an aperture offset (0 where none is installed).
    uint32_t Word(uint32_t offset) const;

    bool Read(uint32_t offset, uint32_t bytes, uint32_t* value) override;
    bool Write(uint32_t offset, uint32_t bytes, uint32_t value) override;

private:
    // The installed byte that an aperture offset reaches, or -1.
    int64_t Cell(uint32_t offset) const;
    bool DelayPasses() const;

    std::vector<uint8_t> memory_;
    Above above_;
    OptionRead option_;
    uint32_t firstPassing_ = 0;
    uint32_t lastPassing_ = 15;
    uint32_t bus_ = 0;  // the last value on the data lines
};

}  // namespace standin::boards
