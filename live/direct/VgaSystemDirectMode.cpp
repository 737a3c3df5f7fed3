// Direct mode of surface displays: the decision after every selection, window event, LUT
// change and live-enable change whether the display draws straight into board memory, and
// entering and leaving that mode (key colour in the display buffers, the board's surface set
// and slot display, the LUT that keeps an 8-bit desktop's key colour).
#include <atomic>
#include <cstdint>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "command/WindowEventRecord.h"
#include "live/VgaSystem.h"
#include "live/direct/KeyColor.h"
#include "live/direct/ScreenPalette.h"
#include "live/geometry/DisplayReads.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"

namespace {

constexpr long kFlagExtended = 0x1000000;
constexpr long kFlagPlain = 0x80;
constexpr long kFormatBits = 0x3F00;
constexpr long kFormatMono8 = 0x200;
constexpr long kOverlayAttribute = 0x40000000;
constexpr long kEventActivate = 17;
constexpr long kEventState = 9;
constexpr long kItemKeyColor = 3010;
constexpr long kItemLut = 1015;
constexpr long kItemNoDirect = 3205;
constexpr long kControlKeyFill = 3065;
constexpr long kControlPaletteUse = 3024;
constexpr long kPaletteReserved = 0x2000;
constexpr long kControlDirect = 3091;
constexpr long kControlOverlayRects = 3185;
constexpr long kControlBufferKeyFill = 5044;
constexpr long kSystemBoardMoveItem = 3200;

// Process-wide, shared by every system and display without a lock: each change from a refused
// to an accepted placement turns into one full redraw, and the zoom message is given once per
// entry into a refused zoom.
std::atomic<long> g_lastPlacement{0};
std::atomic<long> g_lastKeyingPlacement{0};
std::atomic<long> g_zoomMessageArmed{0};


AdapterList* Adapters() { return GetAdapterList(); }

bool SeveralAdapters() {
    AdapterList* list = Adapters();
    return list != nullptr && list->SeveralAdapters();
}

bool DepthPresent(int bits) {
    AdapterList* list = Adapters();
    return list != nullptr && list->DepthPresent(bits);
}

bool ColourDesktopPresent() {
    return DepthPresent(15) || DepthPresent(16) || DepthPresent(24) || DepthPresent(32);
}

// Holds the system's direct-mode lock for the scope when several adapters are present.
class DirectModeHold {
public:
    DirectModeHold(CRITICAL_SECTION& lock, bool take) : lock_(take ? &lock : nullptr) {
        if (lock_ != nullptr) {
            EnterCriticalSection(lock_);
        }
    }
    ~DirectModeHold() {
        if (lock_ != nullptr) {
            LeaveCriticalSection(lock_);
        }
    }
    DirectModeHold(const DirectModeHold&) = delete;
    DirectModeHold& operator=(const DirectModeHold&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

bool VgaSystem::IsFirstKindDisplay(long display, ErrorRecord& rec) {
    if (display == 0) {
        return false;
    }
    const long flags = InquireDisplayValue(display, 1012, rec);
    return (flags & kFlagExtended) != 0 && (flags & kFlagPlain) == 0;
}

void VgaSystem::UpdateAfterWindowEvent(long display, const WindowEventRecord* event,
                                       long callerFlag, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || !state->Lock(DisplayState::kLockDrawing)) {
        return;
    }
    state->updateRunning_ = 1;
    const long library = state->libraryDisplay_;
    const long kind = event != nullptr ? event->event : 0;
    bool ignored = state->selectedBuffer_ == 0;
    if (state->keying_ != 0) {
        ignored = ignored || kind == kEventActivate ||
                  (state->directDrawing_ == 0 && kind == kEventState && !SeveralAdapters());
    }
    // The system's direct-mode display leaves direct mode, and so does this display when the
    // alternative drawing let it draw directly without being that display.
    const auto leave = [&] {
        if (directModeDisplay_ != 0) {
            LeaveDirectMode(directModeDisplay_, rec);
        }
        if (state->directDrawing_ != 0) {
            LeaveDirectMode(display, rec);
        }
    };
    if (!ignored) {
        if (CanUseDirectPath(display, callerFlag, rec) != 0) {
            if (state->keying_ != 0 && state->directDrawing_ != 0 &&
                (surfaces_.GetSlotFormat(library) & kFormatBits) !=
                    (state->bufferAttribute_ & kFormatBits)) {
                leave();
            }
            if (alternativeDrawing_ == 0 && directModeDisplay_ != 0 &&
                directModeDisplay_ != display) {
                LeaveDirectMode(directModeDisplay_, rec);
            }
            if (state->directDrawing_ != 0) {
                RedrawDisplay(display, event, rec);
            } else {
                EnterDirectMode(display, rec);
            }
            if (state->keying_ != 0 && state->directDrawing_ != 0 &&
                surfaces_.GetSlotMappedBuffer(library) == 0) {
                LeaveDirectMode(display, rec);
            }
        } else if (state->directDrawing_ != 0) {
            leave();
        }
    }
    state->updateRunning_ = 0;
    state->Unlock(DisplayState::kLockDrawing);
}

long VgaSystem::CanUseDirectPath(long display, long callerFlag, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    AdapterList* list = Adapters();
    if (state == nullptr || list == nullptr) {
        return 0;
    }
    const long library = state->libraryDisplay_;
    if (state->lutSet_ != 0 || (directModeDisplay_ != 0 && directModeDisplay_ != display &&
                                directMode_ != 0)) {
        return 0;
    }
    if (list->SecondHeadAddsNoDesktop() || state->borrowed_ != 0 ||
        CoreDisplayValue(library, kItemNoDirect) == 1) {
        return 0;
    }
    const long target = surfaces_.GetSlotTarget(library);
    if (target != 0 && target != state->libraryBuffer_) {
        return 0;
    }
    if (CheckDirectPathPlacement(display, rec) != 1) {
        return 0;
    }
    const long board = list->FindAdapterForWindow(library);
    const AdapterRecord* record = list->GetRecord(board);
    if (board < 0 || record == nullptr) {
        return 0;
    }
    const bool eightBitBoard = record->BitsPerPixel == 8;
    const long format = state->bufferAttribute_ & kFormatBits;
    if (state->keying_ == 0) {
        if (state->bufferBands_ == 3 && surfaces_.GetSharedDisplayBands() <= 1) {
            return 0;
        }
        if (!eightBitBoard && state->liveEnabled_ == 0 && callerFlag == 0 &&
            CoreDisplayValue(surfaces_.SharedDisplay(), kItemLut) == VALUE_DEFAULT) {
            return 0;
        }
    } else {
        if (state->linkState_ == 0 && state->liveEnabled_ == 0 &&
            !(eightBitBoard && state->bufferBands_ == 3) && state->bufferBands_ != 1 &&
            callerFlag == 0 && target == 0 && (state->bufferAttribute_ & kOverlayAttribute) == 0 &&
            (format == 0x1000 || format == 0x1100)) {
            return 0;
        }
        const bool vision =
            record->VendorId == chip_ids::kOmbrixVendor || settings_.emulateOmbrix != 0;
        if (vision && state->bufferSizeX_ < 4) {
            return 0;
        }
        if (state->bufferBands_ == 1 && format != kFormatMono8) {
            return 0;
        }
    }
    if (surfaceDisplaysShowing_ <= 1 || directModeDisplay_ == 0) {
        return 1;
    }
    return callerFlag != 0 || alternativeDrawing_ != 0 || directModeDisplay_ == display ? 1 : 0;
}

long VgaSystem::CheckDirectPathPlacement(long display, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    AdapterList* list = Adapters();
    if (state == nullptr || list == nullptr) {
        return 0;
    }
    const long library = state->libraryDisplay_;
    if ((list->SeveralAdapters() && list->DepthPresent(8) && !list->SingleDepth()) ||
        state->lutSet_ != 0) {
        return 0;
    }
    long result = 1;
    if (list->SeveralAdapters()) {
        long x = 0, y = 0, width = 0, height = 0;
        ReadWindowRect(library, &x, &y, &width, &height);
        if (width == 0 && height == 0) {
            return state->directDrawing_ != 0 ? 1 : 0;
        }
        if (state->keying_ != 0) {
            const long board = list->FindAdapterForRect(x, y, width, height);
            const long setBoard = surfaces_.GetSlotBoard(library);
            if (board < 0) {
                result = 0;
            } else if (setBoard >= 0 && setBoard != board &&
                       CoreSysInquire(surfaces_.LibrarySystem(), kSystemBoardMoveItem + board,
                                      nullptr) != 0) {
                surfaces_.ReleaseSlot(library);
                result = 0;
            }
        } else {
            long region = 0;
            if (surfaces_.GetShadowRegionBuffer(x, y, width, height, 8, &region)) {
                CoreBufFree(region);
            } else {
                result = 0;
            }
        }
        if (g_lastPlacement.exchange(result) == 0 && result == 1) {
            state->fullRedraw_ = 1;
        }
        if (result == 0) {
            return 0;
        }
    }
    if (state->keying_ != 0) {
        if (state->surfaceFailure_ != 0) {
            return 0;
        }
        double zoomX = 1.0, zoomY = 1.0, maxZoom = 0.0, minZoom = 0.0;
        ReadDisplayPanZoom(library, &zoomX, &zoomY);
        ReadBoardZoomLimits(library, &maxZoom, &minZoom);
        if (maxZoom != 0.0 && minZoom != 0.0 && zoomX >= minZoom && zoomY >= minZoom &&
            zoomX <= maxZoom) {
            g_zoomMessageArmed = 1;
        } else {
            result = 0;
            if (surfaces_.NoTearing() && g_zoomMessageArmed.exchange(0) != 0) {
                CoreErrReport(0, 104, "Grab operation internal error.",
                              "No-tearing not available with the current display zoom.", 0, 0);
            }
        }
        if (g_lastKeyingPlacement.exchange(result) == 0 && result == 1) {
            state->fullRedraw_ = 1;
        }
    }
    return result;
}

void VgaSystem::EnterDirectMode(long display, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return;
    }
    directModeDisplay_ = display;
    directMode_ = state->linkState_ != 0 ? 1 : 0;
    if (state->directDrawing_ != 0) {
        return;
    }
    const long library = state->libraryDisplay_;
    const bool eightBit = DepthPresent(8);
    CoreDispControl(library, kControlDirect, VALUE_ENABLE);
    const long key = InquireDisplayValue(display, kItemKeyColor, rec);
    if (state->keyingByFill_ != 0 && state->liveEnabled_ == 0) {
        CoreDispControl(library, kControlKeyFill, VALUE_ENABLE);
        FillKeyColorBuffers(state, key, rec);
        if (state->grabBuffer_ != 0) {
            CoreBufControl(state->grabBuffer_, kControlBufferKeyFill, 0.0);
        }
    } else if (state->grabBands_ == 3 && eightBit) {
        CoreDispControl(library, kControlPaletteUse, kPaletteReserved);
        FillKeyColorBuffers(state, key, rec);
    }
    state->directDrawing_ = 1;

