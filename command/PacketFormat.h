// Facts of the format-700 packet shared by everything that reads or writes one.
#pragma once

#include <cstdint>

// Payload bytes of a parameter type; types 11 to 511 carry none.
inline int ParamTypeSize(int type) {
    switch (type) {
    case 0: case 2: case 5: case 6: case 8: case 9:
        return 4;
    case 1: case 3: case 4: case 7: case 10:
        return 8;
    default:
        return 0;
    }
}

// The 16-bit descriptor in front of a payload: type in bits 0-8, attribute in 9-10, the
// parameter's index above.
constexpr uint16_t ParamDescriptor(int index, int attribute, int type) {
    return static_cast<uint16_t>(((index * 4 + attribute) * 512) + type);
}
