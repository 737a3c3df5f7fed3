// The core's display services that act on what a VGA display shows: pan and zoom (0x404,
// 0x403) and the remote display functions for the screen copy, the region of interest and the
// title (0x6005, 0x6007, 0x6008), each sent into the driver on the calling thread with the
// display's own number. An error the driver records becomes the calling thread's pending error.
#include <cstdint>

#include "standins/core/CoreState.h"
#include "standins/core/DriverLink.h"
#include "standins/core/app/ObjectIds.h"

using standin::Arg;

namespace {

constexpr uint32_t kOpDispZoom = 0x0403;
constexpr uint32_t kOpDispPan = 0x0404;
constexpr uint32_t kRemoteCopyScreen = 0x6005;
constexpr uint32_t kRemoteSetRoi = 0x6007;
constexpr uint32_t kRemoteSetTitle = 0x6008;

bool IsVgaDisplay(long id) {
    return qor::KindOf(id) == qor::kKindDisplay && qor::SystemTypeOf(id) == qor::kTypeVga;
}

// A packet on the display's system whose parameter 0 is the display's own number.
qor::Packet700 DisplayPacket(uint32_t code, int count, long display) {
    qor::Packet700 packet(code, count, static_cast<uint32_t>(qor::LocalSystemOf(display)));
    packet.PutId(0, static_cast<int32_t>(qor::LocalNumberOf(display)));
    return packet;
}

long RouteInts(const char* name, uint32_t code, long display, std::initializer_list<long> values) {
    if (standin::InjectedFailure(name)) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Only displays of the VGA driver are modelled.", name);
        return -1;
    }
    qor::Packet700 packet = DisplayPacket(code, 1 + static_cast<int>(values.size()), display);
    int index = 1;
    for (long value : values) {
        packet.PutInt(index++, static_cast<int32_t>(value));
    }
    standin::DriverUse driver;
    return driver.Ok() ? driver.Route(packet) : qor::kStatusFailed;
}

}  // namespace

extern "C" long QOR_CALL CoreDispPan(long display, long x, long y) {
    standin::LogCall("CoreDispPan", {Arg::Int(display), Arg::Int(x), Arg::Int(y)});
    return RouteInts("CoreDispPan", kOpDispPan, display, {x, y});
}

extern "C" long QOR_CALL CoreDispZoom(long display, long x, long y) {
    standin::LogCall("CoreDispZoom", {Arg::Int(display), Arg::Int(x), Arg::Int(y)});
    return RouteInts("CoreDispZoom", kOpDispZoom, display, {x, y});
}

extern "C" long QOR_CALL CoreDispCopyScreen(long display, long a1, long a2, long a3, long a4,
                                            long a5, long a6) {
    standin::LogCall("CoreDispCopyScreen",
                     {Arg::Int(display), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4),
                      Arg::Int(a5), Arg::Int(a6)});
    return RouteInts("CoreDispCopyScreen", kRemoteCopyScreen, display, {a1, a2, a3, a4, a5, a6});
}

extern "C" long QOR_CALL CoreDispSetRoi(long display, long a1, long a2, long a3, long a4) {
    standin::LogCall("CoreDispSetRoi",
                     {Arg::Int(display), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4)});
    return RouteInts("CoreDispSetRoi", kRemoteSetRoi, display, {a1, a2, a3, a4});
}

extern "C" long QOR_CALL CoreDispSetTitle(long display, const char* title) {
    standin::LogCall("CoreDispSetTitle", {Arg::Int(display), Arg::Str(title)});
    if (standin::InjectedFailure("CoreDispSetTitle")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Only displays of the VGA driver are modelled.",
                                 "CoreDispSetTitle");
        return -1;
    }
    qor::Packet700 packet = DisplayPacket(kRemoteSetTitle, 2, display);
    packet.PutAddress(1, title != nullptr ? title : "");
    standin::DriverUse driver;
    return driver.Ok() ? driver.Route(packet) : qor::kStatusFailed;
}
