// The display-driver sources of VGA identification: the private escapes of the maker's NT
// drivers and the driver request of its Windows 9x drivers; the desktop mode they correct by.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "vga/adapters/ChipIds.h"
#include "vga/adapters/DisplayEscapes.h"
#include "vga/driver/OsVersion.h"
#include "vga/info/VgaInfo.h"
#include "vga/info/VgaInfoInternal.h"
#include "command/ResultWord.h"

namespace {

using namespace chip_ids;
namespace esc = display_escapes;

constexpr int kQueryEscSupport = 8;  // QUERYESCSUPPORT

// The chip index of ESC_QUERY_VGA_INFO (output word 2) to the chip's device id.
struct ChipIndex {
    uint32_t index;
    uint32_t device;
};
constexpr ChipIndex kChipIndexes[] = {
    {3, kPvkA},   {4, kPvkB},  {5, kPvkC}, {8, kPvkE},  {9, kPvkC2},
    {10, kPvkD},  {11, kPvkD2}, {15, kPvkF}, {17, kPvkK}, {18, kPvkL},
};

// A DC of the display driver, deleted on every path.
class DisplayDc {
public:
    DisplayDc() : dc_(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayDc() {
        if (dc_ != nullptr) {
            DeleteDC(dc_);
        }
    }
    // A copy would delete the same DC twice.
    DisplayDc(const DisplayDc&) = delete;
    DisplayDc& operator=(const DisplayDc&) = delete;

    HDC Get() const { return dc_; }
    // Answers false for a DC that could not be created. Callers therefore ask this first, and Ask,
    // Get and Mode are reached only with a real DC.
    bool Supports(int escape) const {
        return dc_ != nullptr &&
               ExtEscape(dc_, kQueryEscSupport, sizeof escape,
                         reinterpret_cast<LPCSTR>(&escape), 0, nullptr) > 0;
    }
    // The escape with a u32 input; true when the driver answered.
    bool Ask(int escape, uint32_t input, void* output, int outputSize) const {
        return ExtEscape(dc_, escape, sizeof input, reinterpret_cast<LPCSTR>(&input), outputSize,
                         static_cast<LPSTR>(output)) > 0;
    }
    vga_info::DesktopMode Mode() const {
        vga_info::DesktopMode mode;
        mode.width = GetDeviceCaps(dc_, HORZRES);
        mode.height = GetDeviceCaps(dc_, VERTRES);
        mode.bitsPerPixel = GetDeviceCaps(dc_, BITSPIXEL);
        return mode;
    }

private:
    HDC dc_;
};

bool RunningNt() { return !vga_info::RunningWin9x(); }

// A depth without an entry gives 0, which leaves the format open for the next source in
// GetVgaPitchFormat.
uint32_t FormatOfDepth(uint32_t bits) {
    switch (bits) {
    case 8: return 0x200;
    case 15: return 0x20600;
    case 16: return 0x20700;
    case 24: return 0x21000;
    case 32: return 0x21100;
    default: return 0;
    }
}

}  // namespace

namespace vga_info {

DesktopMode ScreenMode() {
    DesktopMode mode;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return mode;
    }
    mode.width = GetDeviceCaps(screen, HORZRES);
    mode.height = GetDeviceCaps(screen, VERTRES);
    mode.bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
    // A DC from GetDC has to go back through ReleaseDC, unlike the created one in DisplayDc, which
    // is deleted.
    ReleaseDC(nullptr, screen);
    return mode;
}

// Working with remainders lets a desktop of several heads match: 2560 x 1024 is a multiple of 1280
// x 1024. The tests for positive sizes keep a mode of 0 x 0 out, since its remainders are 0 too.
// The width and height passed in must not be 0.
bool ModeIsMultipleOf(const DesktopMode& mode, long width, long height) {
    return mode.width > 0 && mode.height > 0 && mode.width % width == 0 &&
           mode.height % height == 0;
}

// Asks in two steps: the driver must first identify itself with interface version 4 or later and
// the maker's tag, and only then is the board request sent. Any refusal on the way gives 0, which
// means no chip was named.
uint32_t ProbeMakerChip9x() {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (dc == nullptr) {
        return 0;
    }
    uint32_t device = 0;
    // The 12 is the size of this request in bytes, three words of four.
    const uint32_t identify[3] = {kRequestIdentify, 12, kIdentifyAnswerSize};
    uint32_t answer[2] = {0, 0};
    if (ExtEscape(dc, esc::kDriverRequest, sizeof identify,
                  reinterpret_cast<LPCSTR>(identify), sizeof answer,
                  reinterpret_cast<LPSTR>(answer)) > 0 &&
        answer[0] >= 4 && answer[1] == kMakerDriverTag) {
        const uint32_t boardInfo[3] = {kRequestBoardInfo, 12, kBoardInfoAnswerSize};
        // The answer of 68 bytes makes 17 words, of which only the first is used.
        uint32_t info[kBoardInfoAnswerSize / 4] = {};
        if (ExtEscape(dc, esc::kDriverRequest, sizeof boardInfo,
                      reinterpret_cast<LPCSTR>(boardInfo), sizeof info,
                      reinterpret_cast<LPSTR>(info)) > 0) {
            device = info[0] & 0xFFFF;
        }
    }
    ReleaseDC(desktop, dc);
    return device;
}

}  // namespace vga_info

