/*
 * Copies a grab buffer into buffers for a child display as grabs end, and switches the child
 * between them. Start allocates the buffers and installs an end-of-grab hook; the hook finds its
 * object in a process-wide list, locks it and copies a whole frame or one field, with the slots to
 * write and show derived from a frame counter. If Start does not succeed, Select falls back to a
 * single buffer. The methods nest, so they rely on lock_ being a critical section that its owner
 * can enter again. The functions at the end test zoom and window geometry.
 */
#include "live/state/NoTearingBuffers.h"

#include <ddraw.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "display/blitter/DdBlitter.h"
#include "live/VgaSystem.h"
#include "live/geometry/DisplayReads.h"
#include "live/geometry/GeometryRecord.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/system/VgaSettings.h"

namespace {

constexpr long kItemTvOutput = 2103;
constexpr long kItemFieldBuffers = 2004;
constexpr long kItemSystemOf = 1001;
constexpr long kItemSizeX = 1002;
constexpr long kItemSizeY = 1003;
constexpr long kItemBands = 1005;
constexpr long kItemAttribute = 1010;
constexpr long kItemSurface = 1022;
constexpr long kItemFieldKind = 5079;
constexpr long kItemShownBuffer = 3006;
constexpr long kItemLineLength = 0x20000000;
constexpr long kItemPitch = 0x08000000;
constexpr long kItemPhysical = 0x40000000;

constexpr long kEventEndOfGrab = 0x2000000;
constexpr long kEventRemoveHook = 0x6000000;
// The board-output bits that a child display request keeps of the caller's flags.
constexpr long kTvKeptFlags = 0xC00000;
constexpr long kDualKeptFlags = 0x40000000;
constexpr long kChildRequest = 0x4000000;

constexpr long kVideoMemory = 0x80000;
// Format and layout bits of the grab buffer that its copies keep.
constexpr long kKeptGrabAttribute = 0x63F00;
constexpr long kBufferAttribute = 0x880024;
constexpr long kFieldBuffersBit = 8;
constexpr long kOnMemoryAttribute = 36;
constexpr long kOnPhysicalMemory = 0x48000000;
constexpr long kFieldKindFrame = 3;
constexpr long kFieldKindFirst = 1;
constexpr long kControlFirstField = 1038;
constexpr long kControlSecondField = 1037;
constexpr long kKeepAliveDeselect = 2;

// The board's blit engine reads a buffer only from a 256-byte boundary; padding buffers of
// growing width move the next allocation until one lands there.
constexpr uint32_t kPlacement = 256;
// The padding width doubles from the first value and the search ends on reaching the last one, so
// widths of 128, 256, 512 and 1024 are tried, but no pad of 2048 is allocated.
constexpr long kFirstPadWidth = 128;
constexpr long kLastPadWidth = 2048;
// A blit the board has not finished is polled 1 ms apart; a board that never finishes gives
// the frame up after this many.
constexpr int kBltPolls = 1000;

// One counter serves all objects in the process, so a reset through one of them restarts the
// rotation for the others as well.
std::atomic<long> g_frameCounter{0};



IDirectDrawSurface* SurfaceOf(long buffer) {
    // The value passes through uint32_t so that an address with its top bit set is not
    // sign-extended when widened to a pointer.
    return reinterpret_cast<IDirectDrawSurface*>(
        static_cast<uintptr_t>(static_cast<uint32_t>(CoreBufferValue(buffer, kItemSurface))));
}

// The objects the hook may enter, made on first use and kept to the end of the process: a
// buffer hook of the core may still come while static destructors run.
CRITICAL_SECTION& LiveLock() {
    static CRITICAL_SECTION section;
    // The comma expression ties InitializeCriticalSection to the initialisation of a local static,
    // so it runs once, on the first call.
    static const bool made = (InitializeCriticalSection(&section), true);
    (void)made;
    return section;
}

// Head of a doubly linked list guarded by LiveLock(); a new object goes in at the front.
NoTearingBuffers* g_live = nullptr;

}  // namespace

long NoTearingFrameCounter() { return g_frameCounter.load(); }

