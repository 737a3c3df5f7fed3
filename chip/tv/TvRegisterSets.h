// The two register sets that program the common registers (0-62) of both TV encoders.
#pragma once

#include <cstdint>

struct TvRegisterSet1 {
    uint32_t Words[19];
};

struct TvRegisterSet2 {
    uint32_t Words[27];
};
