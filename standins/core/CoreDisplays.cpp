// The core's display services on the VGA driver's displays. Allocation, free, selection (also
// without a window, through the remote function 0x6001), deselection, controls and keys go
// into the driver as nested commands on the calling thread,
// with the display's library-wide id turned into the driver's own number; an error the driver
// records becomes the calling thread's pending error, as for systems. The inquiry passes the
// command as it is (an error the driver holds belongs to the command that is running). The core
// also keeps each display's last key and its LUT, and brings what is written into the buffer a
// display shows to that display.
#include <cstdint>
#include <cstring>
#include <map>

#include "command/RemoteRequest.h"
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
constexpr long kItemLut = 1015;

// What a display keeps of the LUT selected on it: a copy, as the library's displays take one,
// so the caller may free its buffer at once.
struct KeptLut {
    long id = 0;  // as selected; display item 1015 answers it
    long bands = 0;
    uint8_t entries[3][256] = {};
};
constexpr uint32_t kOpRemoteSelectExternal = 0x6001;

// Under the state lock.
std::map<long, KeptLut>& Luts() {
    static std::map<long, KeptLut> luts;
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

bool IsVgaSystem(long id) {
    return qor::KindOf(id) == qor::kKindSystem && qor::SystemTypeOf(id) == qor::kTypeVga;
}

uint32_t DriverSystem(long id) { return static_cast<uint32_t>(qor::LocalSystemOf(id)); }
int32_t DriverNumber(long id) { return static_cast<int32_t>(qor::LocalNumberOf(id)); }

// A buffer as the driver of the display knows it: its own number for one of its buffers, else
// the id as it is (which the driver then refuses).
int32_t BufferForDriver(long display, long buffer) {
    if (qor::KindOf(buffer) == qor::kKindBuffer && qor::SystemTypeOf(buffer) == qor::kTypeVga &&
        qor::LocalSystemOf(buffer) == qor::LocalSystemOf(display)) {
        return DriverNumber(buffer);
    }
    return static_cast<int32_t>(buffer);
}

int32_t Route(qor::Packet700& packet) {
    standin::DriverUse driver;
    return driver.Ok() ? driver.Route(packet) : qor::kStatusFailed;
}

long NotVgaDisplay(const char* caller, long failure) {
    standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                             "Only displays of the VGA driver are modelled.", caller);
    return failure;
}

// The buffer each display shows through the core's selection (under the state lock). As the
// library's core does, a write into that buffer (or a child of it) brings the written rectangle
// to the display: the core sends the display's update (0x409) itself.
std::map<long, long>& Shown() {
    static std::map<long, long> shown;
    return shown;
}

constexpr long kEventItemX = 0x200002A;
constexpr long kEventItemY = 0x200002B;
constexpr long kEventItemSizeX = 0x200002C;
constexpr long kEventItemSizeY = 0x200002D;

// A display's update may write into the buffer it shows (an overlay merged into it): that
// write is the display's own and sends no update back.
thread_local bool t_updating = false;

long QOR_CALL ShownBufferModified(long, long eventId, void* data) {
    const long display = static_cast<long>(reinterpret_cast<intptr_t>(data));
    long buffer = 0;
    {
        standin::StateLock lock;
        const auto found = Shown().find(display);
        buffer = found != Shown().end() ? found->second : 0;
    }
    long x = 0, y = 0, sizeX = 0, sizeY = 0;
    if (buffer == 0 || t_updating || !standin::ModifiedEventItem(eventId, kEventItemX, &x) ||
        !standin::ModifiedEventItem(eventId, kEventItemY, &y) ||
        !standin::ModifiedEventItem(eventId, kEventItemSizeX, &sizeX) ||
        !standin::ModifiedEventItem(eventId, kEventItemSizeY, &sizeY)) {
        return 0;
    }
    // The event names the rectangle in the top-level buffer; the display shows `buffer`.
    long rootX = 0, rootY = 0;
    standin::VgaBufferPlace(buffer, &rootX, &rootY);
    qor::Packet700 packet(qor::kOpDispUpdate, 5, DriverSystem(display));
    packet.PutId(0, DriverNumber(display));
    packet.PutInt(1, x - rootX);
    packet.PutInt(2, y - rootY);
    packet.PutInt(3, sizeX);
    packet.PutInt(4, sizeY);
    t_updating = true;
    Route(packet);
    t_updating = false;
    return 0;
}

// Puts back the pending error that a refused hook call replaced.
void RestorePending(const QorTestError& pending) {
    if (pending.code == 0) {
        standin::ClearPendingError();
    } else {
        standin::SetPendingError(pending);
    }
}

