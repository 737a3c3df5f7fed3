// The request block that remote display functions 0x6001 to 0x6003 take as their parameter 0
// (the other remote functions take the display's id there); the core fills it.
#pragma once

#include <cstdint>

struct RemoteDisplayRequest {
    int32_t reserved;
    int32_t libraryDisplay;  // the display's library-wide id
    int32_t buffer;          // the buffer to select (0x6001)
    int32_t localDisplay;    // the display's local number
};
