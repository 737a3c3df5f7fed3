// The core's buffer calls. Buffers of the default host system are the core's own
// (BufferStore.h) and its element operations work on them (BufferOps.h). A buffer call on a VGA
// system or buffer goes into DIVEDU.DLL as a nested command on the calling thread, as the
// system calls do; element operations on a VGA buffer work on the core buffer that the driver
// keeps over the same memory. Every write the core does announces the rectangle to the
// buffer-modified hooks, in the coordinates of the top-level buffer, as CoreBufNotifyModified
// does for the driver's own writes.

#include <cstring>
#include <initializer_list>

#include "standins/core/BufferOps.h"
#include "standins/core/BufferStore.h"
#include "standins/core/CoreState.h"
#include "standins/core/DriverLink.h"
#include "standins/core/PhysicalMap.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorTestApi.h"

using standin::Arg;
using standin::BufferShape;
using standin::BufferView;
using standin::Rect;

namespace {

// The library's default system: the application's default one.
constexpr long kLibraryDefaultSystem = 0x10000000;

constexpr long kEventModified = 0x2000000;
constexpr long kEventRemove = 0x4000000;
constexpr long kAllBands = -1;
constexpr long kPacked = 0x20000;
// The driver's inquiry that names the core buffer over a VGA buffer's memory.
constexpr long kItemCoreBuffer = 5020;

bool IsVgaSystem(long id) {
    return qor::KindOf(id) == qor::kKindSystem && qor::SystemTypeOf(id) == qor::kTypeVga;
}

bool IsVgaBuffer(long id) {
    return qor::KindOf(id) == qor::kKindBuffer && qor::SystemTypeOf(id) == qor::kTypeVga;
}

long InvalidId(const char* caller, long failure, const char* text = "Invalid buffer id.") {
    standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, text, caller);
    return failure;
}

void StoreLong(void* at, long value) { std::memcpy(at, &value, sizeof value); }

long Written(long id, long* newId) {
    if (newId != nullptr) {
        *newId = id;
    }
    return id;
}

// ---- Nested commands into the driver

// The driver's system and buffer numbers of a library id of one of its objects.
uint32_t DriverSystem(long id) { return static_cast<uint32_t>(qor::LocalSystemOf(id)); }
int32_t DriverNumber(long id) { return static_cast<int32_t>(qor::LocalNumberOf(id)); }

int32_t Route(qor::Packet700& packet) {
    standin::DriverUse driver;
    return driver.Ok() ? driver.Route(packet) : qor::kStatusFailed;
}

// The library id of a buffer the driver made on the system (or beside the buffer) `owner`.
long VgaBufferMade(long owner, long parent, long offsetX, long offsetY, int32_t status, long local,
                   const char* caller) {
    if (status == qor::kStatusFailed || local == 0) {
        return 0;
    }
    const long id =
        qor::MakeLibraryId(qor::kTypeVga, qor::LocalSystemOf(owner), qor::kKindBuffer, local);
    if (id == 0) {
        return InvalidId(caller, 0, "The driver answered a buffer id the core cannot name.");
    }
    standin::NoteVgaBuffer(id, parent, offsetX, offsetY);
    return id;
}

long AllocOnVga(long system, long bands, long sizeX, long sizeY, long type, long attribute,
                long location, long pitch, const void* memoryWord, const char* caller) {
    qor::Packet700 packet(qor::kOpBufAlloc, 9, DriverSystem(system));
    packet.PutInt(0, bands);
    packet.PutInt(1, sizeX);
    packet.PutInt(2, sizeY);
    packet.PutInt(3, type);
    packet.PutInt(4, attribute);
    packet.PutInt(5, location);
    packet.PutInt(6, pitch);
    packet.PutAddress(7, memoryWord);
    packet.PutIdOut(8, 0);
    const int32_t status = Route(packet);
    return VgaBufferMade(system, 0, 0, 0, status, packet.GetInt(8), caller);
}

long ChildOnVga(long parent, bool bandCall, long band, long offsetX, long offsetY, long sizeX,
                long sizeY, const char* caller) {
    qor::Packet700 packet(bandCall ? qor::kOpBufChildBand : qor::kOpBufChild, bandCall ? 7 : 6,
                          DriverSystem(parent));
    packet.PutId(0, DriverNumber(parent));
    int next = 1;
    if (bandCall) {
        packet.PutInt(next++, band);
    }
    packet.PutInt(next++, sizeX);
    packet.PutInt(next++, sizeY);
    packet.PutInt(next++, offsetX);
    packet.PutInt(next++, offsetY);
    packet.PutIdOut(next, 0);
    const int32_t status = Route(packet);
    return VgaBufferMade(parent, parent, offsetX, offsetY, status, packet.GetInt(next), caller);
}