void StopFollowing(long display) {
    long buffer = 0;
    {
        standin::StateLock lock;
        const auto found = Shown().find(display);
        if (found == Shown().end()) {
            return;
        }
        buffer = found->second;
        Shown().erase(found);
    }
    // The hook went with the buffer when that was freed first: no caller's error.
    QorTestError pending{};
    standin::GetPendingError(&pending);
    if (!standin::RemoveModifiedHook(buffer, &ShownBufferModified,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(display)))) {
        RestorePending(pending);
    }
}

// After a selection through the core: the display follows the buffer it was given.
void Follow(long display, long buffer, int32_t status) {
    StopFollowing(display);
    if (buffer == 0 || status == qor::kStatusFailed || (status & qor::kStatusErrorBit) != 0) {
        return;
    }
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(display));
    QorTestError pending{};
    standin::GetPendingError(&pending);
    if (standin::InstallModifiedHook(buffer, &ShownBufferModified, data)) {
        standin::StateLock lock;
        Shown()[display] = buffer;
    } else {
        // A buffer the store does not know is not followed; its refusal is no caller's error.
        RestorePending(pending);
    }
}

// The driver's display selection (0x405; buffer 0 deselects).
long SelectOnVga(long display, int32_t buffer) {
    qor::Packet700 packet(qor::kOpDispSelect, 3, DriverSystem(display));
    packet.PutId(0, DriverNumber(display));
    packet.PutId(1, buffer);
    packet.PutInt(2, 0);
    return Route(packet);
}

// Remote function 0x6001 of the display's driver: the buffer handed out without a window
// (buffer 0 ends that). The answer is the address of the display's information block, 0 when
// the driver refused.
long SelectExternalOnVga(long display, int32_t buffer) {
    RemoteDisplayRequest request{0, static_cast<int32_t>(display), buffer, DriverNumber(display)};
    int32_t block = 0;
    qor::Packet700 packet(kOpRemoteSelectExternal, 2, DriverSystem(display));
    packet.PutAddress(0, &request);
    packet.PutAddress(1, &block, qor::kAttributeOut);
    const int32_t status = Route(packet);
    return status == qor::kStatusFailed ? 0 : block;
}

}  // namespace

namespace standin {

void ClearDisplayKeys() {
    StateLock lock;
    Keys().clear();
    Luts().clear();
    Shown().clear();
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
    if (item == kItemLut) {
        // The display's LUT is the core's own record of the last CoreDispSelectLut.
        standin::StateLock lock;
        auto found = Luts().find(display);
        *static_cast<long*>(to) = found != Luts().end() ? found->second.id : kValueDefault;
        return *static_cast<long*>(to);
    }
    // The core's own item: the system a display was made on.
    constexpr long kItemSystemOf = 1001;
    if (item == kItemSystemOf) {
        const long system = qor::MakeLibraryId(qor::kTypeVga, qor::LocalSystemOf(display),
                                               qor::kKindSystem, qor::LocalSystemOf(display));
        *static_cast<long*>(to) = system;
        return system;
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

extern "C" long QOR_CALL CoreDispAlloc(long system, long deviceNumber, const char* format,
                                       long flags, long* newId) {
    standin::LogCall("CoreDispAlloc", {Arg::Int(system), Arg::Int(deviceNumber), Arg::Str(format),
                                       Arg::Int(flags), Arg::Ptr(newId)});
    if (newId != nullptr) {
        *newId = 0;
    }
    if (standin::InjectedFailure("CoreDispAlloc")) {
        return 0;
    }
    if (!IsVgaSystem(system)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID,
                                 "Displays are modelled on VGA systems only.", "CoreDispAlloc");
        return 0;
    }
    qor::Packet700 packet(qor::kOpDispAlloc, 4, DriverSystem(system));
    packet.PutAddress(0, format != nullptr ? format : "");
    packet.PutInt(1, deviceNumber);
    packet.PutInt(2, flags);
    packet.PutIdOut(3, 0);
    const int32_t status = Route(packet);
    const long local = packet.GetInt(3);
    if (status == qor::kStatusFailed || local <= 0) {
        return 0;
    }
    const long id = qor::MakeLibraryId(qor::kTypeVga, qor::LocalSystemOf(system),
                                       qor::kKindDisplay, local);
    if (id == 0) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID,
                                 "The driver answered a display id the core cannot name.",
                                 "CoreDispAlloc");
        return 0;
    }
    if (newId != nullptr) {
        *newId = id;
    }
    return id;
}

extern "C" long QOR_CALL CoreDispFree(long display) {
    standin::LogCall("CoreDispFree", {Arg::Int(display)});
    if (standin::InjectedFailure("CoreDispFree")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispFree", -1);
    }
    StopFollowing(display);
    qor::Packet700 packet(qor::kOpDispFree, 1, DriverSystem(display));
    packet.PutId(0, DriverNumber(display));
    const int32_t status = Route(packet);
    if (status != qor::kStatusFailed) {
        standin::StateLock lock;
        Keys().erase(display);
        Luts().erase(display);
    }
    return status;
}

