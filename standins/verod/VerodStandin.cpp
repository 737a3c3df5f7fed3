// Stand-in for the library's image-processing module VEROD.DLL: what the driver's automatic
// display scaling relies on, element by element over the core's buffers.
#include "standins/verod/VerodApi.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "command/CoreApi.h"

namespace {

constexpr long kAdd = 0x8000;
constexpr long kMultiply = 0x8100;
constexpr long kDivide = 0x8101;
constexpr uint32_t kSigned = 0x80000000u;
constexpr uint32_t kFloat = 0x40000000u;
// Sides past this are refused rather than read.
constexpr long kMaxElements = 1L << 26;

struct Result {
    double values[2];
};

std::mutex g_lock;
std::map<long, Result> g_results;
long g_nextResult = 1;
std::string g_log;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_lock);
    g_log += line;
    g_log += '\n';
}

long Inquire(long buffer, long item) {
    int32_t value[4] = {0, 0, 0, 0};
    CoreBufInquire(buffer, item, value);
    return value[0];
}

struct Elements {
    uint32_t type = 0;
    long count = 0;
    std::vector<uint8_t> bytes;
};

int ElementBytes(uint32_t type) { return static_cast<int>(((type & 0xFF) + 7) / 8); }

bool Read(long buffer, Elements* out) {
    out->type = static_cast<uint32_t>(Inquire(buffer, 1008));
    const long count = Inquire(buffer, 1002) * Inquire(buffer, 1003) * Inquire(buffer, 1005);
    const int bytes = ElementBytes(out->type);
    if (count <= 0 || count > kMaxElements || (bytes != 1 && bytes != 2 && bytes != 4)) {
        return false;
    }
    out->count = count;
    out->bytes.assign(static_cast<size_t>(count) * bytes, 0);
    return CoreBufGet(buffer, out->bytes.data()) != -1;
}

double At(const Elements& e, long i) {
    const uint8_t* p = e.bytes.data() + static_cast<size_t>(i) * ElementBytes(e.type);
    const bool isSigned = (e.type & kSigned) != 0;
    switch (ElementBytes(e.type)) {
    case 1: return isSigned ? *reinterpret_cast<const int8_t*>(p) : *p;
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return isSigned ? static_cast<int16_t>(v) : v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        if ((e.type & kFloat) != 0) {
            float f;
            std::memcpy(&f, &v, 4);
            return f;
        }
        return isSigned ? static_cast<double>(static_cast<int32_t>(v)) : v;
    }
    }
}

void Store(Elements* e, long i, double value) {
    uint8_t* p = e->bytes.data() + static_cast<size_t>(i) * ElementBytes(e->type);
    const bool isSigned = (e->type & kSigned) != 0;
    const int bytes = ElementBytes(e->type);
    if ((e->type & kFloat) != 0 && bytes == 4) {
        const float f = static_cast<float>(value);
        std::memcpy(p, &f, 4);
        return;
    }
    const double bits = 8.0 * bytes;
    const double low = isSigned ? -std::pow(2.0, bits - 1) : 0.0;
    const double high = isSigned ? std::pow(2.0, bits - 1) - 1 : std::pow(2.0, bits) - 1;
    const double clamped = std::trunc(value < low ? low : value > high ? high : value);
    const int64_t whole = static_cast<int64_t>(clamped);
    std::memcpy(p, &whole, bytes);
}

}  // namespace

extern "C" long __stdcall QimAllocResult(long system, long count, long kind, long* newId) {
    Log("QimAllocResult(0x%08lX, %ld, 0x%08lX)", static_cast<unsigned long>(system), count,
        static_cast<unsigned long>(kind));
    long id = 0;
    if (count >= 1 && count <= 2) {
        std::lock_guard<std::mutex> lock(g_lock);
        id = g_nextResult++;
        g_results[id] = Result{{0.0, 0.0}};
    }
    if (newId != nullptr) {
        *newId = id;
    }
    return id;
}

extern "C" long __stdcall QimFree(long result) {
    Log("QimFree(%ld)", result);
    std::lock_guard<std::mutex> lock(g_lock);
    return g_results.erase(result) != 0 ? 1 : -1;
}

extern "C" long __stdcall QimFindExtreme(long source, long result, long kind) {
    Log("QimFindExtreme(0x%08lX, %ld, %ld)", static_cast<unsigned long>(source), result, kind);
    Elements e;
    if (kind < 1 || kind > 3 || !Read(source, &e)) {
        return -1;
    }
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
    for (long i = 0; i < e.count; ++i) {
        const double v = At(e, i);
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = g_results.find(result);
    if (found == g_results.end()) {
        return -1;
    }
    if ((kind & 2) != 0) {
        found->second.values[0] = low;
    }
    if ((kind & 1) != 0) {
        found->second.values[1] = high;
    }
    return 1;
}

extern "C" long __stdcall QimGetResult1d(long result, long first, long count, double* values) {
    Log("QimGetResult1d(%ld, %ld, %ld)", result, first, count);
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = g_results.find(result);
    if (found == g_results.end() || values == nullptr || first < 0 || count < 0 ||
        first + count > 2) {
        return -1;
    }
    for (long i = 0; i < count; ++i) {
        values[i] = found->second.values[first + i];
    }
    return 1;
}

extern "C" long __stdcall QimArith(long source, double value, long destination, long code) {
    Log("QimArith(0x%08lX, %g, 0x%08lX, 0x%04lX)", static_cast<unsigned long>(source), value,
        static_cast<unsigned long>(destination), static_cast<unsigned long>(code));
    Elements from;
    Elements to;
    if ((code != kAdd && code != kMultiply && code != kDivide) || (code == kDivide && value == 0.0) ||
        !Read(source, &from) || !Read(destination, &to) || from.count != to.count) {
        return -1;
    }
    for (long i = 0; i < from.count; ++i) {
        const double v = At(from, i);
        Store(&to, i, code == kAdd ? v + value : code == kMultiply ? v * value : v / value);
    }
    return CoreBufPut(destination, to.bytes.data()) != -1 ? 1 : -1;
}

extern "C" long __stdcall VerodTestGetLog(char* buffer, long size) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (buffer != nullptr && size > 0) {
        const size_t n = g_log.size() < static_cast<size_t>(size - 1) ? g_log.size() : size - 1;
        std::memcpy(buffer, g_log.data(), n);
        buffer[n] = 0;
    }
    return static_cast<long>(g_log.size());
}

extern "C" void __stdcall VerodTestClearLog(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_log.clear();
}
