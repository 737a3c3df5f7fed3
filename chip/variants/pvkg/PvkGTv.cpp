// The integrated TV encoder of PvkG and PvkJ: standard, connector, connection sense, picture
// settings, and the start of TV output on the second CRTC. The encoder's registers 0-62 take
// the TV output service's register sets and setting writers.
#include "chip/core/ChipContext.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/edid/EdidBlock.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

constexpr uint8_t kTvRunning = 5;
constexpr uint8_t kTvHeld = 2;
constexpr uint32_t kAllSettings = 0xFF;
constexpr uint32_t kLineCounterMask = 0xFFF;
constexpr uint8_t kFirstConnector1Revision = 0x81;

bool HardwareLive(const ChipContext* context) {
    return context->TvState == kTvRunning || context->TvState == kTvHeld;
}

// Waits until the second CRTC's line counter reads the line; false after the layer's bound.
bool WaitForLine(ChipContext* context, uint32_t line) {
    for (uint32_t read = 0; read < kRegisterPollReads; ++read) {
        if ((ReadReg32(context, kPvkGRegCrtc2Counter) & kLineCounterMask) == line) {
            return true;
        }
        if (Failed(context)) {
            return false;
        }
    }
    return false;
}

void WritePair(ChipContext* context, uint8_t reg, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    PvkG(context).EncoderWriteRegs(context, reg, bytes, 2);
}

}  // namespace

ChipStatus PvkGTvSetStandard(ChipContext* context, uint8_t standard) {
    if (Failed(context)) {
        return context->Status;
    }
    if (standard > 1) {
        return SetStatus(context, kPvkGTvStandard);
    }
    context->TvStandard = standard;
    return context->Status;
}

ChipStatus PvkGTvSelectConnector(ChipContext* context, uint8_t connector) {
    if (Failed(context)) {
        return context->Status;
    }
    if (connector > 1 || (connector == 1 && context->Revision < kFirstConnector1Revision)) {
        return SetStatus(context, kPvkGTvConnector);
    }
    const uint8_t control = TvReg(context, kTvRegControl);
    if (Failed(context)) {
        return context->Status;
    }
    context->TvConnector = connector;
    SetTvReg(context, kTvRegControl,
             static_cast<uint8_t>((control & ~kTvControlConnector) |
                                  (connector == 1 ? kTvControlConnector : 0)));
    return context->Status;
}

ChipStatus PvkGTvSenseConnection(ChipContext* context, uint8_t* connected) {
    if (Failed(context)) {
        return context->Status;
    }
    *connected = 0;
    if ((context->OutputCapabilities & kPvkGOutTv) == 0) {
        return context->Status;
    }
    uint8_t present = 0;
    PvkG(context).PvkGSenseAnalogLoad(context, 1, &present);
    const bool monitorThere = (context->OutputCapabilities & kPvkGOutAnalog2) != 0 &&
                              (context->Monitor[1].Words[kMonFlags] & kMonLinkedLines) == 0;
    *connected = monitorThere ? 0 : present;
    return context->Status;
}

ChipStatus PvkGTvSetPictureSettings(ChipContext* context, uint32_t* settings, uint32_t mask) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    uint32_t* stored = context->TvPictureSettings;
    const bool exact = mask != 0;
    mask = mask == 0 ? kAllSettings : mask;
    const bool live = HardwareLive(context);
    const auto keep = [&](uint32_t i) {
        if (!Failed(context)) {
            stored[i] = settings[i];
        }
    };
    if ((mask & 0x01) != 0) {
        if (live) {
            pvkG.TvWriteSubcarrier(context, settings);
            pvkG.TvWriteLevelByFlags(context, settings);
        }
        keep(0);
    }
    if ((mask & 0x02) != 0) {
        keep(1);
    }
    if ((mask & 0x04) != 0) {
        if (live) {
            pvkG.TvWriteLevelSetting(context, settings);
        }
        keep(2);
    }
    if ((mask & 0x20) != 0) {
        if (live) {
            pvkG.TvWriteSetting5(context, settings);
        }
        keep(5);
    }
    if (exact && mask == 0x08) {
        settings[4] = stored[4];
    } else if (exact && mask == 0x10) {
        settings[3] = stored[3];
    }
    if ((mask & 0x18) != 0) {
        // The window pair is written in every state.
        pvkG.TvWriteWindow(context, settings);
        keep(3);
        keep(4);
    }
    if ((mask & 0x80) != 0) {
        if (!(exact && mask == 0x80) && settings[7] < stored[7]) {
            settings[7] = stored[7];
        }
        if (live) {
            pvkG.TvApplySet2Variant(context, settings);
        }
        keep(7);
    }
    return context->Status;
}

ChipStatus PvkGStartTvOutput(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    const bool sixty = context->TvStandard == 1;
    pvkG.LoadTvEncoderMode(context);
    WritePair(context, kTvRegPair82, sixty ? 0x14 : 0x17);
    WritePair(context, kTvRegPair84, 1);
    uint8_t control = TvReg(context, kTvRegControl);
    control = static_cast<uint8_t>((control & ~kTvControlConnector) | kTvControlOn |
                                   (context->TvConnector == 1 ? kTvControlConnector : 0));
    SetTvReg(context, kTvRegControl, control);
    if (sixty) {
        UpdateReg(context, kRegCrtc2DataControl, 0, kCrtc2DataTvBit);
    }
    if (Failed(context)) {
        return context->Status;
    }
    uint32_t crtc2 = (ReadReg32(context, kRegCrtc2Control) & ~kCrtc2Bit25) | kCrtc2On;
    WriteReg32(context, kRegCrtc2Control, crtc2);
    crtc2 &= ~kCrtc2Reset;
    WriteReg32(context, kRegCrtc2Control, crtc2);
    // The encoder starts on a field boundary: line 1, then the wrap to line 0.
    if (!WaitForLine(context, 1) || !WaitForLine(context, 0)) {
        return SetStatus(context, kPvkGTvLineCounter);
    }
    crtc2 |= kCrtc2Bit25;
    WriteReg32(context, kRegCrtc2Control, crtc2);
    WriteReg32(context, kRegCrtc2Control, crtc2 | kCrtc2TvStart);
    control = static_cast<uint8_t>((TvReg(context, kTvRegControl) & ~kTvControl60Hz) |
                                   kTvControlOn | (sixty ? kTvControl60Hz : 0));
    SetTvReg(context, kTvRegControl, control);
    pvkG.EncoderSetUpdate(context, 1);
    if (!Failed(context)) {
        context->TvState = kTvRunning;
        pvkG.PvkGTvSetPictureSettings(context, context->TvPictureSettings, 0);
    }
    return context->Status;
}
