// EDID blocks that the chip layer's tests build byte by byte; the values the tests expect of
// them were confirmed with edid-decode (its long timings, --dmt and the established-timing
// list).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "chip/core/ChipContext.h"
#include "chip/edid/EdidBlock.h"

namespace chiptest {

using EdidBytes = std::array<uint8_t, 256>;

// 1920 x 1080 at 60 Hz, 148.5 MHz, digital separate sync, both positive.
constexpr uint8_t k1080pTiming[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                      0x2C, 0x45, 0x00, 0,    0,    0,    0,    0,    0x1E};

inline void SetChecksum(EdidBytes& b, uint32_t bytes = 128) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < bytes; ++i) {
        sum = static_cast<uint8_t>(sum + b[i]);
    }
    b[bytes - 1] = static_cast<uint8_t>(0x100 - sum);
}

// A version 1.3 block: header, vendor bytes, no established or standard timings, four dummy
// descriptors, a byte sum of 0.
inline EdidBytes Edid1Block() {
    EdidBytes b{};
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(b.data(), header, 8);
    b[8] = 0x10; b[9] = 0xAC; b[10] = 0x34; b[11] = 0x12;
    b[18] = 1; b[19] = 3;
    for (uint32_t slot = 0; slot < 8; ++slot) {
        b[38 + 2 * slot] = 0x01;
        b[39 + 2 * slot] = 0x01;
    }
    for (uint32_t d = 0; d < 4; ++d) {
        b[54 + 18 * d + 3] = 0x10;
    }
    SetChecksum(b);
    return b;
}

inline void SetDescriptor(EdidBytes& b, uint32_t slot, const uint8_t* bytes) {
    std::memcpy(&b[54 + 18 * slot], bytes, 18);
}

// The block into the head's record as a read would leave it.
inline void PutMonitor(ChipContext& chip, uint32_t head, const EdidBytes& b, uint32_t version) {
    std::memcpy(MonitorBlock(&chip, head), b.data(), b.size());
    chip.Monitor[head].Words[kMonFlags] = kMonPresentAndEdid;
    chip.Monitor[head].Words[kMonVersion] = version;
}

}  // namespace chiptest