extern "C" long QOR_CALL CoreDispSelect(long display, long buffer) {
    standin::LogCall("CoreDispSelect", {Arg::Int(display), Arg::Int(buffer)});
    if (standin::InjectedFailure("CoreDispSelect")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispSelect", -1);
    }
    const int32_t status = SelectOnVga(display, BufferForDriver(display, buffer));
    Follow(display, buffer, status);
    return status;
}

extern "C" long QOR_CALL CoreDispSelectWindow(long display, long buffer, void* window) {
    standin::LogCall("CoreDispSelectWindow",
                     {Arg::Int(display), Arg::Int(buffer), Arg::Ptr(window)});
    if (standin::InjectedFailure("CoreDispSelectWindow")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispSelectWindow", -1);
    }
    qor::Packet700 packet(qor::kOpDispSelectWindow, 3, DriverSystem(display));
    packet.PutId(0, DriverNumber(display));
    packet.PutId(1, BufferForDriver(display, buffer));
    packet.PutInt(2, static_cast<int32_t>(reinterpret_cast<uintptr_t>(window)));
    const int32_t status = Route(packet);
    Follow(display, buffer, status);
    return status;
}

// The buffer named is not checked: the display's own selection is taken away.
extern "C" long QOR_CALL CoreDispDeselect(long display, long buffer) {
    standin::LogCall("CoreDispDeselect", {Arg::Int(display), Arg::Int(buffer)});
    if (standin::InjectedFailure("CoreDispDeselect")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispDeselect", -1);
    }
    StopFollowing(display);
    return SelectOnVga(display, 0);
}

extern "C" long QOR_CALL CoreDispControl(long display, long item, long value) {
    standin::LogCall("CoreDispControl", {Arg::Int(display), Arg::Int(item), Arg::Int(value)});
    if (standin::InjectedFailure("CoreDispControl")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispControl", -1);
    }
    qor::Packet700 packet(qor::kOpDispControl, 3, DriverSystem(display));
    packet.PutId(0, DriverNumber(display));
    packet.PutInt(1, item);
    packet.PutInt(2, value);
    return Route(packet);
}

extern "C" long QOR_CALL CoreDispOverlayKey(long display, long mode, long condition, long mask,
                                            long colour) {
    standin::LogCall("CoreDispOverlayKey", {Arg::Int(display), Arg::Int(mode), Arg::Int(condition),
                                            Arg::Int(mask), Arg::Int(colour)});
    {
        standin::StateLock lock;
        Keys()[display] = DisplayKey{mode, condition, mask, colour};
    }
    if (!IsVgaDisplay(display)) {
        return 1;
    }
    qor::Packet700 packet(qor::kOpDispKey, 5, DriverSystem(display));
    packet.PutId(0, DriverNumber(display));
    packet.PutInt(1, mode);
    packet.PutInt(2, condition);
    packet.PutInt(3, mask);
    packet.PutInt(4, colour);
    return Route(packet);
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
    KeptLut kept;
    if (lut != kValueDefault) {
        kept.id = lut;
        kept.bands = info.bands;
        for (long band = 0; band < info.bands && band < 3; ++band) {
            const auto* entry = static_cast<const uint8_t*>(info.band[band]);
            for (int i = 0; i < 256; ++i) {
                kept.entries[band][i] = entry[i * info.pixelBytes];
            }
        }
    }
    standin::StateLock lock;
    if (lut == kValueDefault) {
        Luts().erase(display);
    } else {
        Luts()[display] = kept;
    }
    return 1;
}

extern "C" long QOR_CALL QorTestGetDisplayLut(long display, unsigned char* entries) {
    standin::StateLock lock;
    auto found = Luts().find(display);
    if (found == Luts().end()) {
        return 0;
    }
    if (entries != nullptr) {
        for (long band = 0; band < found->second.bands; ++band) {
            std::memcpy(entries + band * 256, found->second.entries[band], 256);
        }
    }
    return found->second.bands;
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

extern "C" long QOR_CALL CoreDispSelectExternal(long display, long buffer) {
    standin::LogCall("CoreDispSelectExternal", {Arg::Int(display), Arg::Int(buffer)});
    if (standin::InjectedFailure("CoreDispSelectExternal")) {
        return 0;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispSelectExternal", 0);
    }
    return SelectExternalOnVga(display, BufferForDriver(display, buffer));
}

// The buffer named is not checked: the display's own hand-out ends.
extern "C" long QOR_CALL CoreDispDeselectExternal(long display, long buffer) {
    standin::LogCall("CoreDispDeselectExternal", {Arg::Int(display), Arg::Int(buffer)});
    if (standin::InjectedFailure("CoreDispDeselectExternal")) {
        return 0;
    }
    if (!IsVgaDisplay(display)) {
        return NotVgaDisplay("CoreDispDeselectExternal", 0);
    }
    return SelectExternalOnVga(display, 0);
}
