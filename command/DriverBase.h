// The root of the driver interface: one virtual operation per function code, each answering
// "not supported" (-1) unless a driver class overrides it, plus the driver's system table and
// its lists of per-thread error records and caller bindings.
#pragma once

#include <cstdint>

#include "command/ErrorRecord.h"
#include "command/MruList.h"

class CommandContext;
class InstanceTables;

// Parameter kinds, as the dispatcher passes them: d identifiers and i integers as long,
// a caller addresses as void*, f doubles, o out ids and r integer references as long* into
// the packet.
class DriverBase {
public:
    static constexpr long kNotSupported = -1;
    // DeleteSystemBindings: every binding, whatever its system key.
    static constexpr long kAllSystemKeys = 0x10000000;

    explicit DriverBase(long* status);
    virtual ~DriverBase();
    DriverBase(const DriverBase&) = delete;
    DriverBase& operator=(const DriverBase&) = delete;

    // --- Driver services reached by function code ---
    virtual long AcknowledgeObject(long id, long value) { return 1; }
    virtual long ReleaseCallerResources(long key, long flags);
    virtual long Op2801(long sys, long i0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long SpareOpA() { return kNotSupported; }

    // --- Systems ---
    virtual long AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) { return kNotSupported; }
    virtual long SystemOp6(long i0, long i1, void* a2, long* o3, ErrorRecord& rec) { return kNotSupported; }
    virtual long FreeSystem(long sys, ErrorRecord& rec) { return kNotSupported; }
    virtual long InquireSystem(long sys, long item, void* result, ErrorRecord& rec) { return kNotSupported; }
    virtual long ControlSystem(long sys, long item, long value, ErrorRecord& rec) { return kNotSupported; }
    virtual long SystemOp5(long sys, long i0, long i1, long i2, long i3, long i4, long i5, long i6, void* a7, ErrorRecord& rec) { return kNotSupported; }
    virtual long SystemOp7(long sys, long i0, void* a1, void* a2, ErrorRecord& rec) { return kNotSupported; }