long InquireVga(long buffer, long item, void* result) {
    // The value is also the call's result, so the driver always gets somewhere to write it.
    long own[4] = {0, 0, 0, 0};
    void* to = result != nullptr ? result : own;
    qor::Packet700 packet(qor::kOpBufInquire, 3, DriverSystem(buffer));
    packet.PutId(0, DriverNumber(buffer));
    packet.PutInt(1, item);
    packet.PutAddress(2, to, qor::kAttributeOut);
    if (Route(packet) == qor::kStatusFailed) {
        return 0;
    }
    long value;
    std::memcpy(&value, to, sizeof value);
    return value;
}

// The core's own items of a VGA buffer: its system (1001), the buffer description that blit
// engines read (5028: a 100-byte block whose first word the caller sets to 100; the stand-in
// fills the words a blit descriptor is made from, +60 with the row pitch, which the
// maker's engines need in whole bursts, and those of the core's own buffers in
// BufferStore.h), and whether its memory is physically contiguous
// (5102: host memory of the stand-in never is). False for other items.
bool DescribeVgaBuffer(long buffer, long item, void* result, long* value) {
    constexpr long kItemSystemOf = 1001;
    constexpr long kItemDescription = 5028;
    constexpr long kItemContiguous = 5102;
    constexpr long kItemAttribute = 1010;
    constexpr long kItemPitch = 0x08000000;
    constexpr long kItemPhysical = 0x40000000;
    constexpr long kItemTypeBits = 1007;
    constexpr long kFormatBits = 0x3F00;
    constexpr long kLutFormat = 0x100;
    constexpr int32_t kKindLut = 0x100;
    switch (item) {
    case kItemSystemOf:
        *value = qor::MakeLibraryId(qor::kTypeVga, DriverSystem(buffer), qor::kKindSystem,
                                    DriverSystem(buffer));
        break;
    case kItemContiguous:
        *value = -9999;
        break;
    case kItemDescription: {
        if (result == nullptr) {
            return true;
        }
        int32_t words[25];
        std::memcpy(words, result, sizeof(words));
        if (words[0] != 100) {
            return true;
        }
        const long pitch = InquireVga(buffer, kItemPitch, nullptr);
        // The sizes the TV output checks a buffer against.
        words[1] = static_cast<int32_t>(InquireVga(buffer, 1002, nullptr));
        words[2] = static_cast<int32_t>(InquireVga(buffer, 1003, nullptr));
        const long attribute = InquireVga(buffer, kItemAttribute, nullptr);
        words[4] = static_cast<int32_t>(InquireVga(buffer, kItemTypeBits, nullptr));
        // A VGA buffer is never a field of a grab; it is a LUT by its attribute.
        words[6] = (attribute & kFormatBits) == kLutFormat ? kKindLut : 0;
        words[7] = static_cast<int32_t>(attribute);
        words[15] = static_cast<int32_t>(pitch);
        words[16] = static_cast<int32_t>(pitch);
        words[21] = static_cast<int32_t>(InquireVga(buffer, kItemPhysical, nullptr));
        words[22] = static_cast<int32_t>(buffer);
        std::memcpy(result, words, sizeof(words));
        *value = 1;
        return true;
    }
    default:
        return false;
    }
    if (result != nullptr) {
        StoreLong(result, *value);
    }
    return true;
}

// A transfer on a VGA buffer: the driver passes it on to its core buffer. A write is announced
// to the VGA buffer's hooks as the core's own writes are.
long TransferOnVga(uint32_t code, long buffer, std::initializer_list<long> integers, void* data,
                   const Rect* written) {
    qor::Packet700 packet(code, static_cast<int>(integers.size()) + 2, DriverSystem(buffer));
    packet.PutId(0, DriverNumber(buffer));
    int index = 1;
    for (long value : integers) {
        packet.PutInt(index++, value);
    }
    packet.PutAddress(index, data);
    const int32_t status = Route(packet);
    if (written != nullptr && status != qor::kStatusFailed && (status & qor::kStatusErrorBit) == 0) {
        long rootX = 0;
        long rootY = 0;
        standin::VgaBufferPlace(buffer, &rootX, &rootY);
        standin::FireModified(buffer, rootX + written->x, rootY + written->y, written->sizeX,
                              written->sizeY);
    }
    return status;
}

// ---- Element operations

