#include "vga/buffers/BufferBytes.h"

namespace buffer_bytes {

bool Product(long a, long b, long* bytes) { return ProductPlus(a, b, 0, bytes); }

bool ProductPlus(long a, long b, long c, long* bytes) {
    if (a < 0 || b < 0 || c < 0) {
        return false;
    }
    const uint64_t total = static_cast<uint64_t>(a) * static_cast<uint64_t>(b) +
                           static_cast<uint64_t>(c);
    if (total > kLimit) {
        return false;
    }
    *bytes = static_cast<long>(total);
    return true;
}

bool Span(long pitch, long rows, long rowBytes, long* bytes) {
    if (rows <= 0 || rowBytes < 0 || pitch < rowBytes) {
        return false;
    }
    return ProductPlus(pitch, rows - 1, rowBytes, bytes);
}

}  // namespace buffer_bytes
