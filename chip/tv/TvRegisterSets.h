// The two register sets that program the common registers (0-62) of both TV encoders, and the
// third that programs the external encoder's own registers.
#pragma once

#include <cstdint>

struct TvRegisterSet1 {
    uint32_t Words[19];
};

struct TvRegisterSet2 {
    uint32_t Words[27];
};

// The external encoder's clock (words 0-2, registers 0x80-0x82) and input timing (words 3-19,
// registers 0x90-0xC2).
struct TvRegisterSet3 {
    uint32_t Words[20];
};
