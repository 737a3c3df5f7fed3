// The direct path: a region of the shown buffer converted straight into board memory (the
// surface set's mapped view on keying displays, the shadow buffer otherwise), clipped to the
// window and the board, and on keying displays the rectangle pair that the slot display's
// overlay shows.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <ddraw.h>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/WindowEventRecord.h"
#include "live/VgaSystem.h"
#include "live/direct/ScreenPalette.h"
#include "live/geometry/DisplayReads.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "live/view/ViewConversion.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"

namespace {

constexpr long kControlOverlayRects = 3185;
constexpr long kControlClipFreeze = 3107;
constexpr long kItemSurface = 1022;
constexpr int kGrabHookTries = 9;
constexpr DWORD kGrabHookSleepMs = 3;
constexpr HRESULT kSurfaceLost = static_cast<HRESULT>(0x887601C2);
// RGNDATA: a header of 32 bytes (the rectangle count in its third word), then RECTs.
constexpr long kRegionHeader = 32;
constexpr long kRegionRect = 16;

// Source left, top, right, bottom, then destination left, top, right, bottom; the slot
// display writes DirectDraw's answer into the first word.
struct RectPair {
    int32_t words[8];
    bool operator==(const RectPair& other) const {
        return std::memcmp(words, other.words, sizeof(words)) == 0;
    }
};

// The last pair sent with control 3185, shared by every system and display of the process
// without a lock (a race only sends a pair once more).
RectPair g_lastPair = {{0, 0, 0, 0, 0, 0, 0, 0}};


typedef BOOL(WINAPI* TryEnterFn)(CRITICAL_SECTION*);

// The grab-hook lock of a drawing command thread, released with the scope on every return.
// The window thread holds it already across window-state changes and takes nothing here.
class GrabHookHold {
public:
    GrabHookHold(DisplayState* state, FARPROC tryEnter, bool wait) {
        if (IsDisplayWindowThread(state)) {
            held_ = true;
            return;
        }
        CRITICAL_SECTION* lock = &state->grabHookLock_;
        auto tryEnterFn = reinterpret_cast<TryEnterFn>(tryEnter);
        if (tryEnterFn != nullptr && !wait) {
            for (int turn = 0; turn < kGrabHookTries && !held_; ++turn) {
                if (tryEnterFn(lock)) {
                    lock_ = lock;
                    held_ = true;
                } else {
                    Sleep(kGrabHookSleepMs);
                }
            }
            return;
        }
        EnterCriticalSection(lock);
        lock_ = lock;
        held_ = true;
    }
    ~GrabHookHold() {
        if (lock_ != nullptr) {
            LeaveCriticalSection(lock_);
        }
    }
    GrabHookHold(const GrabHookHold&) = delete;
    GrabHookHold& operator=(const GrabHookHold&) = delete;

    bool Held() const { return held_; }

private:
    CRITICAL_SECTION* lock_ = nullptr;
    bool held_ = false;
};

// The maker's chips, on which a draw does not wait for the board surface.
bool MakerChipWithoutWait(const AdapterRecord* record) {
    if (record == nullptr || record->VendorId != chip_ids::kMakerVendor) {
        return false;
    }
    switch (record->DeviceId) {
    case chip_ids::kPvkA: case chip_ids::kPvkB: case chip_ids::kPvkC: case chip_ids::kPvkC2:
    case chip_ids::kPvkE: case chip_ids::kPvkD: case chip_ids::kPvkD2: case chip_ids::kPvkF:
    case chip_ids::kPvkH: case chip_ids::kPvkH2: case chip_ids::kPvkJ:
        return true;
    default:
        return false;
    }
}

// Waits until DirectDraw is done with the board surface: a lock of the whole surface, undone
// at once.
void WaitForSurface(long grabBuffer) {
    int32_t word[2] = {0, 0};
    CoreBufInquire(grabBuffer, kItemSurface, word);
    auto* surface = reinterpret_cast<IDirectDrawSurface*>(static_cast<uintptr_t>(word[0]));
    if (surface == nullptr) {
        return;
    }
    static_assert(sizeof(DDSURFACEDESC) == 108, "the descriptor of the first DirectDraw");
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (SUCCEEDED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        surface->Unlock(nullptr);
    }
}

// Sends a copy of the pair (the core writes into it); DirectDraw's answer.
HRESULT SendPair(long slot, const RectPair& pair, bool narrowed) {
    RectPair sent = pair;
    if (narrowed) {
        --sent.words[2];
        --sent.words[6];
    }
    CoreDispControl(slot, kControlOverlayRects,
                    static_cast<long>(reinterpret_cast<uintptr_t>(sent.words)));
    return static_cast<HRESULT>(sent.words[0]);
}

}  // namespace