// The view of a buffer for an element operation: the core's own, or for a VGA buffer the core
// buffer the driver keeps over it.
bool Resolve(long id, BufferView* view, const char* caller) {
    if (IsVgaBuffer(id)) {
        const long core = InquireVga(id, kItemCoreBuffer, nullptr);
        if (core == 0 || !standin::IsHostBuffer(core)) {
            standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                     "The VGA buffer has no core buffer over its memory.",
                                     caller);
            return false;
        }
        if (!standin::ViewHostBuffer(core, view, caller)) {
            return false;
        }
        view->id = id;
        return true;
    }
    if (qor::KindOf(id) == qor::kKindBuffer && qor::SystemTypeOf(id) == qor::kTypeCore) {
        return standin::ViewHostBuffer(id, view, caller);
    }
    InvalidId(caller, 0);
    return false;
}

void Announce(const BufferView& view, const Rect& rect) {
    const long x = view.rootX + rect.x;
    const long y = view.rootY + rect.y;
    standin::FireModified(view.id, x, y, rect.sizeX, rect.sizeY);
    if (view.memoryId != view.id) {
        standin::FireModified(view.memoryId, x, y, rect.sizeX, rect.sizeY);
    }
}

// One buffer written by an operation.
template <typename F>
long WriteOne(long buffer, const char* caller, F operation) {
    if (standin::InjectedFailure(caller)) {
        return -1;
    }
    BufferView to{};
    Rect written{};
    if (!Resolve(buffer, &to, caller) || !operation(to, &written)) {
        return -1;
    }
    Announce(to, written);
    return 1;
}

// A source read into a destination.
template <typename F>
long ReadInto(long source, long destination, const char* caller, F operation) {
    if (standin::InjectedFailure(caller)) {
        return -1;
    }
    BufferView from{};
    BufferView to{};
    Rect written{};
    if (!Resolve(source, &from, caller) || !Resolve(destination, &to, caller) ||
        !operation(from, to, &written)) {
        return -1;
    }
    Announce(to, written);
    return 1;
}

// ---- Creation on either kind of system

template <typename Host, typename Vga>
long Create(long system, long* newId, const char* caller, Host onHost, Vga onVga) {
    if (newId != nullptr) {
        *newId = 0;
    }
    if (standin::InjectedFailure(caller)) {
        return 0;
    }
    if (system == kLibraryDefaultSystem) {
        system = standin::ApplicationDefaultSystem();
    }
    if (system == qor::kDefaultHostSystem) {
        return Written(onHost(), newId);
    }
    if (IsVgaSystem(system)) {
        return Written(onVga(), newId);
    }
    return InvalidId(caller, 0, "Invalid system id.");
}

long Child(long parent, bool bandCall, long band, long offsetX, long offsetY, long sizeX,
           long sizeY, long* newId, const char* caller) {
    if (newId != nullptr) {
        *newId = 0;
    }
    if (standin::InjectedFailure(caller)) {
        return 0;
    }
    if (IsVgaBuffer(parent)) {
        return Written(ChildOnVga(parent, bandCall, band, offsetX, offsetY, sizeX, sizeY, caller),
                       newId);
    }
    return Written(
        standin::MakeHostChild(parent, band, offsetX, offsetY, sizeX, sizeY, caller), newId);
}

}  // namespace

extern "C" long QOR_CALL CoreBufAlloc1d(long system, long sizeX, long type, long attribute,
                                        long* newId) {
    standin::LogCall("CoreBufAlloc1d", {Arg::Int(system), Arg::Int(sizeX), Arg::Int(type),
                                        Arg::Int(attribute), Arg::Ptr(newId)});
    const char* caller = "CoreBufAlloc1d";
    return Create(
        system, newId, caller,
        [&] { return standin::AllocHostBuffer(BufferShape{1, sizeX, 1, type, attribute}, caller); },
        [&] { return AllocOnVga(system, 1, sizeX, 1, type, attribute, 0, 0, nullptr, caller); });
}

extern "C" long QOR_CALL CoreBufAlloc2d(long system, long sizeX, long sizeY, long type,
                                        long attribute, long* newId) {
    standin::LogCall("CoreBufAlloc2d", {Arg::Int(system), Arg::Int(sizeX), Arg::Int(sizeY),
                                        Arg::Int(type), Arg::Int(attribute), Arg::Ptr(newId)});
    const char* caller = "CoreBufAlloc2d";
    return Create(
        system, newId, caller,
        [&] {
            return standin::AllocHostBuffer(BufferShape{1, sizeX, sizeY, type, attribute}, caller);
        },
        [&] {
            return AllocOnVga(system, 1, sizeX, sizeY, type, attribute, 0, 0, nullptr, caller);
        });
}

