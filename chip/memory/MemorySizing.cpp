// Counting the installed memory by test words at 2 MB steps, and the VGA-mode hold that the
// calibration shares.
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/memory/MemoryRegs.h"
#include "chip/memory/MemoryServices.h"
#include "chip/memory/VgaModeHold.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr uint32_t kRefreshedDwords = 256;

uint32_t ReadFb(ChipContext* context, uint32_t offset) {
    uint32_t value = 0;
    context->Services.Platform->FrameBufferReadDword(context, offset, &value);
    return value;
}

void WriteFb(ChipContext* context, uint32_t offset, uint32_t value) {
    context->Services.Platform->FrameBufferWriteDword(context, offset, value);
}

// One step's test: true when the word at `at` holds and offset 0 stays clear.
bool StepHolds(ChipContext* context, uint32_t at) {
    const uint32_t kept = ReadFb(context, at);
    const uint32_t keptNeighbour = ReadFb(context, at + kSizingNeighbour);
    WriteFb(context, at, kSizingWord);
    // The complement on the neighbour drives the data lines the other way, so that a missing
    // memory cannot read back the word that the bus still holds.
    WriteFb(context, at + kSizingNeighbour, kSizingNeighbourWord);
    for (uint32_t i = 0; i < kRefreshedDwords; ++i) {
        WriteFb(context, i, ReadFb(context, i));
    }
    ReadReg32(context, kRegStatus);
    const uint32_t read = ReadFb(context, at);
    const uint32_t atZero = ReadFb(context, 0);
    WriteFb(context, at, kept);
    WriteFb(context, at + kSizingNeighbour, keptNeighbour);
    return atZero == 0 && read == kSizingWord;
}

}  // namespace

VgaModeHold EnterNativeForMemory(ChipContext* context) {
    VgaModeHold hold{};
    hold.ext3 = ReadCrtcExt(context, kCrtcExt3);
    if ((hold.ext3 & kExt3NativeMode) != 0) {
        return hold;
    }
    hold.entered = true;
    hold.sequencerIndex = ReadReg8(context, kRegSequencerIndex);
    hold.sequencer1 = ReadSequencer(context, kSeqClockingMode);
    WriteIndexed8(context, kRegSequencerIndex, kSeqClockingMode,
                  static_cast<uint8_t>(hold.sequencer1 | kSeqScreenOff));
    hold.ext1 = ReadCrtcExt(context, kCrtcExt1);
    WriteCrtcExt(context, kCrtcExt1, static_cast<uint8_t>(hold.ext1 | kExt1TimingHeld));
    WriteCrtcExt(context, kCrtcExt3, static_cast<uint8_t>(hold.ext3 | kExt3NativeMode));
    return hold;
}

void LeaveNativeForMemory(ChipContext* context, const VgaModeHold& hold) {
    if (!hold.entered) {
        return;
    }
    WriteCrtcExt(context, kCrtcExt3, hold.ext3);
    WriteCrtcExt(context, kCrtcExt1, hold.ext1);
    WriteIndexed8(context, kRegSequencerIndex, kSeqClockingMode, hold.sequencer1);
    WriteReg8(context, kRegSequencerIndex, hold.sequencerIndex);
}

ChipStatus SizeFrameBuffer(ChipContext* context, uint32_t limit, uint32_t* size) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const VgaModeHold hold = EnterNativeForMemory(context);
    const uint32_t keptZero = ReadFb(context, 0);
    WriteFb(context, 0, 0);
    uint32_t found = kSizingStep;
    // The last step below 4 GB ends the count, so that it cannot wrap.
    while (found < limit && found <= UINT32_MAX - 2 * kSizingStep && StepHolds(context, found)) {
        found += kSizingStep;
    }
    WriteFb(context, 0, keptZero);
    LeaveNativeForMemory(context, hold);
    *size = found;
    return context->Status;
}

void* CopyBytes(void* destination, const void* source, size_t count) {
    auto* to = static_cast<volatile uint8_t*>(destination);
    const auto* from = static_cast<const volatile uint8_t*>(source);
    for (size_t i = 0; i < count; ++i) {
        to[i] = from[i];
    }
    return destination;
}
