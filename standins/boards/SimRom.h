// The board's expansion ROM: it shows at the start of the frame-buffer aperture while PCI
// 0x30 holds the frame buffer's address with its enable bit 0 and bit 30 of the option word
// (PCI 0x40) is set; then reads come from the ROM (0xFF past its end) and writes are lost.
// The image is what a test builds: signature, the block pointer at 0x7FFC, parameter blocks,
// the PCI data structure, the board byte at 0x7FF1, the VGA signature and TV marker.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "standins/boards/FrameBufferModel.h"

namespace standin::boards {

class SimRom : public FrameBufferModel {
public:
    static constexpr uint32_t kSize = 0x10000;
    // Reads a configuration dword (byte offset) of the board.
    using ConfigRead = std::function<uint32_t(uint32_t offset)>;

    SimRom(uint32_t frameBufferPhysical, ConfigRead config);

    std::vector<uint8_t>& Image() { return image_; }
    void Put(uint32_t at, std::initializer_list<uint8_t> bytes);
    void Put16(uint32_t at, uint16_t value);
    void Put32(uint32_t at, uint32_t value);
    // A parameter block of the given bytes (0-1 the marks and 2 the length are set here) with
    // its last byte making the sum 0 unless `broken`.
    void PutBlock(uint32_t at, std::vector<uint8_t> block, bool broken = false);
    bool Shown() const;
    // Reads while shown.
    uint64_t Reads() const { return reads_; }

    bool Read(uint32_t offset, uint32_t bytes, uint32_t* value) override;
    bool Write(uint32_t offset, uint32_t bytes, uint32_t value) override;

private:
    uint32_t frameBufferPhysical_;
    ConfigRead config_;
    std::vector<uint8_t> image_;
    uint64_t reads_ = 0;
};

}  // namespace standin::boards