extern "C" long QOR_CALL CoreBufAllocBands(long system, long bands, long sizeX, long sizeY,
                                           long type, long attribute, long* newId) {
    standin::LogCall("CoreBufAllocBands",
                     {Arg::Int(system), Arg::Int(bands), Arg::Int(sizeX), Arg::Int(sizeY),
                      Arg::Int(type), Arg::Int(attribute), Arg::Ptr(newId)});
    const char* caller = "CoreBufAllocBands";
    return Create(
        system, newId, caller,
        [&] {
            return standin::AllocHostBuffer(BufferShape{bands, sizeX, sizeY, type, attribute},
                                            caller);
        },
        [&] {
            return AllocOnVga(system, bands, sizeX, sizeY, type, attribute, 0, 0, nullptr,
                              caller);
        });
}

extern "C" long QOR_CALL CoreBufChild1d(long parent, long offsetX, long sizeX, long* newId) {
    standin::LogCall("CoreBufChild1d",
                     {Arg::Int(parent), Arg::Int(offsetX), Arg::Int(sizeX), Arg::Ptr(newId)});
    // One row: the part of a LUT or of a line.
    return Child(parent, false, kAllBands, offsetX, 0, sizeX, 1, newId, "CoreBufChild1d");
}

extern "C" long QOR_CALL CoreBufChild2d(long parent, long offsetX, long offsetY, long sizeX,
                                        long sizeY, long* newId) {
    standin::LogCall("CoreBufChild2d", {Arg::Int(parent), Arg::Int(offsetX), Arg::Int(offsetY),
                                        Arg::Int(sizeX), Arg::Int(sizeY), Arg::Ptr(newId)});
    return Child(parent, false, kAllBands, offsetX, offsetY, sizeX, sizeY, newId,
                 "CoreBufChild2d");
}

extern "C" long QOR_CALL CoreBufChildBand(long parent, long band, long offsetX, long offsetY,
                                          long sizeX, long sizeY, long* newId) {
    standin::LogCall("CoreBufChildBand",
                     {Arg::Int(parent), Arg::Int(band), Arg::Int(offsetX), Arg::Int(offsetY),
                      Arg::Int(sizeX), Arg::Int(sizeY), Arg::Ptr(newId)});
    return Child(parent, true, band, offsetX, offsetY, sizeX, sizeY, newId, "CoreBufChildBand");
}

extern "C" long QOR_CALL CoreBufCreateOnMemory(long system, long bands, long sizeX, long sizeY,
                                               long type, long attribute, long location, long pitch,
                                               const void* addresses, long* newId) {
    standin::LogCall("CoreBufCreateOnMemory",
                     {Arg::Int(system), Arg::Int(bands), Arg::Int(sizeX), Arg::Int(sizeY),
                      Arg::Int(type), Arg::Int(attribute), Arg::Int(location), Arg::Int(pitch),
                      Arg::Ptr(addresses), Arg::Ptr(newId)});
    const char* caller = "CoreBufCreateOnMemory";
    return Create(
        system, newId, caller,
        [&] {
            return standin::CreateHostBufferOver(
                BufferShape{bands, sizeX, sizeY, type, attribute}, location, pitch,
                static_cast<const uint32_t*>(addresses), caller);
        },
        [&] {
            return AllocOnVga(system, bands, sizeX, sizeY, type, attribute, location, pitch,
                              addresses, caller);
        });
}

extern "C" long QOR_CALL CoreBufCreateOnPhysical(long system, long sizeX, long sizeY, long type,
                                                 long attribute, long location, long pitch,
                                                 unsigned long address, long* newId) {
    standin::LogCall("CoreBufCreateOnPhysical",
                     {Arg::Int(system), Arg::Int(sizeX), Arg::Int(sizeY), Arg::Int(type),
                      Arg::Int(attribute), Arg::Int(location), Arg::Int(pitch),
                      Arg::Int(static_cast<long>(address)), Arg::Ptr(newId)});
    const char* caller = "CoreBufCreateOnPhysical";
    // One address: a packed colour buffer, else one band.
    const long bands = (attribute & kPacked) != 0 ? 3 : 1;
    const uint32_t word = static_cast<uint32_t>(address);
    return Create(
        system, newId, caller,
        [&] {
            return standin::CreateHostBufferOver(
                BufferShape{bands, sizeX, sizeY, type, attribute}, location, pitch, &word, caller);
        },
        [&] {
            return AllocOnVga(system, bands, sizeX, sizeY, type, attribute, location, pitch, &word,
                              caller);
        });
}

