// Buffers with an explicit pixel format: a display buffer of the VGA system with a library
// buffer of the requested format over the same memory (path A), or a VGA buffer over a library
// buffer made first (path B).
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/buffers/HostBufferRecord.h"
#include "vga/buffers/VgaBufferRecord.h"

namespace {

constexpr long kLocationHostBytes = static_cast<long>(0x88000000u);
constexpr long kLocationPhysicalBytes = 0x48000000;

// Bits per pixel of a format code (attribute bits 8-13); 0 for a code without a size.
long FormatBits(uint32_t code) {
    switch (code) {
    case 0x0100: return 1;
    case 0x0200: return 8;
    case 0x0300: case 0x0600: case 0x0700: case 0x0F00: case 0x1700: case 0x1C00: case 0x1D00:
        return 16;
    case 0x0800: case 0x1000: case 0x1B00: return 24;
    case 0x0400: case 0x0900: case 0x0A00: case 0x1100: case 0x1200: return 32;
    case 0x0B00: return 48;
    case 0x0C00: return 96;
    case 0x0D00: return 3;
    case 0x0E00: case 0x1600: case 0x1F00: return 12;
    case 0x1500: return 9;
    default: return 0;
    }
}

}  // namespace

long VgaSystem::AllocFormattedBuffer(long bands, long sizeX, long sizeY, long type,
                                     long attribute, long location, long pitch, void* memoryWord,
                                     long* newId, ErrorRecord& rec) {
    *newId = 0;
    const uint32_t a = static_cast<uint32_t>(attribute);
    const long library = GetLibrarySystemId();
    const bool pathB =
        (a & 0x800000) != 0 ||
        ((a & 0x400000) != 0 && (a & 0x8) == 0 && (a & (0x80000 | 0x200000 | 0x1000000)) == 0);
    if (pathB) {
        // The library buffer's own request would come back here as a formatted buffer again:
        // the nested request is served by the base allocation.
        long source = 0;
        formattedSourceThread_ = GetCurrentThreadId();
        CoreBufCreateOnMemory(library, bands, sizeX, sizeY, type, static_cast<long>(a & ~0x8u),
                              location, pitch, memoryWord, &source);
        formattedSourceThread_ = 0;
        if (source == 0) {
            return 1;
        }
        uint32_t address = static_cast<uint32_t>(CoreBufInquire(source, 0x40000000, nullptr));
        const bool physical = address != 0;
        if (!physical) {
            address = static_cast<uint32_t>(CoreBufInquire(source, static_cast<long>(0x80000000u), nullptr));
        }
        if (address == 0) {
            CoreBufFree(source);
            return 1;
        }
        const uint32_t sourceAttribute = static_cast<uint32_t>(CoreBufInquire(source, 1010, nullptr));
        const long sourcePitch = CoreBufInquire(source, 0x08000000, nullptr);
        const uint32_t w = (a & 0xAF27C07Fu) | (sourceAttribute & ~0x50D80080u);
        AllocBuffer(bands, sizeX, sizeY, type, static_cast<long>(w),
                    physical ? kLocationPhysicalBytes : kLocationHostBytes, sourcePitch, &address,
                    newId, rec);
        long* formatSource = nullptr;
        if (auto* record = dynamic_cast<VgaBufferRecord*>(GetBuffer(*newId))) {
            formatSource = &record->formatSource_;
        } else if (HostBufferRecord* record = HostRecord(*newId)) {
            formatSource = &record->formatSource_;
        }
        if (formatSource == nullptr) {
            CoreBufFree(source);
            *newId = 0;
            return 1;
        }
        *formatSource = source;
        return 1;
    }

    uint32_t w = (a & ~(0x400000u | 0x800000u)) | 0x20;
    if (bands == 3 && (a & 0x400000) != 0 && (a & (0x20000 | 0x40000)) == 0) {
        w |= 0x20000;
    }
    long width = sizeX;
    long rowPitch = pitch;
    const bool noAddress = memoryWord == nullptr || *static_cast<const uint32_t*>(memoryWord) == 0;
    if (noAddress && pitch == sizeX && sizeX % 4 != 0) {
        const long code = static_cast<long>(a & 0x3F00);
        const long bytes = code == 0 ? (bands == 3 ? 3 : 1) : (FormatBits(code) + 7) / 8;
        // A code without a size cannot be rounded: the allocation refuses it as it is.
        if (bytes > 0) {
            width = ((sizeX * bytes + 3) / 4 * 4) / bytes;
            rowPitch = width;
        }
    }
    AllocBuffer(bands, width, sizeY, type, static_cast<long>(w), location, rowPitch, memoryWord,
                newId, rec);
    if (*newId == 0) {
        return 1;
    }
    // The buffer may be the VGA's own or, when the VGA refused it, the host system's.
    long recordBands = 0;
    long recordSizeY = 0;
    long recordPitch = 0;
    uint32_t host = 0;
    long* formatView = nullptr;
    if (auto* record = dynamic_cast<VgaBufferRecord*>(GetBuffer(*newId))) {
        recordBands = record->bandCount_;
        recordSizeY = record->sizeY_;
        recordPitch = record->pitchBytes_;
        host = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->hostAddress_));
        formatView = &record->formatView_;
    } else if (HostBufferRecord* record = HostRecord(*newId)) {
        recordBands = record->bandCount_;
        recordSizeY = record->sizeY_;
        recordPitch = record->pitchBytes_;
        host = static_cast<uint32_t>(record->hostAddress_);
        formatView = &record->formatView_;
    }
    long view = 0;
    if (formatView != nullptr) {
        CoreBufCreateOnMemory(library, recordBands, sizeX, recordSizeY, type,
                              static_cast<long>(a & ~(0x8u | 0x80000u | 0x200000u | 0x1000000u)),
                              kLocationHostBytes, recordPitch, &host, &view);
    }
    if (view == 0) {
        FreeBuffer(*newId, rec);
        *newId = 0;
        return 1;
    }
    *formatView = view;
    return 1;
}
