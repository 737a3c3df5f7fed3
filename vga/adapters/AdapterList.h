// The process-wide inventory of the display adapters that share the Windows desktop: for each
// its DirectDraw identity, chip ids, video memory, display mode, frame buffer and desktop
// rectangle. Built once on first use by the variant of the running Windows family
// (AdapterList9x.cpp, AdapterListNt5.cpp, AdapterListNt4.cpp) and kept until the VGA driver
// is destroyed.
#pragma once

#include <windows.h>

#include <cstdint>

class AdapterList;

// One adapter. Plain data owned by its list; every field 0 or null until a source fills it.
struct AdapterRecord {
    AdapterRecord();
    ~AdapterRecord();
    AdapterRecord(const AdapterRecord&) = delete;
    AdapterRecord& operator=(const AdapterRecord&) = delete;

    // Pixel-format word of the desktop depth (PixelFormatCode with the packed bit 0x20000 for
    // colour formats), 0 for a depth the driver cannot show.
    uint32_t GetFormat() const;
    // 1 at 8 bits per pixel, 3 at the colour depths, 0 otherwise.
    int32_t GetBandCount() const;
    // The graphics device of the Ombrix vision system, whose desktop formats differ.
    bool IsOmbrixGraphics() const;

    uint32_t FrameBufferAddress = 0;  // physical; 0 = not known
    uint32_t VideoMemorySize = 0;     // bytes of local video memory, the primary included
    uint32_t VendorId = 0;            // PCI ids of the chip; 0 = not known
    uint32_t DeviceId = 0;
    HMONITOR Monitor = nullptr;
    GUID* Guid = nullptr;  // heap copy of the DirectDraw GUID; null for the primary driver
    char* DriverName = nullptr;         // the display device name, e.g. "\\.\DISPLAY1"
    char* DriverDescription = nullptr;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t RefreshRate = 0;
    int32_t BitsPerPixel = 0;
    // In the unit of its source: bytes from DirectDraw and the core, pixels from the private
    // escape and the desktop fall-back.
    int32_t Pitch = 0;
    uint8_t EnumeratedByDirectDraw = 0;
    RECT DesktopRect = {0, 0, 0, 0};
    // qor.ini "Vga" switches, read when the record is made.
    uint8_t EmulateOmbrix = 0;
    uint8_t EmulateTiramo2MC = 0;
    // Set by buffer allocation while an overlay surface exists on this adapter.
    uint8_t OverlayInUse = 0;
};

// One core buffer over each adapter's whole frame buffer, kept only to switch write
// combining on for it.
class FrameBufferMapping {
public:
    explicit FrameBufferMapping(AdapterList* owner);
    // Switches write combining off and frees the buffers.
    virtual ~FrameBufferMapping();
    FrameBufferMapping(const FrameBufferMapping&) = delete;
    FrameBufferMapping& operator=(const FrameBufferMapping&) = delete;

    // True when at least one frame buffer got write combining. Fails silently: core errors
    // raised on the way are cleared unless the caller already had one pending.
    bool EnableWriteCombining();
    // Off again on every buffer; the buffers stay allocated.
    void DisableWriteCombining();

    bool Active() const { return active_ != 0; }
    // The core buffer over adapter `index`'s frame buffer, 0 when none (or no such index).
    uint32_t BufferId(long index) const;

private:
    uint32_t bufferIds_[16] = {};
    AdapterList* owner_;
    uint8_t active_ = 0;
};

class AdapterList {
public:
    // Heads, boards and core systems are counted per adapter in tables of this size.
    static constexpr int kMaxRecords = 16;

    virtual ~AdapterList();
    AdapterList(const AdapterList&) = delete;
    AdapterList& operator=(const AdapterList&) = delete;

    // Fills the records; the answer says whether the family's preferred source served.
    virtual bool Enumerate() = 0;
    // Reads the display modes again after a display change; nothing in the driver calls it.
    virtual bool Refresh() = 0;
    virtual bool QueryFalse(long value);

    // ---- What the rest of the driver reads
    int RecordCount() const { return recordCount_; }
    bool SeveralAdapters() const { return severalAdapters_ != 0; }
    // An adapter drives a second head that shows the same desktop (adds no desktop area).
    bool SecondHeadAddsNoDesktop() const { return secondHeadAddsNoDesktop_ != 0; }
    // The record of adapter `index`; null outside 0 to RecordCount - 1 or for a slot whose
    // record could not be allocated.
    AdapterRecord* GetRecord(long index) const;
    FrameBufferMapping* FrameBuffers() const { return frameBuffers_; }
    int EnumerationCalls() const { return enumerationCalls_; }

    // Per-adapter core VGA systems (0 = none, also for an index outside 0 to 15).
    uint32_t AdapterSystem(long index) const;
    // Desktop depths among the adapters while the per-adapter systems exist: 8, 15, 16, 24 or
    // 32; any other depth answers false.
    bool DepthPresent(int bitsPerPixel) const;
    bool SingleDepth() const { return singleDepth_ != 0; }
    // Extended displays that hold the per-adapter systems.
    long DisplayUseCount() const { return displayUseCount_; }
    // Under the list's lock: allocates the per-adapter systems for the first user, counts the
    // user and answers the new count. ReleaseDisplayUse frees them with the last user.
    long AddDisplayUse();
    long ReleaseDisplayUse();
    // Guards the display use count and the per-adapter systems.
    CRITICAL_SECTION* Lock() { return &lock_; }

