// Buffer calls of the buffer tests, made through the core as an application makes them; the
// core sends each one on to the driver's own system.
#pragma once

#include <cstdint>

#include "standins/core/app/QorTestApi.h"

namespace test {

// The buffer allocation of a system (in both modes) hands a plain image buffer, one without a
// placement bit, to the default host system: a test that wants the VGA's own DIB asks for one.
inline long DibRequest(long attribute) {
    const long placement = 0x8 | 0x4000 | 0x80000 | 0x200000 | 0x400000 | 0x800000 | 0x1000000;
    return (attribute & 0x4) != 0 && (attribute & placement) == 0 ? attribute | 0x400000
                                                                    : attribute;
}

inline long AllocBands(long system, long bands, long sizeX, long sizeY, long attribute,
                       long type = 8) {
    long id = -1;
    CoreBufAllocBands(system, bands, sizeX, sizeY, type, attribute, &id);
    return id;
}

inline long Child2d(long parent, long offsetX, long offsetY, long sizeX, long sizeY) {
    long id = -1;
    CoreBufChild2d(parent, offsetX, offsetY, sizeX, sizeY, &id);
    return id;
}

// The first word a buffer inquiry writes; the second is there for items that write more.
inline long InquireBuffer(long buffer, long item) {
    int32_t words[2] = {0, 0x5A5A5A5A};
    CoreBufInquire(buffer, item, words);
    return words[0];
}

// The core's pending error as code * 10 + first sub-code; the fetch clears it.
inline long FetchPendingError() {
    QorTestError error{};
    QorTestGetError(&error);
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    return error.code * 10 + error.subCodes[0];
}

}  // namespace test
