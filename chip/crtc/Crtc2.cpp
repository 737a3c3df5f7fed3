// CRTC 2: timing, start addresses, pitch, preload and stop of the second head's controller,
// for pixel depths and for the output configurations' format codes.
#include "chip/core/ChipContext.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/platform/RegAccess.h"

namespace {

// How the start addresses of a format are laid out.
enum class Starts {
    kNone,
    kOne,          // one plane; two fields when interlaced
    kTwoFields,    // one plane, always as two fields
    kTwoBases,     // the first and second start, both scaled
    kThreePlanes,  // three planes from one base
    kPlanePairs,   // three planes from two bases
};

struct Crtc2Format {
    uint32_t code;  // word 4
    uint32_t control;
    uint8_t dataControl;
    uint8_t timingFactor;
    uint8_t pitchMultiplier;
    uint8_t pitchDivisor;
    uint8_t startScale;
    Starts starts;
};

constexpr Crtc2Format kFormats[] = {
    {.code = 15, .control = 1, .dataControl = 0, .timingFactor = 2, .pitchMultiplier = 2,
     .pitchDivisor = 1, .startScale = 2, .starts = Starts::kOne},
    {.code = 16, .control = 2, .dataControl = 0, .timingFactor = 2, .pitchMultiplier = 2,
     .pitchDivisor = 1, .startScale = 2, .starts = Starts::kOne},
    {.code = 32, .control = 4, .dataControl = 0, .timingFactor = 4, .pitchMultiplier = 4,
     .pitchDivisor = 1, .startScale = 4, .starts = Starts::kOne},
    {.code = 0x10000, .control = 4, .dataControl = 0, .timingFactor = 4, .pitchMultiplier = 4,
     .pitchDivisor = 1, .startScale = 4, .starts = Starts::kOne},
    {.code = 0x20000, .control = 7, .dataControl = 0x07, .timingFactor = 2,
     .pitchMultiplier = 1, .pitchDivisor = 1, .startScale = 1, .starts = Starts::kThreePlanes},
    {.code = 0x30000, .control = 7, .dataControl = 0x07, .timingFactor = 2,
     .pitchMultiplier = 1, .pitchDivisor = 1, .startScale = 1, .starts = Starts::kThreePlanes},
    {.code = 0x40000, .control = 5, .dataControl = 0x87, .timingFactor = 2,
     .pitchMultiplier = 2, .pitchDivisor = 1, .startScale = 2, .starts = Starts::kTwoFields},
    {.code = 0x50000, .control = 5, .dataControl = 0x07, .timingFactor = 2,
     .pitchMultiplier = 2, .pitchDivisor = 1, .startScale = 2, .starts = Starts::kTwoFields},
    {.code = 0x60000, .control = 4, .dataControl = 0, .timingFactor = 2, .pitchMultiplier = 4,
     .pitchDivisor = 1, .startScale = 4, .starts = Starts::kTwoBases},
    {.code = 0x70000, .control = 7, .dataControl = 0x07, .timingFactor = 1,
     .pitchMultiplier = 1, .pitchDivisor = 2, .startScale = 1, .starts = Starts::kPlanePairs},
    {.code = 0x80000, .control = 7, .dataControl = 0x07, .timingFactor = 1,
     .pitchMultiplier = 1, .pitchDivisor = 2, .startScale = 1, .starts = Starts::kPlanePairs},
    {.code = 0x90000, .control = 5, .dataControl = 0x87, .timingFactor = 1,
     .pitchMultiplier = 1, .pitchDivisor = 1, .startScale = 2, .starts = Starts::kTwoBases},
    {.code = 0xA0000, .control = 5, .dataControl = 0x07, .timingFactor = 1,
     .pitchMultiplier = 1, .pitchDivisor = 1, .startScale = 2, .starts = Starts::kTwoBases},
};

constexpr Crtc2Format kOtherFormat = {.code = 0, .control = 0, .dataControl = 0,
                                      .timingFactor = 1, .pitchMultiplier = 1,
                                      .pitchDivisor = 1, .startScale = 1,
                                      .starts = Starts::kNone};

const Crtc2Format& FormatOf(uint32_t code) {
    for (const Crtc2Format& format : kFormats) {
        if (format.code == code) {
            return format;
        }
    }
    return kOtherFormat;
}

void UpdateReg32(ChipContext* context, uint32_t offset, uint32_t keep, uint32_t set) {
    WriteReg32(context, offset, (ReadReg32(context, offset) & keep) | set);
}

uint32_t Down8(uint32_t value) { return value & ~7u; }

bool Interlaced(const ModeRecord& mode) { return (mode.TimingFlags & kTimingInterlaced) != 0; }

}  // namespace