    // ---- Queries and updates of other Parts; an index outside the records changes nothing
    // and answers "none".
    void SetFrameBuffer(long index, uint32_t address, int32_t pitch);
    // Frame-buffer address and pitch of every record from its core VGA system.
    bool ReadAdapterAddresses();
    // One core VGA system per adapter and the depth flags; always answers false.
    bool AllocAdapterSystems();
    void FreeAdapterSystems();
    uint32_t GetSystemCaps(long index) const;
    // Index of the first adapter whose desktop rectangle holds the whole rectangle; 0 at once
    // with a single adapter, -1 when none does.
    long FindAdapterForRect(long x, long y, long width, long height) const;
    // FindAdapterForRect of a core display's window rectangle.
    long FindAdapterForWindow(long display) const;
    // Desktop to adapter coordinates; false and nothing changed with a single adapter.
    bool ToAdapterCoordinates(long index, int32_t* x, int32_t* y) const;
    // The record holding exactly this GUID pointer (identity, not value); null finds the
    // primary driver's record.
    AdapterRecord* FindByGuid(const GUID* guid) const;

    // Kept for completeness; no caller in the driver.
    bool HasDevice(uint32_t deviceId) const;
    long FindAdapterContaining(long x, long y, long width, long height) const;
    bool EnumerateSingle();
    bool FillSingleRecord();

protected:
    AdapterList();

    // The DirectDraw enumeration of every family: true when it filled a record.
    bool EnumerateDirectDraw();
    // Display modes again through DirectDraw, for Refresh.
    bool RefreshModes();
    // One record from the screen's device caps.
    bool FillFromDesktop(AdapterRecord* record);
    // Sets SecondHeadAddsNoDesktop from the display driver's head-state answer.
    void ProbeDualHeadEscape();
    // A fresh record at `index` (the old one deleted first), null without memory or for an
    // index outside the table.
    AdapterRecord* NewRecord(long index);
    // Deletes every record and clears the counts and flags an enumeration sets.
    void ClearRecords();

    static BOOL WINAPI OnDirectDrawDevice(GUID* guid, LPSTR description, LPSTR name,
                                          LPVOID list, HMONITOR monitor);
    static BOOL WINAPI OnDirectDrawDeviceOld(GUID* guid, LPSTR description, LPSTR name,
                                             LPVOID list);
    BOOL AddDirectDrawDevice(GUID* guid, LPSTR description, LPSTR name, HMONITOR monitor);

    // Loop bound over the records: the count, never above the table.
    int BoundedCount() const;

    typedef HRESULT(WINAPI* DirectDrawCreateFn)(GUID*, void** directDraw, void* outer);
    typedef HRESULT(WINAPI* DirectDrawEnumerateAFn)(void* callback, void* context);
    typedef HRESULT(WINAPI* DirectDrawEnumerateExAFn)(void* callback, void* context,
                                                      DWORD flags);

    int32_t enumerationCalls_ = 0;
    FrameBufferMapping* frameBuffers_ = nullptr;
    AdapterRecord* records_[kMaxRecords] = {};
    int32_t recordCount_ = 0;
    uint8_t severalAdapters_ = 0;
    uint8_t secondHeadAddsNoDesktop_ = 0;
    uint32_t adapterSystems_[kMaxRecords] = {};
    // 8, 15, 16, 24 and 32 bits per pixel, in this order.
    uint8_t depthPresent_[5] = {};
    uint8_t singleDepth_ = 0;
    long displayUseCount_ = 0;
    HMODULE ddrawModule_ = nullptr;
    DirectDrawEnumerateAFn directDrawEnumerateA_ = nullptr;
    DirectDrawCreateFn directDrawCreate_ = nullptr;
    CRITICAL_SECTION lock_;
};

// Windows 95 and 98.
class AdapterList9x final : public AdapterList {
public:
    bool Enumerate() override;
    bool Refresh() override;
};

// Windows 2000 and XP.
class AdapterListNt5 final : public AdapterList {
public:
    bool Enumerate() override;
    bool Refresh() override;
};

// Windows NT 4 and earlier: the maker's display driver describes its heads through private
// escapes; DirectDraw only when it does not.
class AdapterListNt4 final : public AdapterList {
public:
    bool Enumerate() override;
    bool Refresh() override;
    bool EnumerateByEscape();
    bool UsedDirectDraw() const { return usedDirectDraw_ != 0; }

private:
    uint8_t usedDirectDraw_ = 0;
};

// The list, made and enumerated on first use; null on a Windows platform without a variant
// (Win32s, NT 6 and later) or without memory, which callers take as "no adapters known".
AdapterList* GetAdapterList();
// Deletes the list; the next GetAdapterList enumerates again.
void DestroyAdapterList();
// Deletes the creation lock; registered for process exit.
void DeleteAdapterListLock();