extern "C" long QOR_CALL CoreBufFree(long buffer) {
    standin::LogCall("CoreBufFree", {Arg::Int(buffer)});
    if (standin::InjectedFailure("CoreBufFree")) {
        return -1;
    }
    if (IsVgaBuffer(buffer)) {
        qor::Packet700 packet(qor::kOpBufFree, 1, DriverSystem(buffer));
        packet.PutId(0, DriverNumber(buffer));
        const int32_t status = Route(packet);
        if (status != qor::kStatusFailed) {
            standin::ForgetVgaBuffer(buffer);
        }
        return status;
    }
    return standin::FreeHostBuffer(buffer) ? 1 : -1;
}

extern "C" long QOR_CALL CoreBufInquire(long buffer, long item, void* result) {
    standin::LogCall("CoreBufInquire", {Arg::Int(buffer), Arg::Int(item), Arg::Ptr(result)});
    if (standin::InjectedFailure("CoreBufInquire")) {
        return 0;
    }
    if (IsVgaBuffer(buffer)) {
        long value = 0;
        if (DescribeVgaBuffer(buffer, item, result, &value)) {
            return value;
        }
        return InquireVga(buffer, item, result);
    }
    constexpr long kItemDescription = 5028;
    if (item == kItemDescription && result != nullptr) {
        return standin::DescribeHostBuffer(buffer, result) ? 1 : 0;
    }
    long value = 0;
    standin::InquireHostBuffer(buffer, item, &value);
    if (result != nullptr) {
        StoreLong(result, value);
    }
    return value;
}

extern "C" long QOR_CALL CoreBufControl(long buffer, long item, double value) {
    standin::LogCall("CoreBufControl", {Arg::Int(buffer), Arg::Int(item), Arg::Dbl(value)});
    if (standin::InjectedFailure("CoreBufControl")) {
        return -1;
    }
    if (IsVgaBuffer(buffer)) {
        qor::Packet700 packet(qor::kOpBufControl, 3, DriverSystem(buffer));
        packet.PutId(0, DriverNumber(buffer));
        packet.PutInt(1, item);
        packet.PutDouble(2, value);
        return Route(packet);
    }
    return standin::ControlHostBuffer(buffer, item, value) ? 1 : -1;
}

extern "C" long QOR_CALL CoreBufClear(long buffer, double value) {
    standin::LogCall("CoreBufClear", {Arg::Int(buffer), Arg::Dbl(value)});
    return WriteOne(buffer, "CoreBufClear", [&](const BufferView& to, Rect* written) {
        return standin::OpClear(to, value, written);
    });
}

extern "C" long QOR_CALL CoreBufCopy(long source, long destination) {
    standin::LogCall("CoreBufCopy", {Arg::Int(source), Arg::Int(destination)});
    return ReadInto(source, destination, "CoreBufCopy",
                    [](const BufferView& from, const BufferView& to, Rect* written) {
                        return standin::OpCopy(from, to, written);
                    });
}

extern "C" long QOR_CALL CoreBufCopyBandRect(long source, long destination, long sourceBand,
                                             long sourceX, long sourceY, long destinationBand,
                                             long destinationX, long destinationY, long sizeX,
                                             long sizeY) {
    standin::LogCall(
        "CoreBufCopyBandRect",
        {Arg::Int(source), Arg::Int(destination), Arg::Int(sourceBand), Arg::Int(sourceX),
         Arg::Int(sourceY), Arg::Int(destinationBand), Arg::Int(destinationX),
         Arg::Int(destinationY), Arg::Int(sizeX), Arg::Int(sizeY)});
    return ReadInto(source, destination, "CoreBufCopyBandRect",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        return standin::OpCopyBandRect(from, to, sourceBand, sourceX, sourceY,
                                                       destinationBand, destinationX,
                                                       destinationY, sizeX, sizeY, written);
                    });
}

extern "C" long QOR_CALL CoreBufExchange(long buffer1, long buffer2) {
    standin::LogCall("CoreBufExchange", {Arg::Int(buffer1), Arg::Int(buffer2)});
    if (standin::InjectedFailure("CoreBufExchange")) {
        return -1;
    }
    if (IsVgaBuffer(buffer1) || IsVgaBuffer(buffer2)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "The driver's buffers cannot be exchanged.", "CoreBufExchange");
        return -1;
    }
    if (!standin::ExchangeHostBuffers(buffer1, buffer2)) {
        return -1;
    }
    for (long id : {buffer1, buffer2}) {
        BufferView view{};
        if (standin::ViewHostBuffer(id, &view, "CoreBufExchange")) {
            Announce(view, Rect{0, 0, view.sizeX, view.sizeY});
        }
    }
    return 1;
}

