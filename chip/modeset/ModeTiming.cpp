// The head of PvkA and PvkC at the mode's zoom: the external RAMDAC repeats each pixel z times,
// so the CRTC runs a line of 1/z the pixels at 1/z the clock, every part rounded to the
// CRTC's 8-pixel character, and the clock is made again from the line rate that the caller
// asked for.
#include <cstdint>
#include <initializer_list>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr uint32_t kOptionPackedPixels = 1u << 12;
constexpr uint32_t kOptionPvkCPixelPath = 1u << 13;

uint32_t HorizontalTotal(const ModeRecord* mode) {
    return mode->Width + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
}

// The scaled timing, or false (nothing changed) for a zoom the RAMDAC cannot repeat or a
// timing whose line rate or scaled clock comes to nothing.
bool ScaleTiming(ChipContext* context, ModeRecord* mode, ClassicChip chip, uint8_t id) {
    const ClassicModeCodes& codes = ClassicCodesOf(chip);
    const uint32_t z = mode->Zoom;
    if (z != 1 && z != 2 && z != 4) {
        SetStatus(context, codes.zoom);
        return false;
    }
    const uint64_t total = uint64_t{mode->Width} + mode->HFrontPorch + mode->HSync +
                           mode->HBackPorch;
    if (total == 0 || total > 0xFFFFFFFFu) {
        SetStatus(context, codes.clockTooLow);
        return false;
    }
    ModeRecord scaled = *mode;
    const uint32_t lineRate = scaled.PixelClockKhz / static_cast<uint32_t>(total);
    const uint32_t m = 8 * z - 1;
    // What the rounding below drops goes into the sync width.
    scaled.HSync += (scaled.HBorder & m) + (scaled.Width & m) + (scaled.HFrontPorch & m) +
                    (scaled.HBackPorch & m);
    scaled.PixelClockKhz /= z;
    scaled.HSync = (scaled.HSync / z + 7) & ~7u;
    for (uint32_t* word : {&scaled.Width, &scaled.VirtualWidth, &scaled.HFrontPorch,
                           &scaled.HBackPorch, &scaled.HBorder}) {
        *word = (*word / z) & ~7u;
    }
    const uint32_t t = HorizontalTotal(&scaled);
    if (t == 0) {
        SetStatus(context, codes.clockTooLow);
        return false;
    }
    if (z > 1) {
        const uint32_t divisor = scaled.PixelClockKhz / t;
        if (divisor == 0) {
            SetStatus(context, codes.clockTooLow);
            return false;
        }
        scaled.PixelClockKhz =
            static_cast<uint32_t>(uint64_t{scaled.PixelClockKhz} * lineRate / divisor);
    }
    // Line totals at these character counts lose the RAMDAC's pixel latch phase at 24 bits.
    const uint32_t characters = t / 8;
    const bool pvkCOdd = chip == ClassicChip::kPvkC && id == kExtDacKind33 && characters % 2 == 1;
    if (scaled.BitsPerPixel == 24 && (characters % 16 == 5 || pvkCOdd)) {
        scaled.HBackPorch += 8;
        scaled.PixelClockKhz =
            static_cast<uint32_t>(uint64_t{t + 8} * scaled.PixelClockKhz / t);
    }
    *mode = scaled;
    return true;
}

uint8_t Ext3DepthCode(uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 15:
    case 16: return 3;
    case 24: return 5;
    case 32: return 7;
    default: return 1;
    }
}

}  // namespace

ChipStatus ClassicProgramModeTiming(ChipContext* context, ModeRecord* mode, ClassicChip chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool pvkC = chip == ClassicChip::kPvkC;
    const uint8_t id = pvkC ? ExtDacId(context) : 0;
    const ModeRecord callers = *mode;
    if (!ScaleTiming(context, mode, chip, id)) {
        return context->Status;
    }
    const ClassicModeSteps& steps = g_classicModeSteps[static_cast<int>(chip)];
    if (steps.ComputePitch != nullptr) {
        steps.ComputePitch(context, mode);
    }
    context->Services.Crtc1->CrtcSetTiming(context, mode);
    if (pvkC && id == kExtDacKind33) {
        ExtDacSetupModeAlt(context, mode);
        ExtDacProgramClocksAlt(context, mode);
    } else {
        ExtDacSetupMode(context, mode);
        ExtDacProgramClocks(context, mode);
    }

    const PlatformServiceTable* platform = context->Services.Platform;
    uint32_t option = 0;
    platform->PciConfigReadDword(context, kPciOption, &option);
    option &= ~(kOptionPackedPixels | (pvkC ? kOptionPvkCPixelPath : 0));
    if ((mode->Flags & kModePackingMask) == kModePacked) {
        option |= kOptionPackedPixels;
    } else {
        UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt3, 0xF8,
                       Ext3DepthCode(mode->BitsPerPixel));
    }
    platform->PciConfigWriteDword(context, kPciOption, option);

    context->Services.Dac->WaitVerticalRetrace(context);
    context->Services.Dac->ScreenOn(context);
    if (!pvkC) {
        *mode = callers;
    }
    return context->Status;
}

ChipStatus PvkAProgramModeTiming(ChipContext* context, ModeRecord* mode) {
    return ClassicProgramModeTiming(context, mode, ClassicChip::kPvkA);
}

ChipStatus PvkCProgramModeTiming(ChipContext* context, ModeRecord* mode) {
    return ClassicProgramModeTiming(context, mode, ClassicChip::kPvkC);
}
