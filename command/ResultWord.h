// One 32-bit result word written to an address that a caller gave.
#pragma once

#include <cstdint>
#include <cstring>

// A null address receives nothing. The address comes from a packet or an application and need
// not be aligned, so the word is copied, not stored.
inline void PutResultWord(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}
