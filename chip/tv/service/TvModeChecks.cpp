// Whether a mode can go to the TV output, and the standard the encoder is programmed for.
#include "chip/core/ModeRecord.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/service/TvSupport.h"

namespace {

// Decides whether a mode suits the TV output and keeps the standard in use. The two checks only
// read the mode and report the first rule it breaks, each rule with its own status. Setting the
// standard changes the context and can reprogram the encoder.
struct TvSize {
    uint32_t width, height;
};
constexpr TvSize kTvSizes[] = {{640, 400}, {640, 480}, {720, 480},
                               {720, 576}, {800, 600}, {1024, 768}};

constexpr uint32_t kStandardShift = 4;
constexpr uint32_t kStandardMask = 0xF;

bool IsTvSize(const ModeRecord* mode) {
    for (const TvSize& size : kTvSizes) {
        if (mode->Width == size.width && mode->Height == size.height) {
            return true;
        }
    }
    return false;
}

}  // namespace

ChipStatus TvCheckMode(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvCheckModeAbsent);
    }
    if (!IsTvSize(mode)) {
        return SetStatus(context, kTvCheckModeSize);
    }
    if (mode->Zoom != 1) {
        return SetStatus(context, kTvCheckModeZoom);
    }
    // The virtual size may not exceed the visible one: 640 x 480 with a virtual width of 800 is
    // refused, while an equal or smaller value passes.
    if (mode->VirtualWidth > mode->Width || mode->VirtualHeight > mode->Height) {
        return SetStatus(context, kTvCheckModeVirtual);
    }
    return context->Status;
}

ChipStatus TvCheckStandard(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The standard sits in bits 4 to 7: flags of 0x10 give 1, and 0x20 gives 2, which is refused.
    const uint32_t standard = (mode->TimingFlags >> kStandardShift) & kStandardMask;
    if (standard > 1) {
        return SetStatus(context, kTvCheckStandardUnknown);
    }
    // The rate must match exactly: 50 for standard 0, 60 for standard 1. A mode listed at 59
    // fails.
    if (mode->RefreshHz != (standard == 0 ? 50u : 60u)) {
        return SetStatus(context, kTvCheckStandardRefresh);
    }
    return context->Status;
}

ChipStatus TvSetStandard(ChipContext* context, uint8_t standard) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvSetStandardAbsent);
    }
    if (standard > 1) {
        return SetStatus(context, kTvSetStandardUnknown);
    }
    // Stored before any reprogramming, which therefore starts with the new value in the context.
    // It stays stored even if that programming fails.
    context->TvStandard = standard;
    // The encoder shows the head-1 mode as it is: the new standard applies at once. Any other
    // output takes it with its next programming.
    if (context->TvState == kTvStateCurrentMode) {
        Tv(context)->TvProgramCurrentMode(context);
    }
    return context->Status;
}
