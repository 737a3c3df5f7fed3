/*
 * Builds a ROM image that starts as all 0xFF and serves it while the configuration registers show
 * it. Shown asks them at each access, so nothing here has to be updated when they change. While
 * hidden, Read and Write return false and reads are not counted.
 */
#include "standins/boards/SimRom.h"

namespace standin::boards {
namespace {

constexpr uint32_t kRomBar = 0x30;
constexpr uint32_t kOption = 0x40;
constexpr uint32_t kRomEnable = 1;
constexpr uint32_t kOptionRomShown = 1u << 30;

}  // namespace

SimRom::SimRom(uint32_t frameBufferPhysical, ConfigRead config)
    : frameBufferPhysical_(frameBufferPhysical), config_(std::move(config)), image_(kSize, 0xFF) {}

void SimRom::Put(uint32_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        // Bytes past the end are dropped: two bytes put at 0xFFFF store only the first.
        if (at < kSize) {
            image_[at++] = byte;
        }
    }
}

void SimRom::Put16(uint32_t at, uint16_t value) {
    Put(at, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

void SimRom::Put32(uint32_t at, uint32_t value) {
    Put16(at, static_cast<uint16_t>(value));
    Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

// Needs at least 4 bytes, as the first three and the last are overwritten. The length is kept in
// one byte, so it is true only up to 255.
void SimRom::PutBlock(uint32_t at, std::vector<uint8_t> block, bool broken) {
    block[0] = 0x2E;
    block[1] = 0x41;
    block[2] = static_cast<uint8_t>(block.size());
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < block.size(); ++i) {
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    // A sum of 0x90 gives 0x70, or 0x71 when broken.
    block.back() = static_cast<uint8_t>(-sum + (broken ? 1 : 0));
    for (size_t i = 0; i < block.size() && at + i < kSize; ++i) {
        image_[at + i] = block[i];
    }
}

bool SimRom::Shown() const {
    // The whole dword must match, so any further bit set in it hides the ROM.
    return config_(kRomBar) == (frameBufferPhysical_ | kRomEnable) &&
           (config_(kOption) & kOptionRomShown) != 0;
}

bool SimRom::Read(uint32_t offset, uint32_t bytes, uint32_t* value) {
    if (!Shown()) {
        return false;
    }
    ++reads_;
    *value = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        const uint32_t at = offset + i;
        *value |= uint32_t{at < kSize ? image_[at] : uint8_t{0xFF}} << (8 * i);
    }
    return true;
}

bool SimRom::Write(uint32_t, uint32_t, uint32_t) { return Shown(); }

}  // namespace standin::boards
