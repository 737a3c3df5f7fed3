// Throughput of the pixel-format converter beside memcpy, measured in the same run.
//
// For each rectangle size and conversion: MB/s of destination written (MB = 10^6 bytes) by
// ConvertCopy (the automatic path, whose level the first line names) and by the portable
// loops, memcpy of the same number of destination bytes, and memcpy of the larger of the
// source and destination byte counts;
// the ratios are memcpy's time over the conversion's. The program asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "vga/pixel/ConvertLevel.h"
#include "vga/pixel/PixelConverter.h"

namespace {

struct Conversion {
    const char* name;
    uint32_t src;
    int32_t srcBand;
    uint32_t dst;
    int32_t dstBand;
};

const Conversion kConversions[] = {
    {"copy 8 bits (MONO8)", Q_MONO8, BAND_ALL, Q_MONO8, BAND_ALL},
    {"copy 16 bits (RGB16)", Q_RGB16, BAND_ALL, Q_RGB16, BAND_ALL},
    {"copy 24 bits (BGR24)", Q_BGR24, BAND_ALL, Q_BGR24, BAND_ALL},
    {"copy 32 bits (BGR32)", Q_BGR32, BAND_ALL, Q_BGR32, BAND_ALL},
    {"MONO8 -> BGR32", Q_MONO8, BAND_ALL, Q_BGR32, BAND_ALL},
    {"BGR24 -> BGR32", Q_BGR24, BAND_ALL, Q_BGR32, BAND_ALL},
    {"BGR32 -> BGR24", Q_BGR32, BAND_ALL, Q_BGR24, BAND_ALL},
    {"BGR32 -> RGB16", Q_BGR32, BAND_ALL, Q_RGB16, BAND_ALL},
    {"RGB16 -> BGR32", Q_RGB16, BAND_ALL, Q_BGR32, BAND_ALL},
    {"BGR24 -> MONO8", Q_BGR24, BAND_ALL, Q_MONO8, BAND_ALL},
    {"YUV16 luma -> MONO8", FMT_YUV16, BAND_FIRST, Q_MONO8, BAND_ALL},
};

int32_t BytesPerPixel(uint32_t format) {
    switch (format) {
    case Q_MONO8: return 1;
    case Q_BGR24: return 3;
    case Q_BGR32: return 4;
    default: return 2;
    }
}

using Clock = std::chrono::steady_clock;

// Seconds per call of each function. Every function's calls are batched to at least 20 ms;
// the batches of all functions take turns, 9 rounds, and each keeps its best batch, so that
// load from elsewhere on the machine hits the conversion and memcpy alike.
template <size_t N>
void SecondsPerCall(std::function<void()> const (&f)[N], double (&seconds)[N]) {
    int reps[N];
    for (size_t k = 0; k < N; ++k) {
        f[k]();  // touches every page once
        reps[k] = 1;
        for (;;) {
            const auto t0 = Clock::now();
            for (int i = 0; i < reps[k]; ++i) f[k]();
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            if (t >= 0.02 || reps[k] >= (1 << 20)) break;
            reps[k] *= 2;
        }
        seconds[k] = 1e30;
    }
    for (int round = 0; round < 9; ++round) {
        for (size_t k = 0; k < N; ++k) {
            const auto t0 = Clock::now();
            for (int i = 0; i < reps[k]; ++i) f[k]();
            const double t = std::chrono::duration<double>(Clock::now() - t0).count() / reps[k];
            seconds[k] = std::min(seconds[k], t);
        }
    }
}

void Run(int32_t width, int32_t height) {
    const size_t pixels = size_t(width) * size_t(height);
    // memcpy runs on the conversion's own buffers, so both see the same alignment and pages.
    std::vector<uint8_t> src(pixels * 4), dst(pixels * 4);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = uint8_t(i * 131 + (i >> 9));
    }
    std::printf("\n%dx%d\n", width, height);
    std::printf("%-22s %10s %10s %12s %7s %12s %7s\n", "conversion", "MB/s", "portable",
                "memcpy(dst)", "ratio", "memcpy(max)", "ratio");
    for (const Conversion& c : kConversions) {
        const int32_t srcPitch = width * BytesPerPixel(c.src);
        const int32_t dstPitch = width * BytesPerPixel(c.dst);
        const size_t dstBytes = size_t(dstPitch) * size_t(height);
        const size_t maxBytes = std::max(dstBytes, size_t(srcPitch) * size_t(height));
        const uint32_t srcAttr = c.src | CONVERT_PACKED;
        const uint32_t dstAttr = c.dst | CONVERT_PACKED;

        const std::function<void()> calls[4] = {
            [&] {
                ConvertCopy(src.data(), 0, 0, width, height, width, height, srcPitch, c.srcBand,
                            srcAttr, dst.data(), 0, 0, width, height, width, height, dstPitch,
                            c.dstBand, dstAttr, 0x10000000);
            },
            [&] {
                ConvertRegion s{src.data(), 0, 0, width, height, width, height, srcPitch,
                                c.srcBand, srcAttr, 0, 0, 0, 0};
                ConvertRegion d{dst.data(), 0, 0, width, height, width, height, dstPitch,
                                c.dstBand, dstAttr, 0, 0, 0, 0};
                DispatchConvertCopy(s, d, ConvertPath::Portable);
            },
            [&] { std::memcpy(dst.data(), src.data(), dstBytes); },
            [&] { std::memcpy(dst.data(), src.data(), maxBytes); },
        };
        double seconds[4];
        SecondsPerCall(calls, seconds);
        const double convert = seconds[0];
        const double portable = seconds[1];
        const double copyDst = seconds[2];
        const double copyMax = seconds[3];

        const double mb = double(dstBytes) / 1e6;
        std::printf("%-22s %10.0f %10.0f %12.0f %7.2f %12.0f %7.2f\n", c.name, mb / convert,
                    mb / portable, mb / copyDst, copyDst / convert,
                    double(maxBytes) / 1e6 / copyMax, copyMax / convert);
    }
}

}  // namespace

int main() {
    std::printf("ConvertCopy throughput, MB/s of destination written (MB = 10^6 bytes); "
                "row loops %s\n",
                ConvertLevelName(ConvertLevelInUse()));
    std::printf("ratio = memcpy time / conversion time; memcpy(max) copies the larger of source "
                "and destination\n");
    Run(1024, 768);
    Run(4096, 4096);
    return 0;
}
