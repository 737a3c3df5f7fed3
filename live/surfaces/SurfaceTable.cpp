/*
 * Keeps the grab surface set, the overlay display and the screen and shadow holders of each board
 * in arrays indexed by board number. Callers name a slot by their library display, and FindSlot
 * looks for the set that recorded it, so a slot's display can be reached by that name only while
 * its set exists. ReleaseSlot therefore deselects and frees the display before it deletes the set,
 * and RebuildSlot does all of this before making both anew. Screen and shadow buffers are made at
 * the first request for a region, which is then answered with a child buffer.
 */
#include "live/surfaces/SurfaceTable.h"

#include <cstdint>
#include <new>

#include "command/CoreApi.h"
#include "live/state/DisplayState.h"
#include "live/surfaces/BoardBuffers.h"
#include "live/surfaces/GrabSurfaceSet.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSettings.h"

namespace {

constexpr long kSlotDisplayNumber = 65;
constexpr long kExclusive = 0x2000000;


// Clearing each entry lets the arrays be filled again, and makes a second call harmless.
void DeleteHolders(BufferHolder** holders) {
    for (int i = 0; i < SurfaceTable::kSlots; ++i) {
        delete holders[i];
        holders[i] = nullptr;
    }
}

bool IsWin9x() {
    // The zeroed structure decides the failure case: if the version call fails, the platform id
    // stays 0 and the answer is false.
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

}  // namespace

bool DeselectLibraryDisplay(long display) {
    if (display == 0) {
        return false;
    }
    // The display itself is asked what to deselect, so the caller need not remember what it
    // selected.
    CoreDispDeselect(display, CoreDisplayValue(display, 3006));
    return true;
}

SurfaceTable::SurfaceTable() {
    const long setting = ReadVgaSetting("UseRGB32DDrawOverlaySurface");
    // A setting of -1 counts as off, just like 0; any other value turns the RGB32 overlay on,
    // which GrabSurfaceSet::ChooseFormat then considers.
    useRgb32Overlay_ = setting != -1 && setting != 0 ? 1 : 0;
    InitializeCriticalSection(&lock_);
}

SurfaceTable::~SurfaceTable() {
    for (int i = 0; i < kSlots; ++i) {
        delete sets_[i];
        sets_[i] = nullptr;
        if (slotDisplays_[i] != 0) {
            CoreDispFree(slotDisplays_[i]);
            slotDisplays_[i] = 0;
        }
    }
    DeleteBoardBuffers();
    DeleteCriticalSection(&lock_);
}

long SurfaceTable::AdapterCount() {
    AdapterList* list = GetAdapterList();
    const long count = list != nullptr ? list->RecordCount() : 0;
    // Capped at the size of the slot arrays, so a loop up to this count cannot run past them.
    // Without an adapter list it is 0, which also keeps such loops from touching the list.
    return count < kSlots ? count : kSlots;
}

bool SurfaceTable::InitBoardInfo(long librarySystem) {
    AdapterList* list = GetAdapterList();
    AdapterRecord* first = list != nullptr ? list->GetRecord(0) : nullptr;
    // An address of 0 means not known yet. This test comes before the initialised_ check, so later
    // calls try to read it again too.
    if (first != nullptr && first->FrameBufferAddress == 0) {
        list->ReadAdapterAddresses();
    }
    if (initialised_ != 0) {
        return true;
    }
    initialised_ = 1;
    // The ini file is a fallback for Windows 9x when the adapter list found no address. Only
    // nonzero values are copied, so a missing entry does not erase what the record already holds.
    if (first != nullptr && IsWin9x() && first->FrameBufferAddress == 0) {
        uint32_t vendor = 0, device = 0, address = 0, pitch = 0, format = 0;
        ReadVgaIdsFromIniFile(librarySystem, &vendor, &device, &address);
        ReadVgaPitchFormatFromIniFile(librarySystem, &pitch, &format);
        if (vendor != 0) first->VendorId = vendor;
        if (device != 0) first->DeviceId = device;
        if (address != 0) first->FrameBufferAddress = address;
        if (pitch != 0) first->Pitch = static_cast<int32_t>(pitch);
        // Without a device id from the ini file the display driver is asked, and its address
        // replaces even one that the ini file gave.
        if (device == 0) {
            uint32_t asked = 0;
            QueryVgaInfoByEscape9x(librarySystem, &vendor, &device, &asked);
            if (asked == 0) {
                return false;
            }
            first->FrameBufferAddress = asked;
        }
        // An address is of no use without the distance between rows, so it is put back to 0, the
        // mark for not known.
        if (first->Pitch == 0) {
            first->FrameBufferAddress = 0;
        }
    }
    librarySystem_ = librarySystem;
    return true;
}

// The index found is also the board number, because CreateSurfaceSet stores each set under its
// board. If several sets name the same display, the lowest board wins.
long SurfaceTable::FindSlot(long libraryDisplay) const {
    for (int i = 0; i < kSlots; ++i) {
        if (sets_[i] != nullptr && sets_[i]->LibraryDisplay() == libraryDisplay) {
            return i;
        }
    }
    return -1;
}

GrabSurfaceSet* SurfaceTable::SlotSet(long libraryDisplay) const {
    const long slot = FindSlot(libraryDisplay);
    return slot >= 0 ? sets_[slot] : nullptr;
}

// Clears only the slot of the board that now shows the window. A display that has moved from
// another board still has its set there, so ReleaseSlot must come first, as in RebuildSlot.
bool SurfaceTable::CreateSurfaceSet(DisplayState* state, long errorContext) {
    AdapterList* list = GetAdapterList();
    if (state == nullptr || state->keying_ == 0 || list == nullptr) {
        return false;
    }
    const long board = list->FindAdapterForWindow(state->libraryDisplay_);
    if (board < 0 || board >= kSlots) {
        return false;
    }
    // The old set goes before the new one is made, whichever display it belonged to, so that its
    // video memory is free for the new allocation. If a later step fails, the slot stays empty.
    delete sets_[board];
    sets_[board] = nullptr;
    auto* set = new (std::nothrow) GrabSurfaceSet(board, state, errorContext, this);
    if (set == nullptr) {
        return false;
    }
    // Only an initialised set enters the table, so a set found there has a grab buffer;
    // AllocSlotDisplay relies on this.
    if (!set->Initialised()) {
        delete set;
        return false;
    }
    sets_[board] = set;
    return true;
}

void SurfaceTable::DeleteSurfaceSet(long libraryDisplay) {
    const long slot = FindSlot(libraryDisplay);
    if (slot >= 0) {
        delete sets_[slot];
        sets_[slot] = nullptr;
    }
}

void SurfaceTable::DeleteAllSurfaceSets() {
    const long count = AdapterCount();
    for (long i = 0; i < count; ++i) {
        delete sets_[i];
        sets_[i] = nullptr;
    }
}

// Board 0 is a valid answer, so a missing set gives -1 here, where the other slot getters give 0.
long SurfaceTable::GetSlotBoard(long libraryDisplay) const {
    const GrabSurfaceSet* set = SlotSet(libraryDisplay);
    return set != nullptr ? set->Board() : -1;
}

long SurfaceTable::GetSlotTarget(long libraryDisplay) const {
    const GrabSurfaceSet* set = SlotSet(libraryDisplay);
    return set != nullptr ? set->Target() : 0;
}

long SurfaceTable::GetSlotFormat(long libraryDisplay) const {
    const GrabSurfaceSet* set = SlotSet(libraryDisplay);
    // This is the user buffer's attribute as it was when the set was made, not the format chosen
    // for the grab buffer. It does not follow later changes in the display's state.
    return set != nullptr ? set->RecordedAttribute() : 0;
}

long SurfaceTable::GetSlotGrabBuffer(long libraryDisplay) const {
    return GetSlotGrabBufferAt(0, libraryDisplay);
}

long SurfaceTable::GetSlotMappedBuffer(long libraryDisplay) const {
    return GetSlotMappedBufferAt(0, libraryDisplay);
}

// An index above 2 also gives 0, since GrabBufferAt has no buffer for it.
long SurfaceTable::GetSlotGrabBufferAt(int index, long libraryDisplay) const {
    const GrabSurfaceSet* set = SlotSet(libraryDisplay);
    return set != nullptr && index >= 0 ? set->GrabBufferAt(index) : 0;
}

long SurfaceTable::GetSlotMappedBufferAt(int index, long libraryDisplay) const {
    const GrabSurfaceSet* set = SlotSet(libraryDisplay);
    return set != nullptr && index >= 0 ? set->MappedView(index) : 0;
}

bool SurfaceTable::AllocSlotDisplay(long libraryDisplay) {
    const long slot = FindSlot(libraryDisplay);
    if (slot < 0) {
        return false;
    }
    // An existing display is kept as it is, so repeated calls allocate nothing. They do not copy
    // the keying again either; new keying values need the display to be freed first.
    if (slotDisplays_[slot] != 0) {
        return true;
    }
    // The display has to be on the system that owns the grab buffer, which need not be the library
    // system, so the owner is asked of the buffer itself.
    const long owner = CoreBufInquire(sets_[slot]->GrabBufferAt(0), 1001, nullptr);
    long made = 0;
    CoreDispAlloc(owner, kSlotDisplayNumber, "Q_DEFAULT", kExclusive, &made);
    if (made == 0) {
        return false;
    }
    slotDisplays_[slot] = made;
    // The new display takes over the keying of the library display in the order mode, condition,
    // mask, colour.
    CoreDispOverlayKey(made, CoreDisplayValue(libraryDisplay, 3007), CoreDisplayValue(libraryDisplay, 3008),
                       CoreDisplayValue(libraryDisplay, 3009), CoreDisplayValue(libraryDisplay, 3010));
    return true;
}

long SurfaceTable::GetSlotDisplay(long libraryDisplay) const {
    const long slot = FindSlot(libraryDisplay);
    return slot >= 0 ? slotDisplays_[slot] : 0;
}

// Has to run before DeleteSurfaceSet: once the set is gone, FindSlot returns -1 and nothing is
// freed.
void SurfaceTable::FreeSlotDisplay(long libraryDisplay) {
    const long slot = FindSlot(libraryDisplay);
    if (slot >= 0 && slotDisplays_[slot] != 0) {
        CoreDispFree(slotDisplays_[slot]);
        slotDisplays_[slot] = 0;
    }
}

bool SurfaceTable::SelectOnSlotDisplay(long libraryDisplay, long buffer) {
    const long display = GetSlotDisplay(libraryDisplay);
    if (display == 0) {
        return false;
    }
    // All four values are read before keying is switched off, because afterwards the display would
    // report the switched-off state and the old keying could not be put back.
    const long mode = CoreDisplayValue(display, 3007);
    const long condition = CoreDisplayValue(display, 3008);
    const long colour = CoreDisplayValue(display, 3010);
    const long mask = CoreDisplayValue(display, 3009);
    // Keying off while the buffer goes in, so that the select does not key it.
    CoreDispOverlayKey(display, 2, 0, 0, 0);
    CoreDispSelect(display, buffer);
    CoreDispOverlayKey(display, mode, condition, mask, colour);
    return true;
}

void SurfaceTable::ReleaseSlot(long libraryDisplay) {
    DeselectLibraryDisplay(GetSlotDisplay(libraryDisplay));
    FreeSlotDisplay(libraryDisplay);
    DeleteSurfaceSet(libraryDisplay);
}

// The results need no check here: if no set can be made, FindSlot fails in the calls after it and
// they do nothing. The display is then left without a slot.
void SurfaceTable::RebuildSlot(DisplayState* state) {
    const long libraryDisplay = state->libraryDisplay_;
    ReleaseSlot(libraryDisplay);
    CreateSurfaceSet(state, 0);
    AllocSlotDisplay(libraryDisplay);
    SelectOnSlotDisplay(libraryDisplay, GetSlotGrabBuffer(libraryDisplay));
}

bool SurfaceTable::SelectOnSharedDisplay(long buffer) {
    if (sharedDisplay_ == 0) {
        return false;
    }
    CoreDispSelect(sharedDisplay_, buffer);
    return true;
}

long SurfaceTable::GetSharedDisplayBands() const { return CoreDisplayValue(sharedDisplay_, 1005); }

void SurfaceTable::CreateScreenBuffers() {
    if (screenBuffersMade_ != 0) {
        return;
    }
    // Set before the loop, so a board whose buffer could not be made is not tried again at each
    // request, only after DeleteBoardBuffers.
    screenBuffersMade_ = 1;
    const long count = AdapterCount();
    for (long board = 0; board < count; ++board) {
        screen_[board] = new (std::nothrow) ScreenMemoryBuffer(this, board);
        screenWords_[board] = new (std::nothrow) ScreenMemoryWordView(this, board);
    }
}

void SurfaceTable::CreateShadowBuffers() {
    if (shadowBuffersMade_ != 0) {
        return;
    }
    // Unlike the screen buffers, a call that finds no system board leaves the flag clear, so a
    // later request tries again.
    const long board = FindSystemBoard();
    if (board < 0) {
        return;
    }
    shadowBuffersMade_ = 1;
    shadow_[board] = new (std::nothrow) ShadowBuffer(this, board);
    // The shadow comes first because the word view lies over its memory. If the shadow failed, 0
    // is passed and the view stays empty.
    const long made = shadow_[board] != nullptr ? shadow_[board]->Buffer() : 0;
    shadowWords_[board] = new (std::nothrow) ShadowWordView(this, board, made);
}

void SurfaceTable::DeleteScreenBuffers() {
    DeleteHolders(screen_);
    DeleteHolders(screenWords_);
}

void SurfaceTable::DeleteShadowBuffers() {
    DeleteHolders(shadow_);
    DeleteHolders(shadowWords_);
}

// Clearing the flags is what allows the buffers to be made again; the two delete methods alone
// leave them set.
void SurfaceTable::DeleteBoardBuffers() {
    DeleteScreenBuffers();
    DeleteShadowBuffers();
    screenBuffersMade_ = 0;
    shadowBuffersMade_ = 0;
}

long SurfaceTable::GetShadowBuffer() const {
    const long board = FindSystemBoard();
    return board >= 0 && shadow_[board] != nullptr ? shadow_[board]->Buffer() : 0;
}

bool SurfaceTable::HasScreenBuffer(long board) const {
    // A holder exists even when the core made no buffer for it, so both the pointer and its buffer
    // are tested.
    return board >= 0 && board < kSlots && screen_[board] != nullptr &&
           screen_[board]->Buffer() != 0;
}

bool SurfaceTable::HasShadowBuffer(long board) const {
    return board >= 0 && board < kSlots && shadow_[board] != nullptr &&
           shadow_[board]->Buffer() != 0;
}

// Finds the board by comparing frame buffer addresses: the one whose record has the address that
// the library system reports is its own. While librarySystem_ is 0, or when inquiry 2019 answers
// 0, there is none.
long SurfaceTable::FindSystemBoard() const {
    if (librarySystem_ == 0 || CoreSysInquire(librarySystem_, 2019, nullptr) == 0) {
        return -1;
    }
    const uint32_t own = static_cast<uint32_t>(CoreSysInquire(librarySystem_, 2030, nullptr));
    AdapterList* list = GetAdapterList();
    const long count = AdapterCount();
    for (long board = 0; board < count; ++board) {
        const AdapterRecord* record = list->GetRecord(board);
        if (record != nullptr && record->FrameBufferAddress == own) {
            return board;
        }
    }
    return -1;
}

// Takes desktop coordinates and makes a child of the holder for the board they fall on. With a
// single adapter the coordinates are used as they are, on board 0. The table keeps no record of
// the child.
bool SurfaceTable::CreateRegionChildBuffer(long x, long y, long width, long height, long depth,
                                           long* id, BufferHolder* const* holders8,
                                           BufferHolder* const* holders16) {
    *id = 0;
    AdapterList* list = GetAdapterList();
    long board = 0;
    int32_t bx = static_cast<int32_t>(x);
    int32_t by = static_cast<int32_t>(y);
    if (list != nullptr && list->SeveralAdapters()) {
        board = list->FindAdapterForRect(x, y, width, height);
        if (board < 0 || board >= kSlots) {
            return false;
        }
        // A child buffer is placed relative to its parent, which begins at the board's own corner,
        // so the desktop position is converted first.
        list->ToAdapterCoordinates(board, &bx, &by);
    }
    long child = 0;
    if (depth == 16) {
        const BufferHolder* holder = holders16[board];
        if (holder == nullptr || holder->Buffer() == 0) {
            return false;
        }
        // The word view holds two 8-bit pixels per element, so x and width are halved and the rows
        // are not: x 100 and width 200 become 50 and 100.
        CoreBufChild2d(holder->Buffer(), bx / 2, by, width / 2, height, &child);
    } else {
        const BufferHolder* holder = holders8[board];
        if (holder == nullptr || holder->Buffer() == 0) {
            return false;
        }
        CoreBufChild2d(holder->Buffer(), bx, by, width, height, &child);
    }
    *id = child;
    return child != 0;
}

bool SurfaceTable::GetScreenRegionBuffer(long x, long y, long width, long height, long depth,
                                         long* id) {
    *id = 0;
    CreateScreenBuffers();
    if (width == 0 && height == 0) {
        return false;
    }
    return CreateRegionChildBuffer(x, y, width, height, depth, id, screen_, screenWords_);
}

bool SurfaceTable::GetShadowRegionBuffer(long x, long y, long width, long height, long depth,
                                         long* id) {
    *id = 0;
    CreateShadowBuffers();
    AdapterList* list = GetAdapterList();
    const long board = list != nullptr ? list->FindAdapterForRect(x, y, width, height) : -1;
    // Only the system's own board has a shadow, so a region on another board is refused here.
    if (board < 0 || board != FindSystemBoard() || (width == 0 && height == 0)) {
        return false;
    }
    return CreateRegionChildBuffer(x, y, width, height, depth, id, shadow_, shadowWords_);
}
