/*
 * Answers an error fetch by kind, taking the code and three sub-codes from the base record and,
 * for texts, the message row that FindErrorMessages gives for the code. Results go through two
 * small store helpers that do the null checks, so a caller may ask for just some of the values.
 */
#include "vga/driver/VgaErrorRecord.h"

#include <cstdint>
#include <cstring>

#include "command/FunctionCodes.h"
#include "vga/driver/VgaErrorMessages.h"

namespace {

// Copies exactly four bytes with memcpy, so the address need not be aligned for a 32-bit integer.
void StoreWord(void* address, long value) {
    if (address != nullptr) {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(address, &v, sizeof(v));
    }
}

void StoreText(void* address, const char* text) {
    if (address != nullptr) {
        CopyErrorText(static_cast<char*>(address), text);
    }
}

}  // namespace

long VgaErrorRecord::GetErrorInfo(long kind, void* address1, void* address2, void* address3,
                                  void* address4) {
    void* subAddresses[3] = {address2, address3, address4};
    switch (kind) {
    case ERROR_KIND_CODES:
        StoreWord(address1, GetErrorCode());
        for (int k = 1; k <= 3; ++k) {
            StoreWord(subAddresses[k - 1], GetSubCode(k));
        }
        break;
    case ERROR_KIND_TEXTS: {
        const ErrorMessageRow& row = FindErrorMessages(GetErrorCode());
        StoreText(address1, row.message);
        for (int k = 1; k <= 3; ++k) {
            const long sub = GetSubCode(k);
            // Sub-codes count from 1 and the row from 0: sub-code 2 takes row.sub[1], while 0 or 4
            // stores an empty text.
            StoreText(subAddresses[k - 1], sub >= 1 && sub <= 3 ? row.sub[sub - 1] : "");
        }
        break;
    }
    case ERROR_KIND_MODULE:
        StoreText(address1, "VGA");
        break;
    default:
        break;
    }
    return 1;
}