NoTearingBuffers::NoTearingBuffers() {
    const long keep = ReadVgaSetting("KeepAuxiliaryDisplayAlive");
    // A setting of -1 counts as off, just like 0; any other value turns keep-alive on.
    keepAlive_ = keep != -1 && keep != 0 ? 1 : 0;
    // The lock must be ready before the object enters the list, because EnterLive may enter it as
    // soon as it finds the object.
    InitializeCriticalSection(&lock_);
    ScopedLock live(LiveLock());
    nextLive_ = g_live;
    if (g_live != nullptr) {
        g_live->previousLive_ = this;
    }
    g_live = this;
}

NoTearingBuffers::~NoTearingBuffers() {
    {
        // Out of the list first: a hook that comes later does not find the object, and one
        // that found it holds the lock, which is waited for below.
        ScopedLock live(LiveLock());
        if (previousLive_ != nullptr) {
            previousLive_->nextLive_ = nextLive_;
        } else {
            g_live = nextLive_;
        }
        if (nextLive_ != nullptr) {
            nextLive_->previousLive_ = previousLive_;
        }
    }
    {
        // This scope closes before DeleteCriticalSection, as the section must not be held when it
        // is deleted.
        ScopedLock lock(lock_);
        // A hook left installed would have the core call into freed memory.
        if (hookInstalled_ != 0) {
            CoreBufHookFunction(hookedGrabBuffer_, kEventRemoveHook, &NoTearingEndOfGrabHook, this);
            hookInstalled_ = 0;
        }
        // The child goes before the buffers it may be showing. FreeBuffers then finds no child and
        // skips its own deselect.
        FreeChildDisplay();
        FreeBuffers();
        DeleteCopiers();
    }
    DeleteCriticalSection(&lock_);
}

// Returns the object with its lock entered, and the caller must leave that lock; null means that
// nothing is held.
NoTearingBuffers* NoTearingBuffers::EnterLive(void* address) {
    // Lock order: the list, then an object; nothing that holds an object's lock makes or
    // destroys one.
    ScopedLock live(LiveLock());
    for (NoTearingBuffers* at = g_live; at != nullptr; at = at->nextLive_) {
        // The address is only compared, not followed, so a pointer to a destroyed object does no
        // more than miss. The list lock stays held until the object's lock is entered, so the
        // destructor cannot unlink the object in between.
        if (at == address) {
            EnterCriticalSection(&at->lock_);
            return at;
        }
    }
    return nullptr;
}

long NoTearingBuffers::AllocChildDisplay(long system, long deviceNumber, long initFlags,
                                         const char* format) {
    ScopedLock lock(lock_);
    long child = 0;
    // TV output is tested first and wins if both bits are set. With neither bit, the child is
    // stored and returned as 0.
    if ((initFlags & kTvOutput) != 0) {
        if (CoreSysInquire(system, kItemTvOutput, nullptr) == 0) {
            tvChild_ = 0;
            // This exit leaves childDisplay_ untouched, unlike the path below, which stores
            // whatever handle the allocation gave.
            return -1;
        }
        tvChild_ = 1;
        CoreDispAlloc(system, deviceNumber, format,
                      (initFlags & kTvKeptFlags) | kChildRequest | kTvOutput, &child);
    } else if ((initFlags & kDualScreen) != 0) {
        dualScreenChild_ = 1;
        CoreDispAlloc(system, deviceNumber, format,
                      (initFlags & kDualKeptFlags) | kChildRequest | kDualScreen, &child);
    }
    childDisplay_ = child;
    childBorrowed_ = 0;
    return child;
}

void NoTearingBuffers::FreeChildDisplay() {
    ScopedLock lock(lock_);
    if (childDisplay_ != 0 && childBorrowed_ == 0) {
        CoreDispFree(childDisplay_);
    } else if (childDisplay_ != 0) {
        // A test's display stays, so it must not go on showing the buffers freed next.
        const long shown = CoreDisplayValue(childDisplay_, kItemShownBuffer);
        if (shown != 0) {
            CoreDispDeselect(childDisplay_, shown);
        }
    }
    childDisplay_ = 0;
    childBorrowed_ = 0;
}

void NoTearingBuffers::SetChildForTest(long child, bool tvChild, bool dualScreenChild,
                                       bool owned) {
    ScopedLock lock(lock_);
    childDisplay_ = child;
    // An owned child is freed by FreeChildDisplay; a borrowed one is only deselected there.
    childBorrowed_ = owned ? 0 : 1;
    tvChild_ = tvChild ? 1 : 0;
    dualScreenChild_ = dualScreenChild ? 1 : 0;
}

