// The load test of the analog outputs: a grey screen in a known mode, and the DAC's
// comparators read once the retrace is over.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr uint8_t kSenseGrey = 0x5C;
constexpr int kPaletteEntries = 256;

}  // namespace

ChipStatus SenseMonitorLoad(ChipContext* context, uint8_t* present) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ModeRecord mode = BuiltInStartUpMode();
    // Without the mode the comparators say nothing about a monitor: the head's record keeps
    // what it knew.
    if (IsChipError(context->Ops.SetMode(context, &mode))) {
        return context->Status;
    }
    DacWriteIndexed(context, kDacCursorControl, 0);
    DacWriteIndexed(context, kDacMonitorSense, kSenseArm);
    WriteReg8(context, kRegDacIndex, 0);
    for (int i = 0; i < 3 * kPaletteEntries; ++i) {
        WriteReg8(context, kRegDacPaletteData, kSenseGrey);
    }
    // The comparators settle outside the retrace; a retrace that never ends is read through.
    for (uint32_t reads = 0; reads < kRegisterPollReads; ++reads) {
        if ((ReadReg32(context, kRegStatus) & kStatusVerticalRetrace) == 0) {
            break;
        }
    }
    uint8_t sense = 0;
    DacReadIndexed(context, kDacMonitorSense, &sense);
    uint32_t& head0 = context->Monitor[0].Words[0];
    if ((sense & kSenseComparators) == kSenseComparators) {
        head0 &= ~kMonitorPresent;
        *present = 0;
    } else {
        head0 |= kMonitorPresent;
        *present = 1;
    }
    return DacWriteIndexed(context, kDacMonitorSense, 0);
}