void VgaSystem::RedrawDisplay(long display, const WindowEventRecord* event, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state != nullptr) {
        DrawRegionDirect(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, event, rec);
    }
}

void VgaSystem::DrawRegionDirect(long display, long x, long y, long sizeX, long sizeY,
                                 const WindowEventRecord* event, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return;
    }
    const long originalX = x;
    const long originalY = y;
    long source = state->libraryBuffer_;
    const bool whole = sizeX == state->bufferSizeX_ && sizeY == state->bufferSizeY_;
    long sourceWidthLimit = state->bufferSizeX_;
    if (state->activeViewMode_ == 3 && state->bufferBits_ >= 9 && state->conversionBuffer8_ != 0) {
        if (state->conversionBuffer16_ != 0) {
            CoreBufCopy(state->libraryBuffer_, state->conversionBuffer16_);
        }
        source = state->conversionBuffer8_;
        const long bytes = state->bufferBits_ / 8;
        x *= bytes;
        sizeX *= bytes;
        sourceWidthLimit *= bytes;
    }
    if (alternativeDrawing_ != 0) {
        DrawRegionAlternate(display, x, y, sizeX, sizeY, event, rec);
        return;
    }
    GrabHookHold hold(state, tryEnterCriticalSection_, false);
    if (!hold.Held() || state->directDrawing_ == 0) {
        return;
    }

    const long library = state->libraryDisplay_;
    long windowX = CoreDisplayValue(library, 3141);
    long windowY = CoreDisplayValue(library, 3142);
    long windowWidth = CoreDisplayValue(library, 3145);
    long windowHeight = CoreDisplayValue(library, 3146);
    long imageX = CoreDisplayValue(library, 3111);
    long imageY = CoreDisplayValue(library, 3112);
    const long imageWidth = CoreDisplayValue(library, 3113);
    const long imageHeight = CoreDisplayValue(library, 3114);
    const long offsetX = CoreDisplayValue(library, 3115);
    const long offsetY = CoreDisplayValue(library, 3116);
    const long panX = CoreDisplayValue(library, 3000);
    const long panY = CoreDisplayValue(library, 3001);
    // The display's zoom times its window's: the window factors are in it once.
    double zoomX = 1.0, zoomY = 1.0;
    ReadDisplayPanZoom(library, &zoomX, &zoomY);
    if (!(zoomX > 0.0) || !(zoomY > 0.0)) {
        // The window side never reports such a zoom; the clips below divide by it.
        return;
    }
    if (event != nullptr) {
        state->windowRect_[0] = windowX;
        state->windowRect_[1] = windowY;
        state->windowRect_[2] = windowWidth;
        state->windowRect_[3] = windowHeight;
    }
    if (windowX == 0 && windowY == 0 && windowWidth == 0 && windowHeight == 0) {
        long screenWidth = 0, screenHeight = 0;
        ScreenSize(&screenWidth, &screenHeight);
        windowWidth = imageWidth + imageX;
        windowHeight = imageHeight + imageY;
        if (windowWidth > screenWidth) windowWidth = screenWidth;
        if (windowHeight > screenHeight) windowHeight = screenHeight;
        imageX = 0;
        imageY = 0;
    }

    Rect dest(RoundHalfUp(x * zoomX) - RoundHalfUp((panX + offsetX) * zoomX) + imageX,
              RoundHalfUp(y * zoomY) - RoundHalfUp((panY + offsetY) * zoomY) + imageY,
              RoundHalfUp(sizeX * zoomX), RoundHalfUp(sizeY * zoomY));
    Rect src(x, y, sizeX, sizeY);

    AdapterList* list = GetAdapterList();
    const long board = list != nullptr ? list->FindAdapterForWindow(library) : -1;
    const AdapterRecord* record = list != nullptr ? list->GetRecord(board >= 0 ? board : 0) : nullptr;
    const RECT desktop = record != nullptr ? record->DesktopRect : RECT{0, 0, 0, 0};
    const bool link = state->linkState_ != 0;

    // Edge by edge, in desktop coordinates: a destination is held to the window where it also
    // reaches the board's edge, beyond which the overlay cannot go.
    if (dest.x < windowX && (dest.x <= desktop.left || link)) {
        const int32_t d = windowX - dest.x;
        dest.width -= d;
        const int32_t s = RoundHalfUp(d / zoomX);
        src.x += s;
        src.width -= s;
        dest.x = windowX;
    }
    if (dest.Right() > windowX + windowWidth && (dest.Right() - 1 >= desktop.right || link)) {
        const int32_t e = dest.Right() - (windowX + windowWidth);
        dest.width -= e;
        src.width -= RoundHalfUp(e / zoomX);
    }
    if (dest.y < windowY && (dest.y <= desktop.top || link)) {
        const int32_t d = windowY - dest.y;
        dest.height -= d;
        const int32_t s = RoundHalfUp(d / zoomY);
        src.y += s;
        src.height -= s;
        dest.y = windowY;
    }
    if (dest.Bottom() > windowY + windowHeight && (dest.Bottom() - 1 >= desktop.bottom || link)) {
        const int32_t e = dest.Bottom() - (windowY + windowHeight);
        dest.height -= e;
        src.height -= RoundHalfUp(e / zoomY);
    }
    if (directModeDisplay_ == display && link) {
        dest.width = windowWidth;
        dest.height = windowHeight;
    }
    if (src.width < 1 || src.height < 1 || dest.width < 1 || dest.height < 1) {
        if (originalX != 0 || originalY != 0) {
            DrawRegionDirect(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, nullptr, rec);
        }
        return;
    }

    if (state->keying_ == 0) {
        // The shadow buffer lies on the desktop: the piece takes desktop coordinates.
        CopyRegionPiece(state, source, src.x, src.y, dest.x, dest.y, src.width, src.height,
                        dest.width, dest.height, state->control3018_, state->activeViewMode_,
                        state->activeViewParameter_, rec);
        return;
    }

    // The overlay's destination is on its board.
    Rect boardDest = dest;
    if (list != nullptr && list->SeveralAdapters() && board >= 0) {
        list->ToAdapterCoordinates(board, &boardDest.x, &boardDest.y);
    }
    bool redrawAll = board >= 0 && (event != nullptr || whole);
    bool moved = false;
    if (list != nullptr && list->SeveralAdapters() && board >= 0) {
        const long setBoard = surfaces_.GetSlotBoard(library);
        if (setBoard >= 0 && setBoard != board) {
            surfaces_.RebuildSlot(state);
            redrawAll = true;
            moved = true;
        }
    }
    // Board memory is written in whole groups of 4 pixels, and only where the buffer is.
    long copyX = x - ((x % 4) + 4) % 4;
    long copyWidth = (sizeX + (x - copyX) + 3) / 4 * 4;
    if (copyX < 0) {
        copyWidth += copyX;
        copyX = 0;
    }
    if (copyX + copyWidth > sourceWidthLimit) {
        copyWidth = sourceWidthLimit - copyX;
    }
    long copyY = y;
    long copyHeight = sizeY;
    if (copyY < 0) {
        copyHeight += copyY;
        copyY = 0;
    }
    if (copyY + copyHeight > state->bufferSizeY_) {
        copyHeight = state->bufferSizeY_ - copyY;
    }
    const auto copyIntoSurface = [&] {
        if (copyWidth >= 1 && copyHeight >= 1) {
            CopyRegionPiece(state, source, copyX, copyY, copyX, copyY, copyWidth, copyHeight,
                            copyWidth, copyHeight, state->control3018_, state->activeViewMode_,
                            state->activeViewParameter_, rec);
        }
        state->surfaceCurrent_ = 1;
    };
    if (surfaces_.GetSlotTarget(library) == 0 &&
        !(event != nullptr && state->surfaceCurrent_ != 0 && !moved)) {
        copyIntoSurface();
    }

    const long grab = surfaces_.GetSlotGrabBuffer(library);
    const bool wait = (settings_.hookEndOfGrabForLiveGrabInUnderlay != 0 &&
                       (zoomX < 1.0 || zoomY < 1.0)) ||
                      !MakerChipWithoutWait(record);
    if (wait && grab != 0) {
        WaitForSurface(grab);
    }

    const long slot = surfaces_.GetSlotDisplay(library);
    const bool vision =
        (record != nullptr && record->VendorId == chip_ids::kOmbrixVendor) ||
        settings_.emulateOmbrix != 0;
    if (vision && (src.x >= 512 || boardDest.height == 1)) {
        if (slot != 0) {
            CoreDispControl(slot, kControlOverlayRects, 0);
        }
        state->redrawAfterDirect_ = 1;
        return;
    }
    // Only a pair filled by this draw goes out: an unfilled one would show an empty or a stale
    // rectangle.
    if (!redrawAll || slot == 0) {
        return;
    }
    const RectPair pair = {{src.x, src.y, src.Right(), src.Bottom(), boardDest.x, boardDest.y,
                            boardDest.Right(), boardDest.Bottom()}};
    if (state->redrawAfterDirect_ != 0) {
        SendPair(slot, pair, true);
        g_lastPair = RectPair{{0, 0, 0, 0, 0, 0, 0, 0}};
    }
    if (settings_.liveGrabNoTearingEnabled != 0 && pair == g_lastPair && g_lastPair.words[7] != 0) {
        return;
    }
    g_lastPair = pair;
    const HRESULT answer = SendPair(slot, pair, false);
    state->redrawAfterDirect_ = 0;
    if (answer != kSurfaceLost) {
        return;
    }
    surfaces_.RebuildSlot(state);
    if (surfaces_.GetSlotTarget(library) == 0) {
        copyIntoSurface();
    }
    const long rebuilt = surfaces_.GetSlotDisplay(library);
    if (rebuilt != 0) {
        SendPair(rebuilt, pair, true);
        SendPair(rebuilt, pair, false);
    }
    state->redrawAfterDirect_ = 0;
}