// Takes the address from word 14 of the driver's answer and the chip from word 2 by way of the
// index table, then adjusts the address for some chips and modes. The outputs are cleared first,
// so an early return reads as no answer and GetVgaIds moves on.
void QueryVgaInfoByEscapeNT(long, uint32_t* vendor, uint32_t* device, uint32_t* address) {
    PutResultWord(vendor, 0);
    PutResultWord(device, 0);
    PutResultWord(address, 0);
    if (!RunningNt()) {
        return;
    }
    DisplayDc dc;
    if (!dc.Supports(esc::kQueryVgaInfo)) {
        return;
    }
    // The driver fills what it knows even when it answers a failure, so the cleared words are
    // read whatever the call says.
    uint32_t info[15] = {};
    dc.Ask(esc::kQueryVgaInfo, 0, info, sizeof info);
    const uint32_t frameBuffer = info[14];
    if (frameBuffer == 0) {
        return;
    }
    uint32_t chip = 0;
    // An index without an entry leaves the chip at 0. If the PCI escape names none either, the
    // device goes out as 0 and GetVgaIds asks the next source, although an address was found.
    for (const ChipIndex& entry : kChipIndexes) {
        if (entry.index == info[2]) {
            chip = entry.device;
        }
    }
    if (dc.Supports(esc::kQueryPciIds)) {
        uint16_t ids[3] = {0, 0, 0};
        dc.Ask(esc::kQueryPciIds, 0, ids, sizeof ids);
        // A device id reported directly takes precedence over the one from the index table; 0
        // keeps the table's choice.
        if (ids[1] != 0) {
            chip = ids[1];
        }
    }
    const vga_info::DesktopMode mode = dc.Mode();
    uint32_t correction = 0;
    // For these chips the address moves only in two kinds of mode. A 2560 x 1024 desktop at 32
    // bits adds 0x400, which is 256 pixels of 4 bytes; 3200 x 1200 at 24 bits adds 0x480, which is
    // 384 pixels of 3 bytes.
    if (chip == kPvkA || chip == kPvkC || chip == kPvkC2) {
        if (mode.bitsPerPixel == 32 && vga_info::ModeIsMultipleOf(mode, 1280, 1024)) {
            correction = 0x400;
        } else if (mode.bitsPerPixel == 24 && vga_info::ModeIsMultipleOf(mode, 1600, 1200)) {
            correction = 0x480;
        }
    }
    const OsVersion* os = GetOsVersion();
    if ((chip == kPvkH || chip == kPvkH2) && os != nullptr && os->Info().dwMajorVersion >= 5) {
        // Here the depth alone decides, whatever the resolution. Each step equals 256 pixels: 4
        // bytes each make 0x400, 3 make 0x300, 2 make 0x200 and 1 makes 0x100. Other depths, such
        // as 15, add nothing.
        correction = mode.bitsPerPixel == 32   ? 0x400
                     : mode.bitsPerPixel == 24 ? 0x300
                     : mode.bitsPerPixel == 16 ? 0x200
                     : mode.bitsPerPixel == 8  ? 0x100
                                               : 0;
    }
    PutResultWord(vendor, kMakerVendor);
    PutResultWord(device, chip);
    PutResultWord(address, frameBuffer + correction);
}