    // --- Buffers ---
    virtual long AllocChildBufferBand(long sys, long parent, long band, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) { return kNotSupported; }
    virtual long AllocChildBuffer(long sys, long parent, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) { return kNotSupported; }
    virtual long CreateBuffer(long sys, long sizeX, long sizeY, long format, long attribute, long* newId, void* data, ErrorRecord& rec) { return kNotSupported; }
    virtual long AllocBuffer(long sys, long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec);
    virtual long FreeBuffer(long sys, long buffer, ErrorRecord& rec) { return kNotSupported; }
    virtual long TransferBufferRectB(long sys, long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) { return kNotSupported; }
    virtual long TransferBufferRectA(long sys, long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) { return kNotSupported; }
    virtual long TransferBufferRectExB(long sys, long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) { return kNotSupported; }
    virtual long TransferBufferRectExA(long sys, long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp206(long sys, long d0, long d1, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp207(long sys, long d0, long d1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp214(long sys, long d0, long d1, long i2, long i3, ErrorRecord& rec) { return kNotSupported; }
    virtual long InquireBuffer(long sys, long buffer, long item, void* result, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp20C(long sys, long d0, double f1, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp20D(long sys, long d0, long d1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp20E(long sys, long d0, long d1, long d2, long i3, double f4, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp20F(long sys, long d0, long i1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long ControlBuffer(long sys, long buffer, long item, double value, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp211(long sys, long d0, long i1, long i2, long i3, long i4, long i5, void* a6, void* a7, long i8, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp212(long sys, long d0, long i1, long i2, long i3, long i4, long i5, void* a6, void* a7, long i8, ErrorRecord& rec) { return kNotSupported; }
    virtual long RegisterBufferWithSystem(long sys, long buffer, ErrorRecord& rec);
    virtual long UnregisterBufferFromSystem(long sys, long buffer, ErrorRecord& rec);

    virtual long Op2203(long sys, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2204(long sys, long i1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2001(long sys, long i1, long* o2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2002(long sys, long d1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2004(long sys, long d1, long i2, double f3, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2003(long sys, long d1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2005(long sys, long d1, long i2, long* r3, ErrorRecord& rec) { return kNotSupported; }

    // --- Displays ---
    virtual long AllocDisplay(long sys, void* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec) { return kNotSupported; }
    virtual long FreeDisplay(long sys, long display, ErrorRecord& rec) { return kNotSupported; }
    virtual long ZoomDisplay(long sys, long display, long zoomX, long zoomY, ErrorRecord& rec) { return kNotSupported; }
    virtual long PanDisplay(long sys, long display, long panX, long panY, ErrorRecord& rec) { return kNotSupported; }
    virtual long SelectDisplay(long sys, long display, long buffer, long option, ErrorRecord& rec) { return kNotSupported; }
    virtual long SetDisplayLut(long sys, long display, long i1, long i2, long i3, void* lut, ErrorRecord& rec) { return kNotSupported; }
    virtual long SetDisplayKey(long sys, long display, long keyMode, long keyCondition, long keyMask, long keyColor, ErrorRecord& rec) { return kNotSupported; }
    virtual long InquireDisplay(long sys, long display, long item, void* result, ErrorRecord& rec) { return kNotSupported; }
    virtual long UpdateDisplayArea(long sys, long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec) { return kNotSupported; }
    virtual long ControlDisplay(long sys, long display, long item, long value, ErrorRecord& rec) { return kNotSupported; }
    virtual long ControlDisplayDouble(long sys, long display, long item, double value, ErrorRecord& rec) { return kNotSupported; }
    virtual long HookDisplayFunction(long sys, long display, long hookType, void* function, void* userData, void* callerAddress, ErrorRecord& rec) { return kNotSupported; }
    virtual long SelectDisplayWindow(long sys, long display, long buffer, long window, ErrorRecord& rec) { return kNotSupported; }

    // --- Digitizers (no digitizer on a VGA system) ---
    virtual long AllocDigitizer(long sys, void* a0, long i1, long i2, long* o3, ErrorRecord& rec) { return kNotSupported; }
    virtual long FreeDigitizer(long sys, long d0, ErrorRecord& rec) { return kNotSupported; }
    virtual long DigitizerOp603(long sys, long d0, long d1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long DigitizerOp605(long sys, long d0, ErrorRecord& rec) { return kNotSupported; }
    virtual long DigitizerOp604(long sys, long d0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long ControlDigitizer(long sys, long d0, long i1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long DigitizerOp606(long sys, long d0, long i1, long i2, long i3, void* a4, long i5, long i6, ErrorRecord& rec) { return kNotSupported; }
    virtual long InquireDigitizer(long sys, long d0, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    virtual long ControlDigitizerDouble(long sys, long d0, long i1, double f2, ErrorRecord& rec) { return kNotSupported; }
    virtual long DigitizerOp60A(long sys, long d0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long DigitizerOp60B(long sys, long d0, long d1, long i2, long i3, long i4, ErrorRecord& rec) { return kNotSupported; }
    virtual long HookDigitizerFunction(long sys, long d0, long i1, void* a2, void* a3, void* a4, ErrorRecord& rec) { return kNotSupported; }

    // --- Groups that no class of this driver implements; only their shapes are fixed ---
#define DRIVER_OP_DDDI(name) virtual long name(long sys, long d0, long d1, long d2, long i3, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_DDFI(name) virtual long name(long sys, long d0, long d1, double f2, long i3, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_DDD(name) virtual long name(long sys, long d0, long d1, long d2, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_DDF(name) virtual long name(long sys, long d0, long d1, double f2, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_DD(name) virtual long name(long sys, long d0, long d1, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_DDI(name) virtual long name(long sys, long d0, long d1, long i2, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDDI(Op0801) DRIVER_OP_DDFI(Op0802) DRIVER_OP_DDDI(Op0803) DRIVER_OP_DDDI(Op0804)
    DRIVER_OP_DDFI(Op0805) DRIVER_OP_DDFI(Op0806) DRIVER_OP_DDDI(Op0807) DRIVER_OP_DDFI(Op0808)
    DRIVER_OP_DDD(Op0809) DRIVER_OP_DDD(Op080A) DRIVER_OP_DDF(Op080B) DRIVER_OP_DDF(Op080C)
    DRIVER_OP_DDF(Op080D) DRIVER_OP_DDF(Op080E) DRIVER_OP_DDD(Op080F) DRIVER_OP_DDF(Op0810)
    DRIVER_OP_DDD(Op0811) DRIVER_OP_DDF(Op0812) DRIVER_OP_DDD(Op0813) DRIVER_OP_DDF(Op0814)
    DRIVER_OP_DDD(Op0815) DRIVER_OP_DDF(Op0816) DRIVER_OP_DDD(Op0817) DRIVER_OP_DDF(Op0818)
    DRIVER_OP_DDD(Op0819) DRIVER_OP_DDF(Op081A) DRIVER_OP_DDD(Op081B) DRIVER_OP_DDF(Op081C)
    DRIVER_OP_DDD(Op081D) DRIVER_OP_DDF(Op081E) DRIVER_OP_DD(Op081F) DRIVER_OP_DD(Op0820)
    DRIVER_OP_DD(Op0821)

    virtual long Op0A01(long sys, long d0, long d1, long d2, double f3, long d4, long i5, long i6, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op0A02(long sys, long d0, double f1, long d2, long d3, long i4, long i5, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op0A03(long sys, long d0, double f1, double f2, double f3, long d4, long i5, long i6, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op0A04(long sys, long d0, double f1, long d2, double f3, double f4, long d5, long i6, long i7, ErrorRecord& rec) { return kNotSupported; }

    DRIVER_OP_DDD(BufferOp219)
    DRIVER_OP_DDI(BufferOp216)
    virtual long BufferOp217(long sys, long d0, long d1, long i2, double f3, double f4, ErrorRecord& rec) { return kNotSupported; }
    virtual long BufferOp218(long sys, long d0, long d1, long i2, double f3, double f4, double f5, double f6, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDI(Op0C05)
    virtual long Op0C06(long sys, long d0, long d1, long i2, long i3, ErrorRecord& rec) { return kNotSupported; }

    DRIVER_OP_DDD(Op0E0C) DRIVER_OP_DDD(Op0E01) DRIVER_OP_DDD(Op0E0B) DRIVER_OP_DDD(Op0E02)
    DRIVER_OP_DD(Op0E03) DRIVER_OP_DDI(Op0E04) DRIVER_OP_DDI(Op0E05) DRIVER_OP_DDI(Op0E06)
    virtual long Op0E0A(long sys, long d0, long d1, long d2, long i3, long i4, long i5, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DD(Op0E07) DRIVER_OP_DD(Op0E08)
    virtual long Op0E09(long sys, long d0, long d1, long d2, long i3, long i4, ErrorRecord& rec) { return kNotSupported; }

#define DRIVER_OP_DDII(name) virtual long name(long sys, long d0, long d1, long i2, long i3, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_DDDII(name) virtual long name(long sys, long d0, long d1, long d2, long i3, long i4, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDII(Op1001) DRIVER_OP_DDII(Op1002) DRIVER_OP_DDDI(Op1005) DRIVER_OP_DDDII(Op1006)
    DRIVER_OP_DDDII(Op1007)
    virtual long Op1008(long sys, long d0, long d1, long d2, long d3, long i4, long i5, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1009(long sys, long d0, long d1, long d2, long d3, long i4, long i5, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDDII(Op100A)
    virtual long Op100B(long sys, long d0, long d1, long d2, long d3, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDII(Op100C) DRIVER_OP_DDII(Op100D) DRIVER_OP_DDII(Op100E)
    virtual long Op100F(long sys, long d0, long d1, long d2, long i3, long i4, long i5, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDI(Op1010)

    DRIVER_OP_DDI(Op1206) DRIVER_OP_DDII(Op1207) DRIVER_OP_DDI(Op1208) DRIVER_OP_DDD(Op120A)
    virtual long Op1209(long sys, long d0, long d1, long d2, long d3, long d4, long i5, double f6, double f7, long i8, long i9, ErrorRecord& rec) { return kNotSupported; }

    virtual long BufferOp21A(long sys, long d0, long d1, double f2, double f3, long i4, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1403(long sys, long d0, long d1, double f2, double f3, double f4, double f5, double f6, long i7, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1404(long sys, long d0, long d1, long d2, long d3, long i4, long i5, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1405(long sys, long d0, long d1, double f2, double f3, double f4, double f5, double f6, double f7, long i8, long i9, ErrorRecord& rec) { return kNotSupported; }

    virtual long Op1601(long sys, long d0, long d1, long d2, long d3, long i4, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDII(Op1602)

    virtual long Op1A01(long sys, long d0, double f1, long i2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1A02(long sys, long d0, long i1, long i2, double f3, long i4, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_1A_FIVE(name) virtual long name(long sys, long d0, long i1, long i2, long i3, long i4, double f5, long i6, ErrorRecord& rec) { return kNotSupported; }
#define DRIVER_OP_1A_THREE(name) virtual long name(long sys, long d0, long i1, long i2, long i3, long i4, double f5, double f6, double f7, long i8, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_1A_FIVE(Op1A03) DRIVER_OP_1A_FIVE(Op1A04) DRIVER_OP_1A_FIVE(Op1A05)
    DRIVER_OP_1A_THREE(Op1A06) DRIVER_OP_1A_THREE(Op1A07)
    virtual long Op1A08(long sys, long d0, long i1, long i2, double f3, long i4, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1A09(long sys, long d0, long i1, long i2, void* a3, double f4, double f5, long i6, double f7, double f8, long i9, long i10, ErrorRecord& rec) { return kNotSupported; }

    virtual long Op1C03(long sys, long d0, long d1, long d2, long i3, long i4, double f5, double f6, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op1C01(long sys, long d0, long i1, double f2, long i3, double f4, ErrorRecord& rec) { return kNotSupported; }

    virtual long Op2401(long sys, long d1, long i2, long i3, long i4, long i5, long i6, void* a7, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2402(long sys, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2403(long sys, long d1, double f2, long i3, void* a5, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDI(Op2404) DRIVER_OP_DDD(Op2405)
    virtual long Op2406(long sys, long d0, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2407(long sys, long d0, void* a1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2408(long sys, long d0, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2409(long sys, long d0, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDI(Op240A)
    virtual long Op240B(long sys, void* a1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op240C(long sys, void* a1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op240D(long sys, void* a0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op240E(long sys, long d0, double f1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op240F(long sys, long d0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2410(long sys, long d0, double f1, double f2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2411(long sys, long d0, double f1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2412(long sys, long d0, long d1, long i2, long i3, long i4, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2413(long sys, long d0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2414(long sys, long d0, long i1, long i2, long i3, long i4, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2415(long sys, long d0, long i1, double f2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2416(long sys, long d0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2417(long sys, void* a0, long d1, ErrorRecord& rec) { return kNotSupported; }

    virtual long Op2601(long sys, void* a1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2602(long sys, void* a1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2603(long sys, long d0, long d1, long d2, long d3, long i4, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2604(long sys, long d0, long i1, double f2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2605(long sys, long d0, long i1, long d2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2606(long sys, long d0, long i1, long d2, long d3, long d4, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDII(Op2607)
    virtual long Op2608(long sys, long d0, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2609(long sys, long d0, long i1, long i2, void* a3, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op260A(long sys, long d0, void* a1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op260B(long sys, long d0, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op260C(long sys, long d0, long i1, long i2, void* a3, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op260D(long sys, long d0, long i1, long i2, void* a3, void* a4, void* a5, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op260E(long sys, long d0, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }
    DRIVER_OP_DDI(Op260F)
    virtual long Op2610(long sys, long d0, long i1, long i2, long i3, double f4, double f5, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2611(long sys, long d0, long i1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2612(long sys, long d0, double f1, ErrorRecord& rec) { return kNotSupported; }
    virtual long Op2613(long sys, long d0, long i1, long i2, long i3, ErrorRecord& rec) { return kNotSupported; }
#undef DRIVER_OP_DDDI
#undef DRIVER_OP_DDFI
#undef DRIVER_OP_DDD
#undef DRIVER_OP_DDF
#undef DRIVER_OP_DD
#undef DRIVER_OP_DDI
#undef DRIVER_OP_DDII
#undef DRIVER_OP_DDDII
#undef DRIVER_OP_1A_FIVE
#undef DRIVER_OP_1A_THREE

    virtual long Op1E01(long sys, long value, ErrorRecord& rec) { return 1; }
    virtual long Op1E02(long sys, long value, ErrorRecord& rec) { return 1; }
    virtual long Op1E03(long sys, long i0, long i1, void* a2, ErrorRecord& rec) { return kNotSupported; }

    virtual long ExecuteRemoteFunction(long sys, CommandContext& context, ErrorRecord& rec) { return kNotSupported; }
    virtual long SpareOpB() { return kNotSupported; }
    virtual long ProcessRawPacket(long sys, void* header, ErrorRecord& rec) { return kNotSupported; }

    // --- Driver services ---
    virtual long CountSystems();
    virtual long SumSystemCounters();
    virtual long NextSerialNumber();
    virtual ErrorRecord* CreateErrorRecord();
    virtual SystemBinding* CreateSystemBinding(ErrorRecord* record, long systemKey, uint32_t bindingKey);

    // Non-virtual services of the dispatcher.
    long InquireDriver(long type, long second, void* result);
    double GetCoreVersion();

    // System table. All but GetSystem and AllocSystemTable take the command lock.
    long AllocSystemTable();
    long RegisterSystem(InstanceTables* system);
    void UnregisterSystem(long id);
    InstanceTables* GetSystem(long id) const;
    long FindSystemId(long adapterIndex);
    long AddSystemRef(long id);
    long ReleaseSystemRef(long id);
    // The calls in progress on a system (SystemCall): the system of the id with one more call
    // counted, or null; and the end of such a call, which deletes a system whose id has been
    // removed once its last call leaves.
    InstanceTables* AcquireSystem(long id);
    // The same for a system known by its address (a callback's user data): held only while
    // its id is still registered, else null; the address is compared, never followed.
    InstanceTables* AcquireSystemAt(const InstanceTables* system);
    void ReleaseSystem(InstanceTables* system);
    // Removes the id of a freed system at once. Answers the system when no call holds it (the
    // caller deletes it, outside the command lock), else null: the last call deletes it.
    InstanceTables* RetireSystem(long id);
    int SystemTableSize() const { return tableSize_; }

    // Per-thread records and bindings (under the command lock).
    ErrorRecord* GetThreadErrorRecord(long systemKey, uint32_t bindingKey);
    SystemBinding* GetSystemBinding(ErrorRecord* record, long systemKey, uint32_t bindingKey);
    void RemoveThreadErrorRecord();
    // Deletes a record whose release was deferred while its thread had a command running.
    void RemoveErrorRecord(ErrorRecord* record);
    void RemoveBindingsByKey(uint32_t bindingKey);
    void DeleteAllErrorRecords();
    void DeleteSystemBindings(long systemKey);
    ErrorRecord* FirstErrorRecord() const { return records_.First(); }
    SystemBinding* FirstBinding() const { return bindings_.First(); }

protected:
    void SetSystemTableSize(int n) { tableSize_ = n; }

private:
    // Unlinks and deletes the bindings that match, first detaching them from any record.
    template <typename Match>
    void RemoveBindingsIf(Match match);

    MruList<ErrorRecord> records_;
    MruList<SystemBinding> bindings_;
    // Entry 0 is never a system; entries 1 to n hold one or none. The index is the id.
    InstanceTables** systems_ = nullptr;
    int tableSize_ = 0;
    uint32_t serial_ = 0;
    double version_ = 7.0;
    double coreVersion_ = 0.0;
};
