// CRTC 1 beyond the timing: display start and pitch, native mode, the memory request
// priority, and the display switch.
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr uint32_t kNativeModeSettleMicroseconds = 10;
constexpr uint8_t kMiscColourEmulation = 1u << 0;
constexpr uint8_t kMiscRamEnable = 1u << 1;
constexpr uint8_t kSeqNativeClocking = 0x20;

// A RAMDAC that takes two pixels per clock unless the mode packs them itself counts starts and
// offsets in twice the units.
bool ExternalDacDoubles(const ChipContext* context, const ModeRecord& mode) {
    return context->DacType == kDacExternalRamdac && (mode.Flags & kModePackingMask) == 0;
}

}  // namespace

ChipStatus CrtcSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ModeRecord& head = context->CurrentMode[0];
    uint64_t start = uint64_t{head.Pitch} * y + head.StartOffset + x;
    switch (head.BitsPerPixel) {
    case 15:
    case 16: start >>= 2; break;
    case 24: start = start * 3 >> 3; break;
    case 32: start >>= 1; break;
    default: start >>= 3; break;
    }
    if (ExternalDacDoubles(context, head)) {
        start *= 2;
    }
    WriteCrtc(context, kCrtcStartLow, static_cast<uint8_t>(start));
    WriteCrtc(context, kCrtcStartHigh, static_cast<uint8_t>(start >> 8));
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt0,
                   static_cast<uint8_t>(~(kExt0StartMask | kExt0Start20)),
                   static_cast<uint8_t>(((start >> 16) & kExt0StartMask) |
                                        (((start >> 20) & 1) != 0 ? kExt0Start20 : 0)));
    if (!IsChipError(context->Status)) {
        head.DisplayStartX = x;
        head.DisplayStartY = y;
    }
    return context->Status;
}

ChipStatus CrtcSetPitch(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t depth = mode->BitsPerPixel == 15 ? 16 : mode->BitsPerPixel;
    const uint64_t bits = uint64_t{mode->Pitch} * depth;
    uint64_t offset = (mode->Flags & kModeDoubleOffset) != 0 ? (bits >> 6) & ~uint64_t{1}
                                                             : bits >> 7;
    if ((mode->TimingFlags & kTimingInterlaced) != 0) {
        offset *= 2;
    }
    if (ExternalDacDoubles(context, *mode)) {
        offset *= 2;
    }
    WriteCrtc(context, kCrtcOffset, static_cast<uint8_t>(offset));
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt0, static_cast<uint8_t>(~kExt0OffsetMask),
                   static_cast<uint8_t>(((offset >> 8) << kExt0OffsetShift) & kExt0OffsetMask));
    context->CurrentMode[0].Pitch = mode->Pitch;
    return context->Status;
}

ChipStatus CrtcEnterNativeMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t ext3 = ReadCrtcExt(context, kCrtcExt3);
    if ((ext3 & kExt3NativeMode) != 0) {
        return context->Status;
    }
    DacServiceTable* dac = context->Services.Dac;
    uint8_t on = 0;
    dac->IsScreenOn(context, &on);
    dac->ScreenOff(context);
    WaitMicroseconds(context, kNativeModeSettleMicroseconds);
    WriteCrtcExt(context, kCrtcExt3, static_cast<uint8_t>(ext3 | kExt3NativeMode));
    UpdateMiscOutput(context, static_cast<uint8_t>(~kMiscRamEnable), kMiscColourEmulation);
    WriteIndexed8(context, kRegSequencerIndex, kSeqClockingMode, kSeqNativeClocking);
    if (on != 0) {
        dac->ScreenOn(context);
    }
    return context->Status;
}

ChipStatus CrtcSetMemoryPriority(ChipContext* context) {
    DacServiceTable* dac = context->Services.Dac;
    uint8_t on = 0;
    dac->IsScreenOn(context, &on);
    const int64_t bytes = (ReadCrtcExt(context, kCrtcExt3) & kExt3BytesPerPixelMask) + 1;
    int64_t k = 0x34;
    switch ((ReadReg32(context, kRegMemoryOption) >> kMemoryOptionKindShift) &
            kMemoryOptionKindMask) {
    case 1: k = 0x29; break;
    case 2: k = 0x20; break;
    default: break;
    }
    const uint32_t ratio = (context->SystemClock.Words[3] >> 16) & 0xFF;
    const uint32_t divisor = ratio & 0xF;
    if (divisor == 0) {
        return context->Status;
    }
    const int64_t memory = int64_t{context->SystemClock.Words[0]} * (ratio >> 4) / divisor;
    if (memory == 0) {
        return context->Status;
    }
    const int64_t pixel = context->CurrentMode[0].PixelClockKhz;
    int64_t level = (368 * memory - (k * pixel + memory) * bytes) / (64 * memory);
    if (level < 0) {
        level = 0;
    }
    int64_t maximum = bytes * pixel / memory;
    if (maximum > level) {
        maximum = level;
    }
    dac->ScreenOff(context);
    WriteCrtcExt(context, kCrtcExt6,
                 static_cast<uint8_t>(((maximum & 7) << 4) | (level & 7)));
    if (on != 0) {
        dac->ScreenOn(context);
    }
    return context->Status;
}

ChipStatus DisplayOff(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    UpdateSequencer(context, kSeqClockingMode, 0xFF, kSeqScreenOff);
    return DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPixelClockOff),
                            0);
}

ChipStatus DisplayOn(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPixelClockOff), 0);
    UpdateSequencer(context, kSeqClockingMode, static_cast<uint8_t>(~kSeqScreenOff), 0);
    return context->Status;
}