extern "C" long QOR_CALL CoreBufGet(long buffer, void* data) {
    standin::LogCall("CoreBufGet", {Arg::Int(buffer), Arg::Ptr(data)});
    if (standin::InjectedFailure("CoreBufGet")) {
        return -1;
    }
    BufferView from{};
    return Resolve(buffer, &from, "CoreBufGet") && standin::OpGet(from, data) ? 1 : -1;
}

extern "C" long QOR_CALL CoreBufPut(long buffer, const void* data) {
    standin::LogCall("CoreBufPut", {Arg::Int(buffer), Arg::Ptr(data)});
    return WriteOne(buffer, "CoreBufPut", [&](const BufferView& to, Rect* written) {
        return standin::OpPut(to, data, written);
    });
}

extern "C" long QOR_CALL CoreBufGet1d(long buffer, long offsetX, long sizeX, void* data) {
    standin::LogCall("CoreBufGet1d",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(sizeX), Arg::Ptr(data)});
    if (standin::InjectedFailure("CoreBufGet1d")) {
        return -1;
    }
    BufferView from{};
    return Resolve(buffer, &from, "CoreBufGet1d") &&
                   standin::OpGet1d(from, offsetX, sizeX, data)
               ? 1
               : -1;
}

extern "C" long QOR_CALL CoreBufPut1d(long buffer, long offsetX, long sizeX, const void* data) {
    standin::LogCall("CoreBufPut1d",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(sizeX), Arg::Ptr(data)});
    return WriteOne(buffer, "CoreBufPut1d", [&](const BufferView& to, Rect* written) {
        return standin::OpPut1d(to, offsetX, sizeX, data, written);
    });
}

extern "C" long QOR_CALL CoreBufPutPacked(long buffer, long format, long band, const void* data) {
    standin::LogCall("CoreBufPutPacked",
                     {Arg::Int(buffer), Arg::Int(format), Arg::Int(band), Arg::Ptr(data)});
    return WriteOne(buffer, "CoreBufPutPacked", [&](const BufferView& to, Rect* written) {
        return standin::OpPutPacked(to, format, band, data, written);
    });
}

extern "C" long QOR_CALL CoreBufLutRamp(long lut, long first, double firstValue, long last,
                                        double lastValue) {
    standin::LogCall("CoreBufLutRamp", {Arg::Int(lut), Arg::Int(first), Arg::Dbl(firstValue),
                                        Arg::Int(last), Arg::Dbl(lastValue)});
    return WriteOne(lut, "CoreBufLutRamp", [&](const BufferView& to, Rect* written) {
        return standin::OpLutRamp(to, first, firstValue, last, lastValue, written);
    });
}

extern "C" long QOR_CALL CoreBufLutMap(long source, long destination, long lut) {
    standin::LogCall("CoreBufLutMap", {Arg::Int(source), Arg::Int(destination), Arg::Int(lut)});
    return ReadInto(source, destination, "CoreBufLutMap",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        BufferView table{};
                        return Resolve(lut, &table, "CoreBufLutMap") &&
                               standin::OpLutMap(from, to, table, written);
                    });
}

extern "C" long QOR_CALL CoreBufClip(long source, long destination, long condition, double low,
                                     double high, double writeLow, double writeHigh) {
    standin::LogCall("CoreBufClip",
                     {Arg::Int(source), Arg::Int(destination), Arg::Int(condition), Arg::Dbl(low),
                      Arg::Dbl(high), Arg::Dbl(writeLow), Arg::Dbl(writeHigh)});
    return ReadInto(source, destination, "CoreBufClip",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        return standin::OpClip(from, to, condition, low, high, writeLow,
                                               writeHigh, written);
                    });
}

// (source, destination, condition buffer, condition, value): the destination takes the source
// where the condition holds for the condition buffer's element.
extern "C" long QOR_CALL CoreBufCombine(long source1, long source2, long destination,
                                        long condition, double value) {
    standin::LogCall("CoreBufCombine", {Arg::Int(source1), Arg::Int(source2), Arg::Int(destination),
                                        Arg::Int(condition), Arg::Dbl(value)});
    return ReadInto(source1, source2, "CoreBufCombine",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        BufferView test{};
                        return Resolve(destination, &test, "CoreBufCombine") &&
                               standin::OpCombine(from, to, test, condition, value, written);
                    });
}

extern "C" long QOR_CALL CoreBufShift(long source, long destination, long bits) {
    standin::LogCall("CoreBufShift", {Arg::Int(source), Arg::Int(destination), Arg::Int(bits)});
    return ReadInto(source, destination, "CoreBufShift",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        return standin::OpShift(from, to, bits, written);
                    });
}

