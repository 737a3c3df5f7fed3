// The key colour of surface displays: what the library display learns of it (control 3066),
// the display buffers filled with it in direct mode, and on 8-bit desktops the LUT that shows
// the key index in the colour the system palette holds there.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/direct/KeyColor.h"
#include "live/direct/ScreenPalette.h"
#include "live/state/DisplayState.h"
#include "vga/adapters/AdapterList.h"

namespace {

constexpr long kItemKeyColor = 3010;
constexpr long kItemPalette = 3151;
constexpr long kControlKeyColor = 3066;
constexpr long kControlPaletteUse = 3024;
constexpr long kPaletteReserved = 0x2000;
constexpr long kControlKeyFill = 5044;
constexpr long kLutAttribute = 0x100;
constexpr long kPackedRgb24 = 0x20800;
constexpr long kPackedRgbx = 0x20900;
constexpr long kAllBands = -1;
constexpr long kRgbKey = 0x40000000;
// Entries below this and from kRampLast + 1 on are the system colours of a palette desktop.
constexpr long kRampFirst = 10;
constexpr long kRampLast = 245;
constexpr int kPaletteSize = 256;

bool EightBitDesktop() {
    AdapterList* list = GetAdapterList();
    return list != nullptr && list->DepthPresent(8);
}

// The desktop depth of the board under the library display's window; a window on no board's
// desktop counts as a colour board.
long BoardBits(long libraryDisplay) {
    AdapterList* list = GetAdapterList();
    if (list == nullptr) {
        return 0;
    }
    const AdapterRecord* record = list->GetRecord(list->FindAdapterForWindow(libraryDisplay));
    return record != nullptr ? record->BitsPerPixel : 0;
}

void FreeIf(long buffer) {
    if (buffer != 0) {
        CoreBufFree(buffer);
    }
}

}  // namespace

long AllocKeyLut(long keyIndex, COLORREF colour) {
    long lut = 0;
    CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, kPaletteSize, 1, 8, kLutAttribute, &lut);
    if (lut == 0) {
        return 0;
    }
    CoreBufClear(lut, 0.0);
    CoreBufLutRamp(lut, kRampFirst, 0.0, kRampLast, 255.0);
    long top = 0;
    CoreBufChild1d(lut, kRampLast + 1, kPaletteSize - kRampLast - 1, &top);
    if (top != 0) {
        CoreBufClear(top, 255.0);
        CoreBufFree(top);
    }
    long key = 0;
    CoreBufChild1d(lut, keyIndex & 0xFF, 1, &key);
    if (key != 0) {
        const uint32_t packed = colour;
        CoreBufPutPacked(key, kPackedRgb24, kAllBands, &packed);
        CoreBufFree(key);
    }
    return lut;
}

void FillKeyColorBuffers(DisplayState* state, long keyValue, ErrorRecord&) {
    const long bits = BoardBits(state->libraryDisplay_);
    if (bits != 8) {
        if (state->grabHostView_ != 0) {
            CoreBufClear(state->grabHostView_, static_cast<double>(keyValue));
        }
        if (state->grabBuffer_ != 0) {
            CoreBufControl(state->grabBuffer_, kControlKeyFill, static_cast<double>(VALUE_DEFAULT));
        }
        return;
    }
    if (state->grabBands_ == 1) {
        if (state->grabBuffer_ != 0) {
            CoreBufClear(state->grabBuffer_, static_cast<double>(keyValue & 0xFF));
        }
        return;
    }
    const COLORREF colour = SystemPaletteColor(keyValue & 0xFF);
    if (state->grabHostView_ != 0) {
        CoreBufClear(state->grabHostView_, static_cast<double>(kRgbKey | static_cast<long>(colour)));
    }
    if (state->grabBuffer_ != 0) {
        CoreBufControl(state->grabBuffer_, kControlKeyFill, static_cast<double>(VALUE_DEFAULT));
    }
}

void VgaSystem::SetupKeyColor(long display, long full, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return;
    }
    const long key = InquireDisplayValue(display, kItemKeyColor, rec);
    const long library = state->libraryDisplay_;
    const bool eightBit = EightBitDesktop();
    // On a palette desktop the key is an index: the library display is given the colour that
    // GDI paints for the entry the system palette holds there.
    const COLORREF colour = eightBit ? SystemPaletteColor(key & 0xFF) : 0;
    CoreDispControl(library, kControlKeyColor,
                    eightBit ? static_cast<long>(NearestScreenColor(colour)) : key);
    if (state->grabBuffer_ == 0 || (state->liveEnabled_ == 0 && state->keyingByFill_ != 0)) {
        return;
    }
    if (!eightBit) {
        if (state->directDrawing_ != 0) {
            FillKeyColorBuffers(state, key, rec);
        }
        return;
    }
    if (state->grabBands_ == 1) {
        if (state->directDrawing_ != 0) {
            FillKeyColorBuffers(state, key, rec);
        }
        if (full != 0 && !(state->liveEnabled_ == 0 && state->directDrawing_ == 0)) {
            const long lut = AllocKeyLut(key, colour);
            if (lut != 0) {
                CoreDispSelectLut(library, lut);
                CoreBufFree(lut);
            }
        }
        return;
    }
    // A colour display buffer on a palette desktop: the library display's own palette, with
    // only the key entry replaced.
    int32_t handle[2] = {0, 0};
    CoreDispInquire(library, kItemPalette, handle);
    PALETTEENTRY entries[kPaletteSize] = {};
    const HPALETTE palette = reinterpret_cast<HPALETTE>(static_cast<intptr_t>(handle[0]));
    if (palette == nullptr || GetPaletteEntries(palette, 0, kPaletteSize, entries) < kPaletteSize) {
        return;
    }
    CoreDispControl(library, kControlPaletteUse, kPaletteReserved);
    if (state->directDrawing_ != 0) {
        FillKeyColorBuffers(state, key, rec);
    }
    long lut = 0;
    CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, kPaletteSize, 1, 8, kLutAttribute, &lut);
    if (lut == 0) {
        return;
    }
    CoreBufPutPacked(lut, kPackedRgbx, kAllBands, entries);
    long entry = 0;
    CoreBufChild1d(lut, key & 0xFF, 1, &entry);
    if (entry != 0) {
        const uint32_t packed = colour;
        CoreBufPutPacked(entry, kPackedRgb24, kAllBands, &packed);
        FreeIf(entry);
    }
    CoreDispControl(library, kControlPaletteUse, 0);
    CoreDispSelectLut(library, lut);
    CoreDispControl(library, kControlPaletteUse, kPaletteReserved);
    CoreBufFree(lut);
}
