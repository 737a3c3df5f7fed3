// What the direct drawing path keeps per graphics board of the process's adapter list: one grab
// surface set and one slot display per board, buffers over each board's frame buffer, a shadow
// buffer on the VGA system's own board, and the shared display of the surface displays. Its
// lock is the system's display allocate and free lock.
#pragma once

#include <windows.h>

class BufferHolder;
class DisplayState;
class GrabSurfaceSet;

class SurfaceTable {
public:
    static constexpr int kSlots = 16;
    static constexpr long kDefaultFormat = 0x10000000;

    SurfaceTable();
    ~SurfaceTable();
    SurfaceTable(const SurfaceTable&) = delete;
    SurfaceTable& operator=(const SurfaceTable&) = delete;

    CRITICAL_SECTION& Lock() { return lock_; }
    long LibrarySystem() const { return librarySystem_; }
    bool UseRgb32Overlay() const { return useRgb32Overlay_ != 0; }
    long FixedGrabFormat() const { return fixedFormat_; }
    bool NoTearing() const { return noTearing_ != 0; }

    // Once, at the first extended display; false when it had to give up.
    bool InitBoardInfo(long librarySystem);

    long FindSlot(long libraryDisplay) const;
    bool CreateSurfaceSet(DisplayState* state, long errorContext);
    void DeleteSurfaceSet(long libraryDisplay);
    void DeleteAllSurfaceSets();
    GrabSurfaceSet* SlotSet(long libraryDisplay) const;
    long GetSlotBoard(long libraryDisplay) const;
    long GetSlotTarget(long libraryDisplay) const;
    long GetSlotFormat(long libraryDisplay) const;
    long GetSlotGrabBuffer(long libraryDisplay) const;
    long GetSlotMappedBuffer(long libraryDisplay) const;
    long GetSlotGrabBufferAt(int index, long libraryDisplay) const;
    long GetSlotMappedBufferAt(int index, long libraryDisplay) const;
    bool HasSlot(long libraryDisplay) const { return FindSlot(libraryDisplay) >= 0; }
    bool AllocSlotDisplay(long libraryDisplay);
    long GetSlotDisplay(long libraryDisplay) const;
    void FreeSlotDisplay(long libraryDisplay);
    bool SelectOnSlotDisplay(long libraryDisplay, long buffer);
    // The slot display emptied and freed, and the display's surface set deleted.
    void ReleaseSlot(long libraryDisplay);
    // ReleaseSlot, then the surface set made anew for the state's display (on the board under
    // its window), the slot display allocated and the new grab buffer selected on it.
    void RebuildSlot(DisplayState* state);

    void SetSharedDisplay(long display) { sharedDisplay_ = display; }
    long SharedDisplay() const { return sharedDisplay_; }
    bool SelectOnSharedDisplay(long buffer);
    long GetSharedDisplayBands() const;

    void CreateScreenBuffers();
    void CreateShadowBuffers();
    void DeleteBoardBuffers();
    void DeleteShadowBuffers();
    long GetShadowBuffer() const;
    bool HasScreenBuffer(long board) const;
    bool HasShadowBuffer(long board) const;
    long FindSystemBoard() const;
    // A child buffer over a desktop rectangle of board memory, 16-bit elements for depth 16;
    // the caller owns it. False for an empty rectangle or where no buffer lies.
    bool GetScreenRegionBuffer(long x, long y, long width, long height, long depth, long* id);
    bool GetShadowRegionBuffer(long x, long y, long width, long height, long depth, long* id);

private:
    static bool CreateRegionChildBuffer(long x, long y, long width, long height, long depth,
                                        long* id, BufferHolder* const* holders8,
                                        BufferHolder* const* holders16);
    void DeleteScreenBuffers();
    static long AdapterCount();

    unsigned char useRgb32Overlay_ = 0;
    unsigned char screenBuffersMade_ = 0;
    unsigned char shadowBuffersMade_ = 0;
    GrabSurfaceSet* sets_[kSlots] = {};
    long fixedFormat_ = kDefaultFormat;
    long noTearing_ = 0;
    BufferHolder* screen_[kSlots] = {};
    BufferHolder* screenWords_[kSlots] = {};
    BufferHolder* shadow_[kSlots] = {};
    BufferHolder* shadowWords_[kSlots] = {};
    long librarySystem_ = 0;
    long slotDisplays_[kSlots] = {};
    // Held and freed by the system, not here.
    long sharedDisplay_ = 0;
    long initialised_ = 0;
    CRITICAL_SECTION lock_;
};

// Removes the buffer a core display shows; true when the display id is not 0.
bool DeselectLibraryDisplay(long display);