void NoTearingBuffers::Select(const DisplayState& state) {
    ScopedLock lock(lock_);
    rebuildCopiers_ = 1;
    // When Start succeeds nothing is selected here, because the end-of-grab hook takes over what
    // the child shows. A false result leads on to the single buffer.
    if ((state.childControl_ != 0 || state.liveEnabled_ != 0) && Start(state)) {
        return;
    }
    SelectSingleBuffer(state);
    if (buffers_[0] == 0 || childDisplay_ == 0) {
        return;
    }
    // A borrowed buffer 0 is the grab buffer: a copy onto itself would only raise the grab
    // buffer's own modified hooks.
    if (borrowed_ == 0) {
        CoreBufCopy(state.grabBuffer_, buffers_[0]);
    }
    CoreDispSelect(childDisplay_, buffers_[0]);
}

void NoTearingBuffers::Deselect(long flags) {
    ScopedLock lock(lock_);
    // With keepAlive_ set, flags of 2 leave the child's picture up, while flags of 1 still
    // deselect it. Neither the buffers nor the hook are released here.
    if (childDisplay_ == 0 || (keepAlive_ != 0 && (flags & kKeepAliveDeselect) != 0)) {
        return;
    }
    const long shown = CoreDisplayValue(childDisplay_, kItemShownBuffer);
    if (shown != 0) {
        CoreDispDeselect(childDisplay_, shown);
    }
}

// Leaves slot 0 as the grab buffer itself, as a new buffer made over the grab buffer's physical
// address, or as 0 when neither can be had. Select tests for the 0.
void NoTearingBuffers::SelectSingleBuffer(const DisplayState& state) {
    ScopedLock lock(lock_);
    FreeBuffers();
    const long grab = state.grabBuffer_;
    if (grab == 0) {
        return;
    }
    const long system = CoreDisplayValue(childDisplay_, kItemSystemOf);
    // A buffer of the child's own system can be shown directly. borrowed_ then keeps FreeBuffers
    // from freeing it; the test for 0 keeps an unknown system from counting as a match.
    if (system != 0 && CoreBufferValue(grab, kItemSystemOf) == system) {
        buffers_[0] = grab;
        borrowed_ = 1;
        return;
    }
    const long physical = CoreBufferValue(grab, kItemPhysical);
    if (physical == 0) {
        return;
    }
    const long attribute =
        (CoreBufferValue(grab, kItemAttribute) & kKeptGrabAttribute) | kOnMemoryAttribute |
        (CoreSysInquire(system, kItemFieldBuffers, nullptr) != 0 ? kFieldBuffersBit : kVideoMemory);
    const long address = physical;
    // Address, pitch, bands and sizes are all the grab buffer's own, so the new buffer describes
    // the same memory.
    CoreBufCreateOnMemory(system, CoreBufferValue(grab, kItemBands), CoreBufferValue(grab, kItemSizeX),
                          CoreBufferValue(grab, kItemSizeY), 8, attribute, kOnPhysicalMemory,
                          CoreBufferValue(grab, kItemPitch), &address, &buffers_[0]);
}

