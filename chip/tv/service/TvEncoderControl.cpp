// The small encoder controls that the programming routines share: the control bits of
// registers 0x8C and 0xB9, the soft reset, single-register strobes, and the output path.
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/service/TvSupport.h"

namespace {

// Switches and strobes single registers of the external encoder, with bit kB9On of 0xB9 as the
// line the longer sequences are built from. The toggle, the soft reset and the output path reach
// that bit through the service table, not by direct call, so they follow whatever routine the
// table holds. Errors travel in context->Status: each routine returns at once if one is already
// set.
constexpr uint8_t k8CBit6 = 1u << 6;
constexpr uint32_t kTogglePairs = 4;
constexpr uint8_t kResetLow = 0xFF;
constexpr uint8_t kResetHigh = 0x1E;
constexpr uint8_t k95Value = 0x20;

// Bits of the TV port device byte: 3 and 4 switch the two outputs (a bit set: its input 0).
constexpr uint8_t kPortPathA = 1u << 3;
constexpr uint8_t kPortPathB = 1u << 4;
constexpr uint32_t kRegOutputPulse = 0x1E40;
constexpr uint32_t kPulseValue = 2;
constexpr uint32_t kPulseMicroseconds = 10000;

}  // namespace

ChipStatus TvSetControlB9(ChipContext* context, uint32_t on) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvControlB9Absent);
    }
    // Bit 6 of 0x8C is cleared before 0xB9 changes, whether the call switches on or off.
    ExtUpdate(context, kExtControl8C, static_cast<uint8_t>(~k8CBit6), 0);
    // Both bits are masked out and kB9Bit4 is put back in either case, so on decides kB9On alone.
    // The other bits keep the value just read.
    ExtUpdate(context, kExtControlB9, static_cast<uint8_t>(~(kB9Bit4 | kB9On)),
              static_cast<uint8_t>(kB9Bit4 | (on != 0 ? kB9On : 0)));
    return context->Status;
}

ChipStatus TvToggleControlB9(ChipContext* context, uint32_t pulse) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    if (pulse == 0) {
        return tv->TvSetControlB9(context, 0);
    }
    // pulse is a flag, not a count: 1 and 7 both give four off-on pairs, which leave the bit on.
    // Zero has already returned with the bit off.
    for (uint32_t i = 0; i < kTogglePairs; ++i) {
        tv->TvSetControlB9(context, 0);
        tv->TvSetControlB9(context, 1);
    }
    return context->Status;
}

ChipStatus TvReadControlB9(ChipContext* context, uint32_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvReadControlB9Absent);
    }
    *value = ExtRead(context, kExtControlB9) & kB9On;
    return context->Status;
}

ChipStatus TvEncoderSoftReset(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    uint32_t was = 0;
    tv->TvReadControlB9(context, &was);
    tv->TvToggleControlB9(context, 1);
    const uint8_t reset[2] = {kResetLow, kResetHigh};
    ExtEncoderWriteRegs(context, kExtReset8E, reset, 2);
    ExtWrite(context, kExtResetC6, 1);
    // The saved bit serves as the pulse flag, so B9 ends as it was found: 0 switches it off, and a
    // set bit runs four more pairs that end on.
    return tv->TvToggleControlB9(context, was);
}

ChipStatus TvWriteReg95(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ExtWrite(context, kExtControl95, k95Value);
    return context->Status;
}

ChipStatus TvWriteRegB3(ChipContext* context, uint8_t on) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ExtWrite(context, kExtControlB3, on != 0 ? 1 : 0);
    return context->Status;
}

ChipStatus TvPulseRegD4(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ExtWrite(context, kExtControlD4, 1);
    ExtWrite(context, kExtControlD4, 0);
    return context->Status;
}

ChipStatus TvSelectOutputPath(ChipContext* context, uint32_t a, uint32_t b) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    if ((context->FoundDevices & kFoundTvEncoderOption) != 0) {
        uint8_t port = 0;
        tv->ReadPortDevice(context, &port);
        // A zero argument sets its bit and a nonzero one clears it; the bits of other users
        // survive. With a = 0, b = 1 and a port of 0x10, bit 3 is set (0x18), then bit 4 cleared,
        // and 0x08 is written.
        port = static_cast<uint8_t>(a == 0 ? port | kPortPathA : port & ~kPortPathA);
        port = static_cast<uint8_t>(b == 0 ? port | kPortPathB : port & ~kPortPathB);
        return tv->WritePortDevice(context, port);
    }
    // Without the port device the board reads the path from a count of B9 pulses that follow
    // a strobe of 0x1E40.
    const uint32_t pulses = a == 0 ? (b != 0 ? 1 : 2) : (b == 0 ? 3 : 0);
    // B9 must be on before the strobe, so that each off-on pair below makes one full pulse. An
    // absent encoder also shows up here, before 0x1E40 is written.
    tv->TvSetControlB9(context, 1);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    WriteReg32(context, kRegOutputPulse, kPulseValue);
    WaitMicroseconds(context, kPulseMicroseconds);
    WriteReg32(context, kRegOutputPulse, 0);
    WaitMicroseconds(context, kPulseMicroseconds);
    // Pulses by arguments: a zero and b nonzero 1, both zero 2, a nonzero and b zero 3, both
    // nonzero none. B9 is left on in all four cases.
    for (uint32_t i = 0; i < pulses; ++i) {
        tv->TvSetControlB9(context, 0);
        tv->TvSetControlB9(context, 1);
    }
    return context->Status;
}
