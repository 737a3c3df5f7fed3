// The pixel converter's sources built for the host, beside libyuv in the same program.
//
// For each conversion and rectangle size: MB/s of destination written (MB = 10^6 bytes) by
// ConvertCopy (its automatic level) and by its portable loops; by the libyuv function that
// does the same job, limited to its SSSE3 rows, with every feature of this processor, and
// with its C rows only; and by memcpy of the same number of destination bytes. Each figure is
// the median of many samples, the samples of all functions taking turns so that load from
// elsewhere on the machine hits them alike. Buffers are 64-byte aligned and written once
// before any sample. Ratios: the converter's speed over libyuv's better of SSSE3 and full,
// over memcpy for the copies, and the portable loops' over libyuv's C rows. Asserts nothing.
#include <libyuv.h>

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

using Clock = std::chrono::steady_clock;

enum class Partner { J400ToArgb, Rgb24ToArgb, ArgbToRgb24, ArgbToRgb565, Rgb565ToArgb, Yuy2ToY,
                     CopyPlane, ArgbCopy };

struct Conversion {
    const char* name;
    uint32_t src;
    int32_t srcBand;
    uint32_t dst;
    int32_t dstBand;
    Partner partner;
    const char* partnerName;
};

const Conversion kConversions[] = {
    {"MONO8 -> BGR32", Q_MONO8, BAND_ALL, Q_BGR32, BAND_ALL, Partner::J400ToArgb, "J400ToARGB"},
    {"BGR24 -> BGR32", Q_BGR24, BAND_ALL, Q_BGR32, BAND_ALL, Partner::Rgb24ToArgb, "RGB24ToARGB"},
    {"BGR32 -> BGR24", Q_BGR32, BAND_ALL, Q_BGR24, BAND_ALL, Partner::ArgbToRgb24, "ARGBToRGB24"},
    {"BGR32 -> RGB16", Q_BGR32, BAND_ALL, Q_RGB16, BAND_ALL, Partner::ArgbToRgb565,
     "ARGBToRGB565"},
    {"RGB16 -> BGR32", Q_RGB16, BAND_ALL, Q_BGR32, BAND_ALL, Partner::Rgb565ToArgb,
     "RGB565ToARGB"},
    {"YUV16 luma -> MONO8", FMT_YUV16, BAND_FIRST, Q_MONO8, BAND_ALL, Partner::Yuy2ToY,
     "YUY2ToY"},
    {"copy MONO8", Q_MONO8, BAND_ALL, Q_MONO8, BAND_ALL, Partner::CopyPlane, "CopyPlane"},
    {"copy RGB16", Q_RGB16, BAND_ALL, Q_RGB16, BAND_ALL, Partner::CopyPlane, "CopyPlane"},
    {"copy BGR24", Q_BGR24, BAND_ALL, Q_BGR24, BAND_ALL, Partner::CopyPlane, "CopyPlane"},
    {"copy BGR32", Q_BGR32, BAND_ALL, Q_BGR32, BAND_ALL, Partner::ArgbCopy, "ARGBCopy"},
};

int32_t BytesPerPixel(uint32_t format) {
    switch (format) {
    case Q_MONO8: return 1;
    case Q_BGR24: return 3;
    case Q_BGR32: return 4;
    default: return 2;
    }
}

void RunPartner(Partner p, const uint8_t* s, int ss, uint8_t* d, int ds, int w, int h) {
    switch (p) {
    case Partner::J400ToArgb: libyuv::J400ToARGB(s, ss, d, ds, w, h); break;
    case Partner::Rgb24ToArgb: libyuv::RGB24ToARGB(s, ss, d, ds, w, h); break;
    case Partner::ArgbToRgb24: libyuv::ARGBToRGB24(s, ss, d, ds, w, h); break;
    case Partner::ArgbToRgb565: libyuv::ARGBToRGB565(s, ss, d, ds, w, h); break;
    case Partner::Rgb565ToArgb: libyuv::RGB565ToARGB(s, ss, d, ds, w, h); break;
    case Partner::Yuy2ToY: libyuv::YUY2ToY(s, ss, d, ds, w, h); break;
    case Partner::CopyPlane: libyuv::CopyPlane(s, ss, d, ds, ds, h); break;
    case Partner::ArgbCopy: libyuv::ARGBCopy(s, ss, d, ds, w, h); break;
    }
}

