// The last sources of VGA identification: the core's own VGA system, then what the known chips
// are known to use in the known desktop modes.
#include <cstdint>
#include <initializer_list>

#include "command/CoreApi.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/ChipIds.h"
#include "vga/info/VgaInfo.h"
#include "vga/info/VgaInfoInternal.h"
#include "command/ResultWord.h"

namespace {

using namespace chip_ids;

constexpr char kVgaDevice[] = "\\\\.\\Q_SYSTEM_VGA";
constexpr long kItemFormat = 2140;
constexpr long kItemPitchBytes = 2058;
constexpr long kErrorItemCode = 13;
// Keeps bits 8 to 13, 17 and 18 of the inquired format and drops the rest, so that the switch
// below can compare whole words: 0x20700 with anything in its low byte still matches 0x20700.
constexpr uint32_t kFormatMask = 0x63F00;

// The device ids mean something only together with the maker's vendor id, so another vendor's
// board with an equal device number never matches.
bool Is(uint32_t vendor, uint32_t device, std::initializer_list<uint32_t> chips) {
    if (vendor != kMakerVendor) {
        return false;
    }
    for (uint32_t chip : chips) {
        if (device == chip) {
            return true;
        }
    }
    return false;
}

bool IsOmbrix(uint32_t vendor, uint32_t device) {
    return vendor == kOmbrixVendor && device == kOmbrixGraphicsDevice;
}

// Gives the pitch in pixels, or 0 for no guess. The tests run in order and the first that fits
// answers: kPvkA at 800x600 gets 960 with 8 or 24 bits, but with 16 bits it falls through to the
// final 0.
uint32_t PitchOf(const vga_info::DesktopMode& m, uint32_t vendor, uint32_t device) {
    const long w = m.width;
    const long h = m.height;
    const long b = m.bitsPerPixel;
    const bool svga = w == 800 && h == 600;
    const bool svga8or24 = svga && (b == 8 || b == 24);
    const bool portrait8 = w == 1200 && h == 1600 && b == 8;
    const bool win9x = vga_info::RunningWin9x();
    if (Is(vendor, device, {kPvkA}) && svga8or24) {
        return 960;
    }
    if (Is(vendor, device, {kPvkB}) && svga8or24) {
        return 832;
    }
    if (Is(vendor, device, {kPvkA, kPvkB}) && portrait8) {
        return 1280;
    }
    if (Is(vendor, device, {kPvkC, kPvkC2, kPvkE})) {
        if (svga8or24) {
            return 1024;
        }
        if (svga && b == 16) {
            return 832;
        }
        if (portrait8) {
            return 1280;
        }
        // With 24 bits the width alone decides; with 8 bits the height must be 1200 as well.
        if ((w == 1600 && h == 1200 && b == 8) || (w == 1600 && b == 24)) {
            return 1664;
        }
        return 0;
    }
    // kPvkF shares this table only off Windows 9x; on 9x it falls to the branch below, where the
    // pitch equals the desktop width.
    if (Is(vendor, device, {kPvkD, kPvkD2, kPvkH, kPvkH2}) ||
        (Is(vendor, device, {kPvkF}) && !win9x)) {
        if (svga && (b == 8 || b == 24 || b == 32)) {
            return 832;
        }
        if (svga && b == 16) {
            return 800;
        }
        return 0;
    }
    if (Is(vendor, device, {kPvkF}) && win9x) {
        // A negative width would turn into a huge unsigned pitch, hence the test before the cast.
        return w > 0 ? uint32_t(w) : 0;
    }
    if (IsOmbrix(vendor, device)) {
        return w == 1280 ? 2048 : 1024;
    }
    return 0;
}

}  // namespace

void QueryPitchFormatBySystem(long, uint32_t* pitch, uint32_t* format, uint32_t, uint32_t) {
    PutResultWord(pitch, 0);
    PutResultWord(format, 0);
    // A refused allocation must not leave the caller an error that no call of its own raised.
    const bool errorPending = CoreErrGetCode(kErrorItemCode, 0) != 0;
    long system = 0;
    // Device 0 is the default adapter; a core passes VALUE_DEFAULT on unchanged, and the
    // system object would take it as an adapter index that names no adapter.
    CoreSysAlloc(kVgaDevice, 0, VALUE_DEFAULT, &system);
    if (system == 0) {
        // An error that was already pending before the allocation is left in place for the caller.
        if (!errorPending && CoreErrGetCode(kErrorItemCode, 0) != 0) {
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        }
        return;
    }
    const uint32_t found = static_cast<uint32_t>(CoreSysInquire(system, kItemFormat, nullptr));
    // A zero format leaves both results at the 0 written on entry; the system is still freed
    // below.
    if (found != 0) {
        const uint32_t kept = found & kFormatMask;
        uint32_t pixels = static_cast<uint32_t>(CoreSysInquire(system, kItemPitchBytes, nullptr));
        // The inquired pitch is in bytes while callers get pixels: 1600 bytes with 0x20700 become
        // 800, and 2400 bytes with 0x21000 also become 800. Formats not listed keep the number as
        // it came.
        switch (kept) {
        case 0x20600:
        case 0x20700: pixels /= 2; break;
        case 0x21000: pixels /= 3; break;
        case 0x21100: pixels /= 4; break;
        default: break;
        }
        PutResultWord(format, kept);
        PutResultWord(pitch, pixels);
    }
    CoreSysFree(system);
}

void GuessVgaPitch(long, uint32_t* pitch, uint32_t vendorId, uint32_t deviceId) {
    PutResultWord(pitch, PitchOf(vga_info::ScreenMode(), vendorId, deviceId));
}

void GuessVgaFormat(long, uint32_t* format, uint32_t vendorId, uint32_t deviceId) {
    // Cleared first, so that each path below that finds no answer leaves 0.
    PutResultWord(format, 0);
    const long bits = vga_info::ScreenMode().bitsPerPixel;
    const bool hicolor = bits == 15 || bits == 16;
    if (vendorId == kMakerVendor) {
        // On NT the maker's drivers say their format through the escapes instead.
        if (vga_info::RunningWin9x() && hicolor) {
            PutResultWord(format, vga_info::HicolorFormatFromRegistry());
        }
        return;
    }
    if (IsOmbrix(vendorId, deviceId)) {
        // Desktops of 15 and of 16 bits both give 0x20700 here; the registry setting is consulted
        // for the maker's boards only.
        PutResultWord(format, hicolor ? 0x20700 : 0x200);
    }
}