    if (state->keying_ != 0) {
        DirectModeHold hold(directModeLock_, SeveralAdapters());
        const long mapped = surfaces_.GetSlotMappedBuffer(library);
        const bool secondView = surfaces_.GetSlotMappedBufferAt(1, library) != 0;
        const bool keep =
            mapped != 0 && !SeveralAdapters() && state->viewChange_ == 0 &&
            CoreBufInquire(mapped, 1002, nullptr) >= state->bufferSizeX_ &&
            CoreBufInquire(mapped, 1003, nullptr) == state->bufferSizeY_ &&
            secondView == (settings_.liveGrabNoTearingEnabled != 0) &&
            (surfaces_.GetSlotFormat(library) & kFormatBits) ==
                (state->bufferAttribute_ & kFormatBits);
        if (!keep) {
            const bool pending = CoreErrGetCode(13, 0) != 0;
            const bool recorded = rec.GetErrorCode() != 0;
            surfaces_.RebuildSlot(state);
            if (surfaces_.GetSlotMappedBuffer(library) == 0) {
                // The picture goes through the display buffer instead, and the failed attempt
                // leaves no error behind where there was none.
                if (!pending) {
                    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
                }
                if (!recorded) {
                    rec.SetError(0, 0, 0, 0);
                }
                state->surfaceFailure_ = 1;
                DrawRegionGdi(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, rec);
            }
        }
    }
    if (state->keying_ == 0 || surfaces_.GetSlotMappedBuffer(library) != 0) {
        UpdateDisplayArea(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, rec);
    }