extern "C" long QOR_CALL CoreBufResize(long source, long destination, double factorX,
                                       double factorY, long mode) {
    standin::LogCall("CoreBufResize", {Arg::Int(source), Arg::Int(destination), Arg::Dbl(factorX),
                                       Arg::Dbl(factorY), Arg::Int(mode)});
    return ReadInto(source, destination, "CoreBufResize",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        return standin::OpResize(from, to, factorX, factorY, written);
                    });
}

extern "C" long QOR_CALL CoreBufTransform(long source, long destination, long operation, long a1,
                                          long a2, long a3, long a4) {
    standin::LogCall("CoreBufTransform",
                     {Arg::Int(source), Arg::Int(destination), Arg::Int(operation), Arg::Int(a1),
                      Arg::Int(a2), Arg::Int(a3), Arg::Int(a4)});
    return ReadInto(source, destination, "CoreBufTransform",
                    [&](const BufferView& from, const BufferView& to, Rect* written) {
                        return standin::OpTransform(from, to, operation, written);
                    });
}

extern "C" long QOR_CALL CoreBufNotifyModified(long buffer, long x, long y, long sizeX,
                                               long sizeY) {
    standin::LogCall("CoreBufNotifyModified", {Arg::Int(buffer), Arg::Int(x), Arg::Int(y),
                                               Arg::Int(sizeX), Arg::Int(sizeY)});
    if (standin::InjectedFailure("CoreBufNotifyModified")) {
        return -1;
    }
    if (!IsVgaBuffer(buffer) && !standin::IsHostBuffer(buffer)) {
        return InvalidId("CoreBufNotifyModified", -1);
    }
    if (x < 0 || y < 0 || sizeX < 0 || sizeY < 0) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT, "A rectangle of negative place or size.",
                                 "CoreBufNotifyModified");
        return -1;
    }
    // The rectangle is the caller's, in the top-level buffer's coordinates, for every hook up
    // the parent chain.
    standin::FireModified(buffer, x, y, sizeX, sizeY);
    return 1;
}

// (buffer, offset X, offset Y, size X, size Y, data): A reads the rectangle into the caller's
// memory, B writes it from there; rows without padding, one band after the other.
extern "C" long QOR_CALL CoreBufTransferRectA(long buffer, long offsetX, long offsetY, long sizeX,
                                              long sizeY, void* data) {
    standin::LogCall("CoreBufTransferRectA",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(offsetY), Arg::Int(sizeX),
                      Arg::Int(sizeY), Arg::Ptr(data)});
    const char* caller = "CoreBufTransferRectA";
    if (standin::InjectedFailure(caller)) {
        return -1;
    }
    if (IsVgaBuffer(buffer)) {
        return TransferOnVga(qor::kOpBufTransferA, buffer, {offsetX, offsetY, sizeX, sizeY}, data,
                             nullptr);
    }
    BufferView from{};
    return Resolve(buffer, &from, caller) &&
                   standin::OpTransfer(from, kAllBands, offsetX, offsetY, sizeX, sizeY, 0, data,
                                       false, caller, nullptr)
               ? 1
               : -1;
}

extern "C" long QOR_CALL CoreBufTransferRectB(long buffer, long offsetX, long offsetY, long sizeX,
                                              long sizeY, void* data) {
    standin::LogCall("CoreBufTransferRectB",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(offsetY), Arg::Int(sizeX),
                      Arg::Int(sizeY), Arg::Ptr(data)});
    const char* caller = "CoreBufTransferRectB";
    if (IsVgaBuffer(buffer)) {
        const Rect written{offsetX, offsetY, sizeX, sizeY};
        return standin::InjectedFailure(caller)
                   ? -1
                   : TransferOnVga(qor::kOpBufTransferB, buffer, {offsetX, offsetY, sizeX, sizeY},
                                   data, &written);
    }
    return WriteOne(buffer, caller, [&](const BufferView& to, Rect* written) {
        return standin::OpTransfer(to, kAllBands, offsetX, offsetY, sizeX, sizeY, 0, data, true,
                                   caller, written);
    });
}

// (buffer, offset X, offset Y, size X, size Y, band selector, caller pitch in bytes, data). On
// a VGA buffer the packet carries the second integer fourth, where the driver takes it from to
// put it back in second place for its core buffer.
extern "C" long QOR_CALL CoreBufTransferRectExA(long buffer, long a1, long a2, long a3, long a4,
                                                long a5, long a6, void* data) {
    standin::LogCall("CoreBufTransferRectExA",
                     {Arg::Int(buffer), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4),
                      Arg::Int(a5), Arg::Int(a6), Arg::Ptr(data)});
    const char* caller = "CoreBufTransferRectExA";
    if (standin::InjectedFailure(caller)) {
        return -1;
    }
    if (IsVgaBuffer(buffer)) {
        return TransferOnVga(qor::kOpBufTransferExA, buffer, {a1, a3, a4, a2, a5, a6}, data,
                             nullptr);
    }
    BufferView from{};
    return Resolve(buffer, &from, caller) &&
                   standin::OpTransfer(from, a5, a1, a2, a3, a4, a6, data, false, caller, nullptr)
               ? 1
               : -1;
}