bool NoTearingBuffers::Start(const DisplayState& state) {
    ScopedLock lock(lock_);
    rebuildCopiers_ = 1;
    const long system = CoreDisplayValue(childDisplay_, kItemSystemOf);
    const long grab = state.grabBuffer_;
    if (grab == 0) {
        return false;
    }
    const long grabAttribute = CoreBufferValue(grab, kItemAttribute);
    // The failures up to here come before Stop, so an earlier hook and its buffers are still in
    // place when they return.
    if ((grabAttribute & kVideoMemory) == 0) {
        return false;
    }
    // Must run before hookedGrabBuffer_ changes, because Stop removes the old hook from the buffer
    // named there.
    Stop();
    hookedGrabBuffer_ = grab;
    // lock_ is held until the buffers exist, so a hook call on another thread waits in EnterLive
    // rather than finding half-filled slots. On -1, hookInstalled_ stays 0 and no later Stop tries
    // to remove the hook.
    if (CoreBufHookFunction(grab, kEventEndOfGrab, &NoTearingEndOfGrabHook, this) == -1) {
        return false;
    }
    hookInstalled_ = 1;

    const long fieldBuffers = CoreSysInquire(system, kItemFieldBuffers, nullptr);
    const long attribute = (fieldBuffers != 0 ? kBufferAttribute | kFieldBuffersBit
                                              : kBufferAttribute) |
                           (grabAttribute & kKeptGrabAttribute);
    // A dual-screen child gets one buffer, which matches CopyFrame: it rotates only for a TV child
    // and otherwise uses slot 0.
    const int count = dualScreenChild_ != 0 ? 1 : kBufferCount;
    const long bands = CoreBufferValue(grab, kItemBands);
    long sizeX = CoreBufferValue(grab, kItemSizeX);
    long sizeY = CoreBufferValue(grab, kItemSizeY);
    // With a child, its line length and height replace the grab's sizes, so CopyFrame has to clip
    // when the two differ.
    if (childDisplay_ != 0) {
        sizeX = CoreDisplayValue(childDisplay_, kItemLineLength);
        sizeY = CoreDisplayValue(childDisplay_, kItemSizeY);
    }
    bool made = true;
    for (int i = 0; i < count && made; ++i) {
        CoreBufAllocBands(system, bands, sizeX, sizeY, 8, attribute, &buffers_[i]);
        long padWidth = kFirstPadWidth;
        // A physical address of 0x1080 leaves a remainder of 128 and is given back; 0x1100 leaves
        // 0 and is kept.
        while (buffers_[i] != 0 &&
               static_cast<uint32_t>(CoreBufferValue(buffers_[i], kItemPhysical)) % kPlacement != 0) {
            CoreBufFree(buffers_[i]);
            buffers_[i] = 0;
            // Reached with the slot already freed and set to 0, so giving up here makes the whole
            // Start fail.
            if (padWidth >= kLastPadWidth) {
                break;
            }
            long pad = 0;
            CoreBufAllocBands(system, 3, padWidth, 1, 8, attribute & ~kFieldBuffersBit, &pad);
            CoreBufAllocBands(system, bands, sizeX, sizeY, 8, attribute, &buffers_[i]);
            // The pad is freed only after the real buffer is placed; freed sooner, its space could
            // be handed straight back and the position would not move.
            if (pad != 0) {
                CoreBufFree(pad);
            }
            padWidth *= 2;
        }
        // An empty slot would later be selected on the child, deselecting it.
        made = buffers_[i] != 0;
    }
    if (!made) {
        // A hook kept with its buffers gone would rotate through empty slots.
        Stop();
        return false;
    }
    return true;
}

// Can be called repeatedly: with no hook and empty slots it only resets the counter and marks the
// copiers for rebuilding.
void NoTearingBuffers::Stop() {
    ScopedLock lock(lock_);
    if (hookInstalled_ != 0) {
        CoreBufHookFunction(hookedGrabBuffer_, kEventRemoveHook, &NoTearingEndOfGrabHook, this);
        hookInstalled_ = 0;
    }
    FreeBuffers();
}

void NoTearingBuffers::FreeBuffers() {
    ScopedLock lock(lock_);
    // The child's window would go on painting a freed buffer: take the shown one away first.
    // A borrowed grab buffer is not freed here.
    const bool own = borrowed_ == 0 && (buffers_[0] != 0 || buffers_[1] != 0 || buffers_[2] != 0);
    if (own && childDisplay_ != 0) {
        const long shown = CoreDisplayValue(childDisplay_, kItemShownBuffer);
        if (shown != 0) {
            CoreDispDeselect(childDisplay_, shown);
        }
    }
    for (long& buffer : buffers_) {
        if (buffer != 0 && borrowed_ == 0) {
            CoreBufFree(buffer);
        }
        buffer = 0;
    }
    g_frameCounter.store(0);
    borrowed_ = 0;
    // The copiers point at the freed buffers' surfaces.
    rebuildCopiers_ = 1;
}

void NoTearingBuffers::RebuildCopiers() {
    ScopedLock lock(lock_);
    rebuildCopiers_ = 0;
    DeleteCopiers();
    // The copiers take their source from the hooked grab buffer, so they are valid only for the
    // pair of buffers present at this moment.
    const long grab = hookedGrabBuffer_;
    const long sizeX = CoreBufferValue(grab, kItemSizeX);
    const long sizeY = CoreBufferValue(grab, kItemSizeY);
    for (int i = 0; i < kBufferCount; ++i) {
        const long to = buffers_[i];
        if (to == 0) {
            continue;
        }
        const long toX = CoreBufferValue(to, kItemSizeX);
        const long toY = CoreBufferValue(to, kItemSizeY);
        // CopyFields uses row 1 for the first field kind and row 0 for the other. Both map the
        // whole grab onto the whole slot. If memory runs out the entry stays null, which
        // CopyFields tests for.
        copiers_[1][i] = new (std::nothrow) DdBlitter(grab, 0, 0, sizeX, sizeY, to, 0, 0, toX, toY, 5, 1);
        copiers_[0][i] = new (std::nothrow) DdBlitter(grab, 0, 0, sizeX, sizeY, to, 0, 0, toX, toY, 4, 1);
    }
}