    if (eightBit && state->grabBands_ == 1 && state->liveEnabled_ == 0 &&
        CoreDisplayValue(CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(), CORE_KIND_DISPLAY, display),
             kItemLut) == VALUE_DEFAULT) {
        const long index = InquireDisplayValue(display, kItemKeyColor, rec);
        const long lut = AllocKeyLut(index, SystemPaletteColor(index & 0xFF));
        if (lut != 0) {
            CoreDispSelectLut(library, lut);
            CoreBufFree(lut);
        }
    }
}

void VgaSystem::LeaveDirectMode(long display, ErrorRecord& rec) {
    directModeDisplay_ = 0;
    directMode_ = 0;
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return;
    }
    const long library = state->libraryDisplay_;
    const bool eightBit = DepthPresent(8);
    if (state->directDrawing_ != 0) {
        state->directDrawing_ = 0;
        if (state->grabBands_ == 3 && eightBit &&
            (state->liveEnabled_ != 0 || state->keyingByFill_ == 0)) {
            CoreDispControl(library, kControlPaletteUse, 0);
        }
        CoreDispControl(library, kControlKeyFill, VALUE_DISABLE);
        CoreDispControl(library, kControlDirect, VALUE_DISABLE);
        if (eightBit && state->grabBands_ == 1 && state->liveEnabled_ == 0 &&
            CoreDisplayValue(CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(), CORE_KIND_DISPLAY, display),
                 kItemLut) == VALUE_DEFAULT) {
            CoreDispSelectLut(library, VALUE_DEFAULT);
        }
    }
    if (state->bufferShown_ != 0) {
        UpdateDisplayArea(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, rec);
    }
    const long slot = state->keying_ != 0 ? surfaces_.GetSlotDisplay(library) : 0;
    if (slot != 0) {
        if (ColourDesktopPresent()) {
            CoreDispControl(slot, kControlOverlayRects, 0);
        }
        state->redrawAfterDirect_ = 1;
    }
}