void VgaSystem::DrawRegionAlternate(long display, long x, long y, long sizeX, long sizeY,
                                    const WindowEventRecord* event, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return;
    }
    GrabHookHold hold(state, tryEnterCriticalSection_, true);
    if (state->directDrawing_ == 0) {
        return;
    }
    const long library = state->libraryDisplay_;
    long originX = 0, originY = 0;
    double zoomX = 1.0, zoomY = 1.0;
    ReadWindowGeometry(library, &originX, &originY, &zoomX, &zoomY);
    if (!(zoomX > 0.0) || !(zoomY > 0.0)) {
        return;
    }
    Rect image;
    ReadSourceRect(library, &image);
    const Rect dest(image.x + RoundHalfUp(x * zoomX) - RoundHalfUp(originX * zoomX),
                    image.y + RoundHalfUp(y * zoomY) - RoundHalfUp(originY * zoomY),
                    RoundHalfUp(sizeX * zoomX), RoundHalfUp(sizeY * zoomY));

    // The visible region of a paint event, or a copy of the window's clip list.
    const RGNDATA* region = nullptr;
    long regionSize = 0;
    std::unique_ptr<uint8_t[]> copy;
    if (event != nullptr && event->region != nullptr) {
        region = static_cast<const RGNDATA*>(event->region);
        regionSize = kRegionHeader + static_cast<long>(region->rdh.nRgnSize);
    } else {
        const bool light = link_.LightHooks();
        if (light) {
            CoreDispControl(library, kControlClipFreeze, VALUE_DISABLE);
        }
        regionSize = CoreDisplayValue(library, 3156);
        const auto* listed = reinterpret_cast<const uint8_t*>(
            static_cast<uintptr_t>(static_cast<uint32_t>(CoreDisplayValue(library, 3157))));
        if (regionSize >= kRegionHeader && listed != nullptr) {
            copy.reset(new (std::nothrow) uint8_t[static_cast<size_t>(regionSize)]);
            if (copy != nullptr) {
                std::memcpy(copy.get(), listed, static_cast<size_t>(regionSize));
                region = reinterpret_cast<const RGNDATA*>(copy.get());
            }
        }
        if (light) {
            CoreDispControl(library, kControlClipFreeze, VALUE_ENABLE);
        }
    }
    if (region == nullptr || regionSize < kRegionHeader) {
        return;
    }
    // A count beyond the list's own size would read past it.
    long count = static_cast<long>(region->rdh.nCount);
    const long room = (regionSize - kRegionHeader) / kRegionRect;
    if (count > room) {
        count = room;
    }
    const auto* rects = reinterpret_cast<const RECT*>(
        reinterpret_cast<const uint8_t*>(region) + kRegionHeader);
    for (long i = 0; i < count; ++i) {
        Rect piece = dest;
        Rect sourceRegion(x, y, sizeX, sizeY);
        if (piece.ClipWithSourceByBounds(rects[i].left, rects[i].top, rects[i].right,
                                         rects[i].bottom, sourceRegion, zoomX, zoomY)) {
            DrawRegionPieces(state, sourceRegion, piece, zoomX, zoomY, rec);
        }
    }
}