ChipStatus Crtc2SetTiming(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const Crtc2Format& format = FormatOf(mode->BitsPerPixel);
    const uint32_t width = Down8(mode->Width);
    const uint32_t front = Down8(mode->HFrontPorch);
    const uint32_t sync = Down8(mode->HSync);
    const uint32_t back = Down8(mode->HBackPorch);
    const uint32_t border = Down8(mode->HBorder);
    const uint32_t lines = Interlaced(*mode) ? mode->Height / 2 : mode->Height;
    UpdateReg32(context, kRegCrtc2Control, ~kCrtc2FormatMask,
                format.control << kCrtc2FormatShift);
    UpdateReg32(context, kRegCrtc2DataControl, ~kCrtc2DataControlMask, format.dataControl);
    const uint32_t total = width + 2 * border + front + sync + back;
    WriteReg32(context, kRegCrtc2Horizontal, ((width - 8) << 16) | (total - 8));
    WriteReg32(context, kRegCrtc2HSync, ((width + border + front + sync - 8) << 16) |
                                            (width + border + front - 8));
    const uint32_t vTotal = lines + mode->VFrontPorch + mode->VSync + mode->VBackPorch +
                            2 * mode->VBorder;
    const uint32_t syncStart = mode->VBorder + mode->VFrontPorch + lines;
    WriteReg32(context, kRegCrtc2Vertical, ((lines - 1) << 16) | (vTotal - 1));
    WriteReg32(context, kRegCrtc2VSync, ((syncStart + mode->VSync - 1) << 16) | (syncStart - 1));
    WriteReg32(context, kRegCrtc2Offset, mode->Pitch * format.timingFactor);
    UpdateReg32(context, kRegCrtc2Lines, ~kCrtc2LinesMask,
                ((lines + 1) << kCrtc2LinesShift) & kCrtc2LinesMask);
    return context->Status;
}

ChipStatus Crtc2SetStartAddress(ChipContext* context, uint32_t x, uint32_t y) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ModeRecord& head = context->CurrentMode[1];
    const Crtc2Format& format = FormatOf(head.BitsPerPixel);
    const uint32_t pitch = head.Pitch;
    const uint32_t height = head.VirtualHeight;
    uint32_t s0 = head.StartOffset + pitch * y + x;
    uint32_t s1 = head.SecondStart + pitch * y + x;
    const uint32_t scale = format.startScale;
    switch (format.starts) {
    case Starts::kOne:
        s0 *= scale;
        if (Interlaced(head)) {
            WriteReg32(context, kRegCrtc2Plane1First, s0);
            WriteReg32(context, kRegCrtc2Plane1Second, s0 + pitch * scale);
        } else {
            WriteReg32(context, kRegCrtc2Plane1Second, s0);
        }
        break;
    case Starts::kTwoFields:
        s0 *= scale;
        WriteReg32(context, kRegCrtc2Plane1First, s0);
        WriteReg32(context, kRegCrtc2Plane1Second, s0 + pitch * scale);
        break;
    case Starts::kTwoBases:
        WriteReg32(context, kRegCrtc2Plane1First, s0 * scale);
        WriteReg32(context, kRegCrtc2Plane1Second, s1 * scale);
        break;
    case Starts::kThreePlanes: {
        WriteReg32(context, kRegCrtc2Plane1First, s0);
        WriteReg32(context, kRegCrtc2Plane1Second, s0 + pitch);
        uint32_t s = s0 + height * pitch;
        WriteReg32(context, kRegCrtc2Plane2First, s);
        WriteReg32(context, kRegCrtc2Plane2Second, s + pitch / 2);
        s += height * (pitch / 2) / 2;
        WriteReg32(context, kRegCrtc2Plane3First, s);
        WriteReg32(context, kRegCrtc2Plane3Second, s + pitch / 2);
        break;
    }
    case Starts::kPlanePairs: {
        const uint32_t quarter = pitch / 4;
        WriteReg32(context, kRegCrtc2Plane1First, s0);
        WriteReg32(context, kRegCrtc2Plane1Second, s1);
        s0 += height * quarter;
        s1 += height * quarter;
        WriteReg32(context, kRegCrtc2Plane2First, s0);
        WriteReg32(context, kRegCrtc2Plane2Second, s1);
        const uint32_t r = (quarter / 2) * height / 2;
        WriteReg32(context, kRegCrtc2Plane3First, s0 + r);
        WriteReg32(context, kRegCrtc2Plane3Second, s1 + r);
        break;
    }
    case Starts::kNone: break;
    }
    if (!IsChipError(context->Status)) {
        head.DisplayStartX = x;
        head.DisplayStartY = y;
    }
    return context->Status;
}

ChipStatus Crtc2SetPitch(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const Crtc2Format& format = FormatOf(mode->BitsPerPixel);
    uint32_t offset = mode->Pitch * format.pitchMultiplier / format.pitchDivisor;
    if (Interlaced(*mode)) {
        offset *= 2;
    }
    WriteReg32(context, kRegCrtc2Offset, offset);
    return context->Status;
}

ChipStatus Crtc2SetPreload(ChipContext* context, uint32_t horizontal, uint32_t vertical) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    WriteReg32(context, kRegCrtc2Preload, (vertical << 16) + horizontal);
    return context->Status;
}

ChipStatus Crtc2Stop(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    UpdateReg32(context, kRegCrtc2Control, ~(kCrtc2On | kCrtc2Bit20 | kCrtc2Bit25),
                kCrtc2Reset);
    return context->Status;
}
