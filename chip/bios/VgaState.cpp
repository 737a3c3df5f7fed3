// The VGA register state that a variant saves before native mode and puts back on its way to
// VGA mode.
#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr uint32_t kRegAttributeWrite = 0x1FC0;  // index, then data, by the flip-flop
constexpr uint32_t kRegAttributeRead = 0x1FC1;
constexpr uint32_t kRegGraphicsIndex = 0x1FCE;
constexpr uint32_t kRegInputStatus1 = 0x1FDA;  // reading it sets the flip-flop to index
constexpr uint8_t kAttributeVideoOn = 0x20;

// The layout of the 59 bytes.
constexpr uint32_t kSequencerAt = 0;
constexpr uint32_t kSequencerFirst = 1;
constexpr uint32_t kSequencerCount = 4;
constexpr uint32_t kMiscAt = 4;
constexpr uint32_t kCrtcAt = 5;
constexpr uint32_t kAttributeAt = 30;
constexpr uint32_t kAttributeCount = 20;
constexpr uint32_t kGraphicsAt = 50;
constexpr uint32_t kGraphicsCount = 9;
static_assert(kGraphicsAt + kGraphicsCount == kVgaStateBytes, "the state is 59 bytes");
static_assert(kCrtcAt + kCrtcRegisterCount == kAttributeAt, "CRTC 0-24 before the attributes");

void ResetAttributeFlipFlop(ChipContext* context) { ReadReg8(context, kRegInputStatus1); }

// The palette back in charge of the screen once the attributes are written.
void EnableAttributeVideo(ChipContext* context) {
    ResetAttributeFlipFlop(context);
    WriteReg8(context, kRegAttributeWrite, kAttributeVideoOn);
}

}  // namespace

const uint8_t kVgaTextModeState[kVgaStateBytes] = {
    // Sequencer 1-4 (screen off), miscellaneous output.
    0x20, 0x03, 0x00, 0x02, 0x67,
    // CRTC 0-24.
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00,
    0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF,
    // Attribute controller 0-19.
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,
    0x3F, 0x0C, 0x00, 0x0F, 0x08,
    // Graphics controller 0-8.
    0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF,
};

ChipStatus SaveVgaState(ChipContext* context, uint8_t* state) {
    state[kMiscAt] = ReadReg8(context, kRegMiscOutputRead);
    for (uint32_t i = 0; i < kSequencerCount; ++i) {
        state[kSequencerAt + i] = ReadSequencer(context, static_cast<uint8_t>(kSequencerFirst + i));
    }
    for (uint32_t i = 0; i < kCrtcRegisterCount; ++i) {
        state[kCrtcAt + i] = ReadCrtc(context, static_cast<uint8_t>(i));
    }
    for (uint32_t i = 0; i < kAttributeCount; ++i) {
        ResetAttributeFlipFlop(context);
        WriteReg8(context, kRegAttributeWrite, static_cast<uint8_t>(i));
        state[kAttributeAt + i] = ReadReg8(context, kRegAttributeRead);
    }
    EnableAttributeVideo(context);
    for (uint32_t i = 0; i < kGraphicsCount; ++i) {
        state[kGraphicsAt + i] = ReadIndexed8(context, kRegGraphicsIndex, static_cast<uint8_t>(i));
    }
    return context->Status;
}

ChipStatus RestoreVgaState(ChipContext* context, const uint8_t* state) {
    WriteReg8(context, kRegMiscOutputWrite, state[kMiscAt]);
    for (uint32_t i = 0; i < kSequencerCount; ++i) {
        WriteIndexed8(context, kRegSequencerIndex, static_cast<uint8_t>(kSequencerFirst + i),
                      state[kSequencerAt + i]);
    }
    // Registers 0-7 take writes only with the protection off; the saved 0x11 puts it back.
    WriteCrtc(context, kCrtcVRetraceEnd, 0);
    for (uint32_t i = 0; i < kCrtcRegisterCount; ++i) {
        WriteCrtc(context, static_cast<uint8_t>(i), state[kCrtcAt + i]);
    }
    for (uint32_t i = 0; i < kAttributeCount; ++i) {
        ResetAttributeFlipFlop(context);
        WriteReg8(context, kRegAttributeWrite, static_cast<uint8_t>(i));
        WriteReg8(context, kRegAttributeWrite, state[kAttributeAt + i]);
    }
    EnableAttributeVideo(context);
    for (uint32_t i = 0; i < kGraphicsCount; ++i) {
        WriteIndexed8(context, kRegGraphicsIndex, static_cast<uint8_t>(i), state[kGraphicsAt + i]);
    }
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt0, 0);
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt6, 0);
    return context->Status;
}