// Pitch and format are asked through separate escapes, so a driver may supply one and leave the
// other 0 for later sources to fill.
void QueryPitchFormatByEscape(long, uint32_t* pitch, uint32_t* format) {
    PutResultWord(pitch, 0);
    PutResultWord(format, 0);
    if (!RunningNt()) {
        return;
    }
    DisplayDc dc;
    uint32_t value = 0;
    if (dc.Supports(esc::kQueryPitch) && dc.Ask(esc::kQueryPitch, 0, &value, sizeof value)) {
        PutResultWord(pitch, value);
    }
    uint32_t mode[10] = {};
    if (dc.Supports(esc::kQueryDisplayMode) &&
        dc.Ask(esc::kQueryDisplayMode, 0, mode, sizeof mode)) {
        PutResultWord(format, FormatOfDepth(mode[4]));
    }
}

// Starts from the screen's own mode and lets the driver's answers replace it. Without those
// answers the desktop and the head have the same size, as on a single display, and the pitch is
// the screen width apart from the case below.
void GetDesktopGeometry(uint32_t* desktopWidth, uint32_t* desktopHeight, uint32_t* headWidth,
                        uint32_t* headHeight, uint32_t* bitsPerPixel, uint32_t* pitch) {
    const vga_info::DesktopMode screen = vga_info::ScreenMode();
    uint32_t values[6] = {uint32_t(screen.width), uint32_t(screen.height), uint32_t(screen.width),
                          uint32_t(screen.height), uint32_t(screen.bitsPerPixel),
                          uint32_t(screen.width)};
    // The one mode whose rows are longer than the screen on the boards of the maker.
    if (screen.width == 800 && screen.height == 600 && screen.bitsPerPixel == 8) {
        values[5] = 960;
    }
    DisplayDc dc;
    uint32_t value = 0;
    if (dc.Supports(esc::kQueryPitch) && dc.Ask(esc::kQueryPitch, 0, &value, sizeof value)) {
        // The pitch the driver reports replaces both the screen width and the special 960.
        values[5] = value;
    }
    uint32_t mode[10] = {};
    if (dc.Supports(esc::kQueryDisplayMode) &&
        dc.Ask(esc::kQueryDisplayMode, 0, mode, sizeof mode)) {
        // The driver's answer has the head size in words 0 and 1 and the desktop size in words 2
        // and 3, while values holds the desktop first, hence the crossed indexes.
        values[0] = mode[2];
        values[1] = mode[3];
        values[2] = mode[0];
        values[3] = mode[1];
        values[4] = mode[4];
    }
    // The order must match that of values, because the loop pairs the two arrays by index.
    uint32_t* outs[6] = {desktopWidth, desktopHeight, headWidth, headHeight, bitsPerPixel, pitch};
    for (int i = 0; i < 6; ++i) {
        PutResultWord(outs[i], values[i]);
    }
}

int HasMultiHeadEscape() {
    DisplayDc dc;
    if (!dc.Supports(esc::kQueryHeadGrid)) {
        return 0;
    }
    uint32_t grid[2] = {0, 0};
    // Calls ExtEscape directly because this request carries no input, whereas Ask sends a 32-bit
    // word with each request.
    if (ExtEscape(dc.Get(), esc::kQueryHeadGrid, 0, nullptr, sizeof grid,
                  reinterpret_cast<LPSTR>(grid)) <= 0) {
        return 0;
    }
    // The product is formed in 64 bits so that large factors cannot wrap to a small number. A grid
    // of 2 x 1 gives 1; 1 x 1, or a grid with a 0 in it, gives 0.
    return uint64_t(grid[0]) * grid[1] > 1 ? 1 : 0;
}