void NoTearingBuffers::DeleteCopiers() {
    ScopedLock lock(lock_);
    for (auto& row : copiers_) {
        for (DdBlitter*& copier : row) {
            delete copier;
            copier = nullptr;
        }
    }
}

void NoTearingBuffers::SetPaused(bool active) {
    ScopedLock lock(lock_);
    const long counter = g_frameCounter.load();
    // Acts only on the change to active, and only once a TV child has had a frame.
    if (active && active_ == 0 && counter != 0 && tvChild_ != 0) {
        // This is the slot written last. With three slots and a counter of 4, the last copy ran at
        // counter 3 into slot 0, and (4 + 2) % 3 is 0.
        const long shown = buffers_[(counter + 2) % kBufferCount];
        if (shown != 0) {
            CoreDispSelect(childDisplay_, shown);
        }
    }
    active_ = active ? 1 : 0;
    if (!active) {
        // The next frame then starts again at slot 0 and is treated as a first frame, including
        // the clearing fill.
        g_frameCounter.store(0);
    }
}

// Runs with lock_ held, entered by EnterLive on behalf of the hook.
void NoTearingBuffers::OnEndOfGrab() {
    // A call that the core had on its way when Stop removed the hook.
    if (hookInstalled_ == 0) {
        return;
    }
    const long kind = CoreBufferValue(hookedGrabBuffer_, kItemFieldKind);
    // Field copies need both a TV child and a kind other than a frame; everything else is copied
    // as a whole frame.
    if (tvChild_ != 0 && kind != kFieldKindFrame) {
        CopyFields(kind);
    } else {
        CopyFrame();
    }
}

void NoTearingBuffers::CopyFrame() {
    const long counter = g_frameCounter.load();
    const bool rotating = tvChild_ != 0;
    const long n = rotating ? counter % kBufferCount : 0;
    // Names the slot written one frame earlier. With three slots and a counter of 4, the copy goes
    // to slot 1 while slot 0 is shown, so the child is not switched to a buffer still being
    // filled.
    const long shown = rotating ? (counter + 2) % kBufferCount : 0;
    const long target = buffers_[n];
    if (target == 0) {
        return;
    }
    IDirectDrawSurface* source = SurfaceOf(hookedGrabBuffer_);
    IDirectDrawSurface* destination = SurfaceOf(target);
    if (source != nullptr && destination != nullptr) {
        // The clipped copy may not cover the whole target, so the first frame's target is filled
        // beforehand. DirectDraw requires dwSize to be set.
        if (counter == 0) {
            DDBLTFX clear = {};
            clear.dwSize = sizeof(clear);
            destination->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &clear);
        }
        // The copy's rectangle is the grab's, clipped to a smaller buffer of the child's size
        // so that DirectDraw is never asked to write past the buffer.
        const long grabX = CoreBufferValue(hookedGrabBuffer_, kItemSizeX);
        const long grabY = CoreBufferValue(hookedGrabBuffer_, kItemSizeY);
        const long toX = CoreBufferValue(target, kItemSizeX);
        const long toY = CoreBufferValue(target, kItemSizeY);
        // A 768 x 576 grab into a 720 x 480 buffer gives 720 x 480. Source and destination use the
        // same rectangle, so the picture is cut, not scaled.
        RECT rect = {0, 0, grabX < toX ? grabX : toX, grabY < toY ? grabY : toY};
        destination->Blt(&rect, source, &rect, DDBLT_WAIT, nullptr);
        // DDBLT_WAIT waits until the blit is accepted, not until it is done. Active mode shows
        // this very buffer next, so its completion is polled for; the other mode shows the
        // previous slot.
        if (active_ != 0) {
            for (int poll = 0; poll < kBltPolls &&
                               destination->GetBltStatus(DDGBS_ISBLTDONE) == DDERR_WASSTILLDRAWING;
                 ++poll) {
                Sleep(1);
            }
        }
    } else {
        CoreBufCopy(hookedGrabBuffer_, target);
    }
    if (active_ != 0) {
        // With a single slot, n equals shown and only the first frame selects it; later copies
        // land in the buffer already on display. When rotating, the two differ and each frame
        // selects its target.
        if (n != shown || counter <= 0) {
            CoreDispSelect(childDisplay_, target);
        }
    } else if (counter != 0 && (n != shown || counter < 2) && buffers_[shown] != 0) {
        CoreDispSelect(childDisplay_, buffers_[shown]);
    }
    g_frameCounter.store(counter + 1);
}

