// What the whole process shares about the graphics adapters, and the allocation and release
// of systems.
#pragma once

#include <windows.h>

#include "command/DriverBase.h"

class BoardOutputs;
class DDrawDevice;
class DualScreen;
class VideoMemoryMap;

class VgaSystemDriver : public DriverBase {
public:
    static constexpr int kMaxSystems = 16;
    // One DirectDraw device and one held DC per adapter of the adapter list.
    static constexpr int kMaxAdapters = 16;

    // Builds the adapter list, one DirectDraw device per adapter and the dual-screen board
    // table; a non-zero status tells the decoder to delete the driver again.
    explicit VgaSystemDriver(long* status);
    ~VgaSystemDriver() override;

    ErrorRecord* CreateErrorRecord() override;

    // Both record their failure in the caller's record; the routing answers 1 whatever.
    long AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) override;
    long FreeSystem(long sys, ErrorRecord& rec) override;

    // The DirectDraw device of an adapter; null for an adapter without one and for an index
    // outside 0 to 15, which names no adapter.
    DDrawDevice* GetDDrawDevice(long adapterIndex) const;
    // Whether any adapter has a DirectDraw device.
    bool HasAnyDDrawDevice() const;
    // The maker's dual-head boards, or null when qor.ini switched them off.
    DualScreen* GetDualScreen() const { return dualScreen_; }
    // The board-output functions over that table; null only when out of memory.
    BoardOutputs* GetBoardOutputs() const { return boardOutputs_; }
    // Puts `outputs` (owned from now on, may be null) in place of the real functions, for
    // tests that record what the displays ask of the boards. Only while no command runs.
    void ReplaceBoardOutputs(BoardOutputs* outputs);
    // The boards' video memory that buffers may take without DirectDraw; null only when it
    // could not be allocated.
    VideoMemoryMap* GetVideoMemoryMap() const { return videoMemoryMap_; }
    // Puts `map` (owned from now on, may be null) in place of the map made at construction,
    // for boards the board table cannot describe itself.
    void ReplaceVideoMemoryMap(VideoMemoryMap* map);

    // Display control 3107: -9999 takes the DC of every primary surface for the calling thread
    // (so that GDI leaves the primaries alone), -9997 gives them back. Refusals are recorded.
    void HoldPrimarySurfaceDcs(long value, ErrorRecord& rec);
    // The DC held for an adapter, 0 when none (or no such adapter); the holding thread.
    HDC HeldPrimarySurfaceDc(long adapterIndex) const;
    DWORD PrimarySurfaceDcHolder() const { return dcHolder_; }

protected:
    // One device per adapter record; false when the devices could not all be made.
    bool CreateAdapterDevices();

    // Guards the table of held primary-surface DCs.
    CRITICAL_SECTION driverLock_;

private:
    DualScreen* dualScreen_ = nullptr;
    BoardOutputs* boardOutputs_ = nullptr;
    VideoMemoryMap* videoMemoryMap_ = nullptr;
    DDrawDevice* devices_[kMaxAdapters] = {};
    HDC primaryDcs_[kMaxAdapters] = {};
    DWORD dcHolder_ = 0;
};
