/*
 * Both functions hand the core a zeroed four-word array and return its first word, so an
 * unanswered inquiry reads as 0.
 */
#include "live/system/CoreValues.h"

#include <cstdint>

#include "command/CoreApi.h"

long CoreDisplayValue(long display, long item) {
    int32_t value[4] = {0, 0, 0, 0};
    if (display != 0) {
        CoreDispInquire(display, item, value);
    }
    return value[0];
}

long CoreBufferValue(long buffer, long item) {
    int32_t value[4] = {0, 0, 0, 0};
    if (buffer != 0) {
        CoreBufInquire(buffer, item, value);
    }
    return value[0];
}