// 64-byte aligned, written once so that no sample pays for first touches.
struct Buffer {
    explicit Buffer(size_t bytes)
        : data(static_cast<uint8_t*>(std::aligned_alloc(64, Round(bytes)))) {
        for (size_t i = 0; i < bytes; ++i) {
            data[i] = uint8_t(i * 131 + (i >> 9));
        }
    }
    ~Buffer() { std::free(data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    static size_t Round(size_t n) { return (n + 63) / 64 * 64; }
    uint8_t* data;
};

// Seconds per call: each function's calls are batched to about 2 ms (at least one call); the
// batches take turns for `rounds` rounds, and each function keeps the median of its batches.
template <size_t N>
void MedianSeconds(std::function<void()> const (&f)[N], int rounds, double (&seconds)[N]) {
    int reps[N];
    std::vector<double> samples[N];
    for (size_t k = 0; k < N; ++k) {
        f[k]();
        reps[k] = 1;
        for (;;) {
            const auto t0 = Clock::now();
            for (int i = 0; i < reps[k]; ++i) f[k]();
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            if (t >= 0.002 || reps[k] >= (1 << 20)) break;
            reps[k] *= 2;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < N; ++k) {
            const auto t0 = Clock::now();
            for (int i = 0; i < reps[k]; ++i) f[k]();
            samples[k].push_back(std::chrono::duration<double>(Clock::now() - t0).count() /
                                 reps[k]);
        }
    }
    for (size_t k = 0; k < N; ++k) {
        std::vector<double>& v = samples[k];
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        seconds[k] = v[v.size() / 2];
    }
}

int g_fullFlags = 0;
const int kSsse3Flags = libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 |
                        libyuv::kCpuHasSSSE3;
const int kCFlags = libyuv::kCpuInitialized;

void Run(int32_t width, int32_t height, int rounds) {
    const size_t pixels = size_t(width) * size_t(height);
    Buffer src(pixels * 4), dst(pixels * 4);
    std::printf("\n%dx%d, %d samples each\n", width, height, rounds);
    std::printf("%-20s %-13s %8s %8s %8s %8s %8s %8s %6s %6s\n", "conversion", "libyuv", "DIVEDU",
                "SSSE3", "full", "memcpy", "portable", "C rows", "best", "C");
    for (const Conversion& c : kConversions) {
        const int32_t srcPitch = width * BytesPerPixel(c.src);
        const int32_t dstPitch = width * BytesPerPixel(c.dst);
        const size_t dstBytes = size_t(dstPitch) * size_t(height);
        const uint32_t srcAttr = c.src | CONVERT_PACKED;
        const uint32_t dstAttr = c.dst | CONVERT_PACKED;
        auto libyuvAt = [&](int flags) {
            return [&, flags] {
                libyuv::SetCpuFlags(flags);
                RunPartner(c.partner, src.data, srcPitch, dst.data, dstPitch, width, height);
            };
        };
        const std::function<void()> calls[6] = {
            [&] {
                ConvertCopy(src.data, 0, 0, width, height, width, height, srcPitch, c.srcBand,
                            srcAttr, dst.data, 0, 0, width, height, width, height, dstPitch,
                            c.dstBand, dstAttr, 0x10000000);
            },
            libyuvAt(kSsse3Flags),
            libyuvAt(g_fullFlags),
            [&] { std::memcpy(dst.data, src.data, dstBytes); },
            [&] {
                ConvertRegion s{src.data, 0, 0, width, height, width, height, srcPitch,
                                c.srcBand, srcAttr, 0, 0, 0, 0};
                ConvertRegion d{dst.data, 0, 0, width, height, width, height, dstPitch,
                                c.dstBand, dstAttr, 0, 0, 0, 0};
                DispatchConvertCopy(s, d, ConvertPath::Portable);
            },
            libyuvAt(kCFlags),
        };
        double seconds[6];
        MedianSeconds(calls, rounds, seconds);
        const double mb = double(dstBytes) / 1e6;
        double rate[6];
        for (int k = 0; k < 6; ++k) {
            rate[k] = mb / seconds[k];
        }
        const bool copy = c.src == c.dst;
        const double best = copy ? rate[3] : std::max(rate[1], rate[2]);
        std::printf("%-20s %-13s %8.0f %8.0f %8.0f %8.0f %8.0f %8.0f %6.2f %6.2f\n", c.name,
                    c.partnerName, rate[0], rate[1], rate[2], rate[3], rate[4], rate[5],
                    rate[0] / best, rate[4] / rate[5]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    libyuv::MaskCpuFlags(-1);
    g_fullFlags = libyuv::InitCpuFlags();
    std::printf("Native, MB/s of destination written (MB = 10^6 bytes), medians of alternating "
                "samples\n");
    std::printf("DIVEDU: ConvertCopy at its automatic level (%s; streaming stores above %zu "
                "bytes); portable: its portable loops\n",
                ConvertLevelName(ConvertLevelInUse()), LastLevelCacheBytes() / 2);
    std::printf("libyuv: SSSE3 = SSE2+SSSE3 rows only; full = every feature of this processor "
                "(flags 0x%X); C rows = no SIMD\n",
                g_fullFlags);
    std::printf("best = DIVEDU / max(SSSE3, full), or / memcpy for the copies; C = portable / C "
                "rows\n");
    Run(64, 64, rounds);
    Run(1024, 768, rounds);
    Run(4096, 4096, rounds);
    return 0;
}
