// The driver singleton: routes every system, buffer and display operation to the base or the
// extended implementation of the system it names.
#pragma once

#include <windows.h>

#include "vga/driver/VgaSystemDriver.h"

class VgaSystem;

// A routed operation looks up its system by id, holds it through a SystemCall until the call
// returns, and answers kNotSupported when the id names none. With extended mode on it calls the
// VgaSystem method; with it off, the qualified VgaSystemBase one, which bypasses the override.
class VgaDriver : public VgaSystemDriver {
public:
    // System item that reads and switches a system's extended mode.
    static constexpr long kItemExtendedMode = 2017;

    // Hands `status` to the base class, then fills the version record; GetVersionExA needs the
    // record's size field set beforehand.
    explicit VgaDriver(long* status);
    // Deletes the shared OsVersion object, so a pointer got earlier from GetOsVersion must not be
    // used afterwards.
    ~VgaDriver() override;

    const OSVERSIONINFOA& VersionInfo() const { return versionInfo_; }
    // The system of that id, or null for an id outside 1 to 16 or an empty entry. It holds no
    // reference: routed calls hold theirs through SystemCall, since another thread may free
    // the system meanwhile.
    VgaSystem* FindSystem(long sys) const;

    // Answers 1 whatever the base class returns.
    long AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) override;
    // Holds the system throughout, so it can still be used once the base class has taken it out of
    // the table. At a use count of 1 or less, its extended displays go before the base free. The
    // table is then read under CommandLock, and only if the id no longer names the held system are
    // all its displays released.
    long FreeSystem(long sys, ErrorRecord& rec) override;
    // Item 2017 is answered here in either mode, as a 32-bit VALUE_ENABLE or VALUE_DISABLE; with a
    // null `result` nothing is written and the answer is still 1.
    long InquireSystem(long sys, long item, void* result, ErrorRecord& rec) override;
    // For item 2017, a value other than VALUE_ENABLE or VALUE_DISABLE leaves the mode as it was
    // and still gives 1.
    long ControlSystem(long sys, long item, long value, ErrorRecord& rec) override;

    long AllocChildBufferBand(long sys, long parent, long band, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) override;
    long AllocChildBuffer(long sys, long parent, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) override;
    long CreateBuffer(long sys, long sizeX, long sizeY, long format, long attribute, long* newId, void* data, ErrorRecord& rec) override;
    long AllocBuffer(long sys, long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec) override;
    long FreeBuffer(long sys, long buffer, ErrorRecord& rec) override;
    long TransferBufferRectB(long sys, long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) override;
    long TransferBufferRectA(long sys, long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) override;
    long TransferBufferRectExB(long sys, long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) override;
    long TransferBufferRectExA(long sys, long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) override;
    long InquireBuffer(long sys, long buffer, long item, void* result, ErrorRecord& rec) override;
    long ControlBuffer(long sys, long buffer, long item, double value, ErrorRecord& rec) override;

    long AllocDisplay(long sys, void* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec) override;
    long FreeDisplay(long sys, long display, ErrorRecord& rec) override;
    long ZoomDisplay(long sys, long display, long zoomX, long zoomY, ErrorRecord& rec) override;
    long PanDisplay(long sys, long display, long panX, long panY, ErrorRecord& rec) override;
    long SelectDisplay(long sys, long display, long buffer, long option, ErrorRecord& rec) override;
    long SetDisplayLut(long sys, long display, long i1, long i2, long i3, void* lut, ErrorRecord& rec) override;
    long SetDisplayKey(long sys, long display, long keyMode, long keyCondition, long keyMask, long keyColor, ErrorRecord& rec) override;
    long InquireDisplay(long sys, long display, long item, void* result, ErrorRecord& rec) override;
    long UpdateDisplayArea(long sys, long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec) override;
    long ControlDisplay(long sys, long display, long item, long value, ErrorRecord& rec) override;
    // Unlike ControlDisplay, this reaches the VgaSystem method even with extended mode off, so
    // that method has to cope with both modes.
    long ControlDisplayDouble(long sys, long display, long item, double value, ErrorRecord& rec) override;
    long HookDisplayFunction(long sys, long display, long hookType, void* function, void* userData, void* callerAddress, ErrorRecord& rec) override;
    long SelectDisplayWindow(long sys, long display, long buffer, long window, ErrorRecord& rec) override;
    long ExecuteRemoteFunction(long sys, CommandContext& context, ErrorRecord& rec) override;

private:
    // Filled once, in the constructor, and separate from the OsVersion object's own record.
    OSVERSIONINFOA versionInfo_;
};
