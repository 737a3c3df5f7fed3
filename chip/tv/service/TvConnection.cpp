// The TV connector, load sensing of the TV connection, and switching the output off.
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/service/TvSupport.h"

namespace {

constexpr uint8_t kConnectorBits[4] = {0, 5, 1, 2};
constexpr uint8_t kConnectorMask = 0x07;
constexpr uint8_t kSenseAll = 0x0F;
// Not connected: no load on any line, or on the three lines of one connector.
constexpr uint8_t kSenseNone = 0;
constexpr uint8_t kSenseThree = 7;

constexpr uint8_t kSenseLevel = 0xA0;
constexpr uint8_t kReg6Sense = 0xF9;
constexpr uint8_t kBFSenseBit = 1u << 4;
constexpr uint8_t kB0Sense = 1;
constexpr uint8_t k82Hold = 1u << 7;
constexpr uint8_t k94Off = 0xA0;

// Drives the lines and reads which of them carry a load.
uint8_t RunLoadSense(ChipContext* context) {
    const TvServiceTable* tv = Tv(context);
    tv->TvEncoderSoftReset(context);
    ExtWrite(context, kTvRegSenseLevel, kSenseLevel);
    uint8_t level[2] = {0, 0};
    PackEncoderField(kSenseLevel, 10, level);
    ExtEncoderWriteRegs(context, kTvRegLevels, level, 2);
    ExtEncoderWriteRegs(context, kTvRegLevels14, level, 2);
    ExtEncoderWriteRegs(context, kTvRegLevels3C, level, 2);
    const uint32_t total = ExtRead16(context, kExtHTotal);
    ExtWrite16(context, kExtHSyncEnd, total - 2);
    tv->TvWriteRegB3(context, 1);
    ExtUpdate(context, kExtControlBF, 0xFF, kBFSenseBit);
    ExtWrite(context, kExtConnector, kB0Sense);
    ExtWrite(context, kTvReg11, 0);
    ExtRead(context, kTvReg6);
    ExtWrite(context, kTvReg6, kReg6Sense);
    const uint8_t loads = ExtRead(context, kExtLoadSense) & kSenseAll;
    tv->TvEncoderSoftReset(context);
    return static_cast<uint8_t>(~loads & kSenseAll);
}

}  // namespace

ChipStatus TvSelectConnector(ChipContext* context, uint8_t connector) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvConnectorAbsent);
    }
    if (connector >= sizeof kConnectorBits) {
        return SetStatus(context, kTvConnectorUnknown);
    }
    ExtUpdate(context, kExtConnector, static_cast<uint8_t>(~kConnectorMask),
              kConnectorBits[connector]);
    if (!IsChipError(context->Status)) {
        context->TvConnector = connector;
    }
    return context->Status;
}

ChipStatus TvSenseConnection(ChipContext* context, uint8_t* connected) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        context->TvSense = 0;
        *connected = 0;
        return context->Status;
    }
    const uint8_t held = ExtRead(context, kTvRegHold);
    const uint8_t reset = ExtRead(context, kExtResetC6);
    if (held == 0 && reset == 0) {
        context->TvSense = kSenseAll;
    }
    // The output is off and the encoder held: the lines are free to drive. Otherwise the last
    // sensing stands.
    if (context->TvState == kTvStateOff && held != 0) {
        const uint8_t sense = RunLoadSense(context);
        if (!IsChipError(context->Status)) {
            context->TvSense = sense;
        }
    }
    *connected = context->TvSense != kSenseNone && context->TvSense != kSenseThree ? 1 : 0;
    return context->Status;
}

ChipStatus TvDisableOutput(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvDisableAbsent);
    }
    const uint8_t held = ExtRead(context, kTvRegHold);
    const uint8_t control = ExtRead(context, kExtControlBF);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // A held encoder with 0xBF clear is off already. The hold stays on after switching off:
    // sensing takes it as the mark of a free output.
    if (held == 0 || control != 0) {
        Tv(context)->EncoderSetUpdate(context, 0);
        const uint8_t pll = ExtRead(context, kExtPllP);
        if (!IsChipError(context->Status) && (pll & k82Hold) == 0) {
            ExtWrite(context, kExtPllP, static_cast<uint8_t>(pll | k82Hold));
        }
        ExtWrite(context, kExtControl8C, 0);
        ExtUpdate(context, kExtControl94, 0x0F, k94Off);
        SetTvOutputs(context, 0);
        Tv(context)->TvEncoderSoftReset(context);
    }
    if (!IsChipError(context->Status)) {
        context->TvState = kTvStateOff;
    }
    return context->Status;
}
