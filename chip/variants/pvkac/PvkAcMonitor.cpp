// The monitor and outputs of PvkA and PvkC: one analog output, the head 0 EDID over the
// RAMDAC's (or the chip's) DDC lines, and the display start.
#include <cstdint>
#include <cstring>

#include "chip/core/ChipContext.h"
#include "chip/edid/EdidBlock.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace {

// Reads the head 0 EDID with retries, publishes the one analog output and passes the display start
// on to the CRTC service. Both chips share the same three bodies, and the exported functions only
// choose the flag that lets PvkA skip a RAMDAC kind. Each body returns at once while the context
// already holds an error, so steps can be chained and the status looked at afterwards.
constexpr uint32_t kEdidTries = 16;
constexpr uint8_t kEdidAddress = 0xA0;

// Past the early returns this ends without an error: a failed read shows only as a cleared
// kMonHasEdid and a version of 0. A code other than kEdidCodeFirstAnalog leaves the loop before
// any transfer and ends the same way.
ChipStatus ReadMonitorEdid(ChipContext* context, uint32_t code, bool pvkC) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The 0x30 kind has no DDC lines.
    if (!pvkC && ExtDacId(context) == kExtDacKind30) {
        return context->Status;
    }
    MonitorRecord& monitor = context->Monitor[0];
    uint8_t* raw = MonitorBlock(context, 0);
    uint32_t version = 0;
    bool valid = false;
    for (uint32_t tries = 0; tries < kEdidTries && !valid; ++tries) {
        // An error left by the previous try is dropped here, so that it cannot spoil the next one.
        if (IsChipError(context->Status)) {
            context->Status = kChipOk;
        }
        if (code != kEdidCodeFirstAnalog) {
            break;
        }
        // The block is cleared on each try, so bytes of an earlier transfer cannot complete a
        // short one.
        uint8_t block[kEdid1Bytes] = {};
        context->Services.Edid->DdcReadTransfer(context, 0, kEdidAddress, 0, block, kEdid1Bytes);
        version = 0;
        context->Services.Edid->GetEdidVersion(context, block, &version);
        if ((version >> 4) == kEdidVersion1) {
            // The copy comes before the checksum, so kMonHasEdid, not the raw bytes, tells whether
            // the block was accepted.
            std::memcpy(raw, block, kEdid1Bytes);
            uint8_t sum = 0;
            for (uint8_t byte : block) {
                // The sum wraps at 256: bytes that add up to 0x300 leave 0 and pass, 0x301 leaves
                // 1 and causes another try.
                sum = static_cast<uint8_t>(sum + byte);
            }
            valid = sum == 0;
        }
    }
    if (valid) {
        monitor.Words[kMonVersion] = version;
        monitor.Words[kMonFlags] |= kMonHasEdid;
    } else {
        monitor.Words[kMonVersion] = 0;
        monitor.Words[kMonFlags] &= ~kMonHasEdid;
    }
    // A display whose EDID cannot be read still counts as present.
    monitor.Words[kMonFlags] |= kMonitorPresent;
    if (IsChipError(context->Status)) {
        context->Status = kChipOk;
    }
    return context->Status;
}

ChipStatus InitBoardPeripherals(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->OutputCapabilities = kOutputFirstAnalog;
    return context->Status;
}

ChipStatus SetDisplayStart(ChipContext* context, uint32_t x, uint32_t y) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    return context->Services.Crtc1->CrtcSetDisplayStart(context, x, y);
}

}  // namespace

ChipStatus PvkAReadMonitorEdid(ChipContext* context, uint32_t code) {
    return ReadMonitorEdid(context, code, false);
}
ChipStatus PvkCReadMonitorEdid(ChipContext* context, uint32_t code) {
    return ReadMonitorEdid(context, code, true);
}
ChipStatus PvkAInitBoardPeripherals(ChipContext* context) { return InitBoardPeripherals(context); }
ChipStatus PvkCInitBoardPeripherals(ChipContext* context) { return InitBoardPeripherals(context); }
// The head argument is unnamed and ignored, since the display start goes to Crtc1 in either case.
ChipStatus PvkASetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t) {
    return SetDisplayStart(context, x, y);
}
ChipStatus PvkCSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t) {
    return SetDisplayStart(context, x, y);
}