extern "C" long QOR_CALL CoreBufTransferRectExB(long buffer, long a1, long a2, long a3, long a4,
                                                long a5, long a6, void* data) {
    standin::LogCall("CoreBufTransferRectExB",
                     {Arg::Int(buffer), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4),
                      Arg::Int(a5), Arg::Int(a6), Arg::Ptr(data)});
    const char* caller = "CoreBufTransferRectExB";
    if (IsVgaBuffer(buffer)) {
        const Rect written{a1, a2, a3, a4};
        return standin::InjectedFailure(caller)
                   ? -1
                   : TransferOnVga(qor::kOpBufTransferExB, buffer, {a1, a3, a4, a2, a5, a6}, data,
                                   &written);
    }
    return WriteOne(buffer, caller, [&](const BufferView& to, Rect* written) {
        return standin::OpTransfer(to, a5, a1, a2, a3, a4, a6, data, true, caller, written);
    });
}

extern "C" long QOR_CALL CoreBufHookFunction(long buffer, long eventType, CoreHookFunction function,
                                             void* userData) {
    standin::LogCall("CoreBufHookFunction",
                     {Arg::Int(buffer), Arg::Int(eventType),
                      Arg::Ptr(reinterpret_cast<const void*>(function)), Arg::Ptr(userData)});
    if (standin::InjectedFailure("CoreBufHookFunction")) {
        return -1;
    }
    if ((eventType & ~kEventRemove) != kEventModified) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Hook type not supported by the stand-in core.",
                                 "CoreBufHookFunction");
        return -1;
    }
    const bool done = (eventType & kEventRemove) != 0
                          ? standin::RemoveModifiedHook(buffer, function, userData)
                          : standin::InstallModifiedHook(buffer, function, userData);
    return done ? 1 : -1;
}

extern "C" long QOR_CALL CoreBufGetHookInfo(long eventId, long item, void* result) {
    standin::LogCall("CoreBufGetHookInfo", {Arg::Int(eventId), Arg::Int(item), Arg::Ptr(result)});
    if (standin::InjectedFailure("CoreBufGetHookInfo")) {
        return 0;
    }
    long value = 0;
    standin::ModifiedEventItem(eventId, item, &value);
    if (result != nullptr) {
        StoreLong(result, value);
    }
    return value;
}

// ---- Test controls

extern "C" long QOR_CALL QorTestBufferCount(void) { return standin::HostBufferCount(); }

extern "C" long QOR_CALL QorTestSetBufferSurface(long buffer, void* surface) {
    return standin::SetHostBufferSurface(buffer, surface) ? 1 : 0;
}

extern "C" long QOR_CALL QorTestGetBufferInfo(long buffer, QorTestBufferInfo* info) {
    return standin::GetHostBufferInfo(buffer, info) ? 1 : 0;
}

extern "C" void* QOR_CALL QorTestMapPhysical(unsigned long physical, unsigned long size,
                                             void* host) {
    return standin::MapPhysical(static_cast<uint32_t>(physical), static_cast<uint32_t>(size),
                                host);
}

extern "C" long QOR_CALL QorTestUnmapPhysical(unsigned long physical) {
    return standin::UnmapPhysical(static_cast<uint32_t>(physical), standin::HostMemoryInUse) ? 1
                                                                                             : 0;
}

extern "C" void* QOR_CALL QorTestPhysicalToHost(unsigned long physical) {
    return reinterpret_cast<void*>(standin::PhysicalToHost(static_cast<uint32_t>(physical), 1));
}

extern "C" void QOR_CALL QorTestSetDefaultSystem(long system) {
    standin::SetApplicationDefaultSystem(system);
}

extern "C" long QOR_CALL QorTestSetSecondField(long buffer, long on) {
    return standin::SetHostBufferSecondField(buffer, on != 0) ? 1 : 0;
}

extern "C" long QOR_CALL QorTestSetBufferItem(long buffer, long item, long value) {
    constexpr long kItemShown = 5014;
    return item == kItemShown && standin::SetHostBufferItem5014(buffer, value) ? 1 : 0;
}
