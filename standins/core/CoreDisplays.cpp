// The core's display services that the VGA driver's own displays use: the inquiry of a VGA
// display, which the core answers by asking the driver that owns it, the overlay key and the
// LUT the core keeps per display. Neither leaves an error pending: the driver calls them from inside
// its own commands, whose errors are its own.
#include <map>

#include "standins/core/BufferStore.h"
#include "standins/core/CoreState.h"
#include "standins/core/DriverLink.h"
#include "standins/core/app/ObjectIds.h"

using standin::Arg;

namespace {

struct DisplayKey {
    long mode, condition, mask, colour;
};

constexpr long kValueDefault = 268435456;
constexpr long kLutAttribute = 256;

// Under the state lock.
std::map<long, long>& Luts() {
    static std::map<long, long> luts;
    return luts;
}

// Under the state lock.
std::map<long, DisplayKey>& Keys() {
    static std::map<long, DisplayKey> keys;
    return keys;
}

bool IsVgaDisplay(long id) {
    return qor::KindOf(id) == qor::kKindDisplay && qor::SystemTypeOf(id) == qor::kTypeVga;
}

}  // namespace

namespace standin {

void ClearDisplayKeys() {
    StateLock lock;
    Keys().clear();
    Luts().clear();
}

bool DisplayKeyOf(long display, long* mode, long* condition, long* mask, long* colour) {
    StateLock lock;
    auto found = Keys().find(display);
    if (found == Keys().end()) {
        return false;
    }
    *mode = found->second.mode;
    *condition = found->second.condition;
    *mask = found->second.mask;
    *colour = found->second.colour;
    return true;
}

}  // namespace standin

extern "C" long QOR_CALL CoreDispInquire(long display, long item, void* result) {
    standin::LogCall("CoreDispInquire", {Arg::Int(display), Arg::Int(item), Arg::Ptr(result)});
    long own[2] = {0, 0};
    void* to = result != nullptr ? result : own;
    *static_cast<long*>(to) = 0;
    if (!IsVgaDisplay(display)) {
        return 0;
    }
    qor::Packet700 packet(qor::kOpDispInquire, 3,
                          static_cast<uint32_t>(qor::LocalSystemOf(display)));
    packet.PutId(0, static_cast<int32_t>(qor::LocalNumberOf(display)));
    packet.PutInt(1, item);
    packet.PutAddress(2, to, qor::kAttributeOut);
    standin::DriverUse driver;
    if (!driver.Ok()) {
        standin::ClearPendingError();
        return 0;
    }
    // Sent as it is: an error the driver holds for this thread belongs to the command that is
    // running, not to this inquiry.
    driver.Send(packet.Data());
    return packet.Status() == qor::kStatusFailed ? 0 : *static_cast<long*>(to);
}

extern "C" long QOR_CALL CoreDispOverlayKey(long display, long mode, long condition, long mask,
                                            long colour) {
    standin::LogCall("CoreDispOverlayKey", {Arg::Int(display), Arg::Int(mode), Arg::Int(condition),
                                            Arg::Int(mask), Arg::Int(colour)});
    standin::StateLock lock;
    Keys()[display] = DisplayKey{mode, condition, mask, colour};
    return 1;
}

// The default value takes the display's LUT away; any other must name a 256-entry LUT.
extern "C" long QOR_CALL CoreDispSelectLut(long display, long lut) {
    standin::LogCall("CoreDispSelectLut", {Arg::Int(display), Arg::Int(lut)});
    if (standin::InjectedFailure("CoreDispSelectLut")) {
        return 0;
    }
    if (!IsVgaDisplay(display)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Only displays of the VGA driver are modelled.",
                                 "CoreDispSelectLut");
        return 0;
    }
    QorTestBufferInfo info = {};
    if (lut != kValueDefault &&
        (!standin::GetHostBufferInfo(lut, &info) || info.sizeX != 256 || info.sizeY > 1 ||
         (info.attribute & kLutAttribute) == 0)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, "No 256-entry LUT has that id.",
                                 "CoreDispSelectLut");
        return 0;
    }
    standin::StateLock lock;
    Luts()[display] = lut == kValueDefault ? 0 : lut;
    return 1;
}

extern "C" long QOR_CALL QorTestGetDisplayKey(long display, long* mode, long* condition,
                                              long* mask, long* colour) {
    long values[4] = {0, 0, 0, 0};
    const bool kept = standin::DisplayKeyOf(display, &values[0], &values[1], &values[2], &values[3]);
    long* out[4] = {mode, condition, mask, colour};
    for (int i = 0; i < 4; ++i) {
        if (out[i] != nullptr) {
            *out[i] = values[i];
        }
    }
    return kept ? 1 : 0;
}