void NoTearingBuffers::CopyFields(long kind) {
    if (rebuildCopiers_ != 0) {
        RebuildCopiers();
    }
    // A repeat of the last kind is dropped, and the memory of it is cleared so that the next field
    // is accepted whatever its kind. Kinds 1, 2, 2, 2 are copied, copied, dropped and copied.
    if (kind == lastFieldKind_) {
        lastFieldKind_ = 0;
        return;
    }
    const long counter = g_frameCounter.load();
    const long n = counter % kBufferCount;
    DdBlitter* copier = copiers_[kind == kFieldKindFirst ? 1 : 0][n];
    if (copier != nullptr && copier->Ok()) {
        copier->Blt();
    }
    // From counter 2 on, a slot filled two copies earlier exists. With three slots, counter 2
    // gives (2 + 1) % 3 = 0, the slot written at counter 0; when the kinds alternate, it holds a
    // field of the kind now being reported.
    if (counter > 1) {
        CoreDispControl(childDisplay_,
                        kind == kFieldKindFirst ? kControlFirstField : kControlSecondField,
                        buffers_[(counter + 1) % kBufferCount]);
    }
    lastFieldKind_ = kind;
    g_frameCounter.store(counter + 1);
}

long __stdcall NoTearingEndOfGrabHook(long eventType, long /*eventId*/, void* buffers) {
    // The event is tested as a bit, so calls without it return before any lock is taken.
    if ((eventType & kEventEndOfGrab) == 0) {
        return 0;
    }
    NoTearingBuffers* self = NoTearingBuffers::EnterLive(buffers);
    if (self == nullptr) {
        return 0;
    }
    self->OnEndOfGrab();
    // Balances the entry made inside EnterLive; without it, other threads would block on this
    // object for good.
    LeaveCriticalSection(&self->lock_);
    return 0;
}

bool IsNoTearingZoomValid(long display) {
    double zoomX = 1.0;
    double zoomY = 1.0;
    ReadDisplayPanZoom(display, &zoomX, &zoomY);
    // Limits that the read leaves at 0 count as unknown, and the zoom is then reported as not
    // valid.
    double maxZoom = 0.0;
    double minZoom = 0.0;
    ReadBoardZoomLimits(display, &maxZoom, &minZoom);
    if (maxZoom == 0.0 || minZoom == 0.0 || zoomX < minZoom || zoomY < minZoom) {
        return false;
    }
    return zoomX <= maxZoom;
}

bool IsNoTearingGeometryValid(const NoTearingLiveWindow& window, const GeometryRecord& geometry) {
    // A flag already set settles the answer, and neither the window record nor the geometry is
    // looked at.
    if (window.geometryValid != 0) {
        return true;
    }
    if (window.windowRecord == nullptr) {
        return false;
    }
    const long width = window.windowRecord->cx;
    const long height = window.windowRecord->cy;
    // The cast drops the fraction: a source of 333 at zoom 1.5 gives 499, so a window 499 wide
    // fits and one of 500 does not.
    const long zoomedX = static_cast<long>(geometry.axisX.sourceSize * geometry.axisX.zoom);
    const long zoomedY = static_cast<long>(geometry.axisY.sourceSize * geometry.axisY.zoom);
    // The window must match the live size exactly and also be covered by the zoomed source in both
    // directions.
    return width == window.liveWidth && height == window.liveHeight && width <= zoomedX &&
           height <= zoomedY;
}

// The leading :: in the call is needed, because inside the class this member hides the free
// function of the same name.
bool VgaSystem::IsNoTearingGeometryValid() const {
    // The live-grab context's window words keep their construction values: no live grab runs.
    return ::IsNoTearingGeometryValid(NoTearingLiveWindow(), geometry_);
}