void VgaSystem::DrawRegionPieces(DisplayState* state, const Rect& source, const Rect& piece,
                                 double, double, ErrorRecord& rec) {
    const long buffer = state->activeViewMode_ == 3 && state->bufferBits_ >= 9
                            ? state->conversionBuffer8_
                            : state->libraryBuffer_;
    if (buffer == 0) {
        return;
    }
    // No live grab runs into a display of this driver, so the piece is never split around one.
    CopyRegionPiece(state, buffer, source.x, source.y, piece.x, piece.y, source.width,
                    source.height, piece.width, piece.height, state->control3018_,
                    state->activeViewMode_, state->activeViewParameter_, rec);
}

void VgaSystem::CopyRegionPiece(DisplayState* state, long source, long sourceX, long sourceY,
                                long destX, long destY, long sourceWidth, long sourceHeight,
                                long destWidth, long destHeight, long control3018,
                                long viewMode, long viewParameter, ErrorRecord&) {
    long destination = 0;
    if (state->keying_ != 0) {
        // The mapped view holds the buffer's own coordinates.
        destination = surfaces_.GetSlotMappedBuffer(state->libraryDisplay_);
    } else {
        AdapterList* list = GetAdapterList();
        if (list != nullptr && list->SeveralAdapters()) {
            const long board = list->FindAdapterForRect(destX, destY, destWidth, destHeight);
            if (board < 0) {
                return;
            }
            int32_t bx = static_cast<int32_t>(destX);
            int32_t by = static_cast<int32_t>(destY);
            list->ToAdapterCoordinates(board, &bx, &by);
            destX = bx;
            destY = by;
        }
        destination = surfaces_.GetShadowBuffer();
    }
    if (destination == 0 || source == 0) {
        return;
    }
    ConvertRegionForDisplay(this, source, destination, sourceX, sourceY, destX, destY,
                            sourceWidth, sourceHeight, destWidth, destHeight, control3018,
                            viewMode, viewParameter, state->viewRangeLow_, state->viewRangeHigh_,
                            &state->lutBuffer_, state->displayId_);
}
