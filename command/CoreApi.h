// The library core's services as this driver calls them. Every call is stdcall and imported
// by ordinal (CoreOrdinals.h); objects are named by library-wide 32-bit ids. Each call that
// creates an object returns its id and also writes it through its last argument when that is
// not null; 0 means none was made and the core has an error pending.
#pragma once

#include <cstdint>

#include "CoreOrdinals.h"

#define QOR_CALL __stdcall

extern "C" {

// Buffer-modified and display hooks: called as (event type, event id, user data); answer 0.
typedef long(QOR_CALL* CoreHookFunction)(long eventType, long eventId, void* userData);

// ---- Application
// Inquiries return the value and also write it through the address when one is given.
// Item 1: the core's version.
long QOR_CALL CoreAppInquire(long item, double* result);
// Operation 6: waits the seconds given by the double.
long QOR_CALL CoreAppTimer(long operation, double* seconds);

// ---- Errors
// (13, 0): the pending error code of the calling thread, 0 when none.
long QOR_CALL CoreErrGetCode(long item, long reserved);
// Records an error; six zeros clear the pending one.
long QOR_CALL CoreErrReport(long scope, long code, const char* text, const char* subText,
                            long reserved1, long reserved2);
// Error scopes: opened by name, attached to the calling thread, and a report forwarded into one.
long QOR_CALL CoreErrScopeOpen(const char* name, long reserved1, long reserved2, long reserved3,
                               long reserved4, long reserved5, long value, long reserved6);
long QOR_CALL CoreErrScopeAttach(long scope);
long QOR_CALL CoreErrScopeForward(long scope, long code, const char* text, const char* subText,
                                  long reserved1, long reserved2);

// ---- Systems
long QOR_CALL CoreSysAlloc(const char* deviceName, long deviceNumber, long flags, long* newId);
long QOR_CALL CoreSysControl(long system, long item, long value);
long QOR_CALL CoreSysFree(long system);
// Item 2000 system type (13 VGA), 2058 pitch, 2140 pixel format.
long QOR_CALL CoreSysInquire(long system, long item, void* result);

// ---- Object ids
long QOR_CALL CoreObjLocalId(long libraryId);
long QOR_CALL CoreObjLibraryId(long systemType, long localSystem, long kind, long localNumber);
// (0, id): the kind of the object, -1 past the last id.
long QOR_CALL CoreObjInquireKind(long reserved, long libraryId);

// ---- Memory and hardware
void* QOR_CALL CoreMemAlloc(long size, long flags);
long QOR_CALL CoreMemFree(void* address);
// Operation 1 finds a device (presence 1 in the data word), 0 reads (access 1) or writes
// (access 2) configuration dwords from register on.
long QOR_CALL CorePciAccess(long system, long vendor, long device, long instance, long operation,
                            long access, long reg, long count, void* data);

// ---- Buffers
long QOR_CALL CoreBufAlloc1d(long system, long sizeX, long type, long attribute, long* newId);
long QOR_CALL CoreBufAlloc2d(long system, long sizeX, long sizeY, long type, long attribute,
                             long* newId);
long QOR_CALL CoreBufAllocBands(long system, long bands, long sizeX, long sizeY, long type,
                                long attribute, long* newId);
long QOR_CALL CoreBufChild1d(long parent, long offsetX, long sizeX, long* newId);
long QOR_CALL CoreBufChild2d(long parent, long offsetX, long offsetY, long sizeX, long sizeY,
                             long* newId);
// Band -1 takes every band of the parent.
long QOR_CALL CoreBufChildBand(long parent, long band, long offsetX, long offsetY, long sizeX,
                               long sizeY, long* newId);
// Over memory the caller owns: addresses points to one address word per band (or one for all).
long QOR_CALL CoreBufCreateOnMemory(long system, long bands, long sizeX, long sizeY, long type,
                                    long attribute, long location, long pitch,
                                    const void* addresses, long* newId);
long QOR_CALL CoreBufCreateOnPhysical(long system, long sizeX, long sizeY, long type,
                                      long attribute, long location, long pitch,
                                      unsigned long address, long* newId);
long QOR_CALL CoreBufFree(long buffer);
// 1002 size X, 1003 size Y, 1005 bands, 1010 attribute, 0x08000000 pitch, 0x40000000 physical
// address, 0x80000000 host address.
long QOR_CALL CoreBufInquire(long buffer, long item, void* result);
long QOR_CALL CoreBufControl(long buffer, long item, double value);
long QOR_CALL CoreBufClear(long buffer, double value);
long QOR_CALL CoreBufCopy(long source, long destination);
// Band -1 of the destination takes the source band into every band.
long QOR_CALL CoreBufCopyBandRect(long source, long destination, long sourceBand, long sourceX,
                                  long sourceY, long destinationBand, long destinationX,
                                  long destinationY, long sizeX, long sizeY);
long QOR_CALL CoreBufExchange(long buffer1, long buffer2);
long QOR_CALL CoreBufGet(long buffer, void* data);
long QOR_CALL CoreBufPut(long buffer, const void* data);
long QOR_CALL CoreBufGet1d(long buffer, long offsetX, long sizeX, void* data);
long QOR_CALL CoreBufPut1d(long buffer, long offsetX, long sizeX, const void* data);
long QOR_CALL CoreBufPutPacked(long buffer, long format, long band, const void* data);
// Entries first to last get a linear ramp from the first value to the last.
long QOR_CALL CoreBufLutRamp(long lut, long first, double firstValue, long last,
                             double lastValue);
long QOR_CALL CoreBufLutMap(long source, long destination, long lut);
long QOR_CALL CoreBufClip(long source, long destination, long condition, double low, double high,
                          double writeLow, double writeHigh);
long QOR_CALL CoreBufCombine(long source1, long source2, long destination, long condition,
                             double value);
// Called after the driver writes a rectangle of a buffer.
long QOR_CALL CoreBufNotifyModified(long buffer, long x, long y, long sizeX, long sizeY);
long QOR_CALL CoreBufTransferRectA(long buffer, long offsetX, long offsetY, long sizeX,
                                   long sizeY, void* data);
long QOR_CALL CoreBufTransferRectB(long buffer, long offsetX, long offsetY, long sizeX,
                                   long sizeY, void* data);
long QOR_CALL CoreBufTransferRectExA(long buffer, long a1, long a2, long a3, long a4, long a5,
                                     long a6, void* data);
long QOR_CALL CoreBufTransferRectExB(long buffer, long a1, long a2, long a3, long a4, long a5,
                                     long a6, void* data);
// Event type 0x2000000 installs a buffer-modified hook; with 0x4000000 added it removes it.
long QOR_CALL CoreBufHookFunction(long buffer, long eventType, CoreHookFunction function,
                                  void* userData);
// The modified rectangle of a hook event: 0x200002A x, 0x200002B y, 0x200002C size X,
// 0x200002D size Y.
long QOR_CALL CoreBufGetHookInfo(long eventId, long item, void* result);
// Factors -1.0 fit the destination.
long QOR_CALL CoreBufResize(long source, long destination, double factorX, double factorY,
                            long mode);
// A negative count shifts right.
long QOR_CALL CoreBufShift(long source, long destination, long bits);
long QOR_CALL CoreBufTransform(long source, long destination, long operation, long a1, long a2,
                               long a3, long a4);

// ---- Displays
long QOR_CALL CoreDispAlloc(long system, long deviceNumber, const char* format, long flags,
                            long* newId);
long QOR_CALL CoreDispFree(long display);
long QOR_CALL CoreDispSelect(long display, long buffer);
long QOR_CALL CoreDispSelectWindow(long display, long buffer, void* window);
long QOR_CALL CoreDispDeselect(long display, long buffer);
long QOR_CALL CoreDispControl(long display, long item, long value);
long QOR_CALL CoreDispOverlayKey(long display, long mode, long condition, long mask,
                                 long colour);
long QOR_CALL CoreDispSelectLut(long display, long lut);
long QOR_CALL CoreDispHookFunction(long display, long type, CoreHookFunction function,
                                   void* userData);
long QOR_CALL CoreDispInquire(long display, long item, void* result);
long QOR_CALL CoreDispPan(long display, long x, long y);
long QOR_CALL CoreDispZoom(long display, long x, long y);
long QOR_CALL CoreDispCopyScreen(long display, long a1, long a2, long a3, long a4, long a5,
                                 long a6);
long QOR_CALL CoreDispSetRoi(long display, long a1, long a2, long a3, long a4);
long QOR_CALL CoreDispSetTitle(long display, const char* title);
long QOR_CALL CoreDispSelectExternal(long display, long buffer);
long QOR_CALL CoreDispDeselectExternal(long display, long buffer);

}  // extern "C"

// Object kinds of CoreObjLibraryId and CoreObjInquireKind.
constexpr long CORE_KIND_BUFFER = 4;
constexpr long CORE_KIND_DISPLAY = 0x200000;
constexpr long CORE_KIND_SYSTEM = 0x800000;

// System types of CoreObjLibraryId and system inquiry 2000.
constexpr long CORE_SYSTEM_TYPE_HOST = 9;
constexpr long CORE_SYSTEM_TYPE_VGA = 13;

constexpr long DEFAULT_HOST_SYSTEM_ID = 0x10000001;

namespace core_api_detail {
template <typename F> struct StdcallBytes;
template <typename R, typename... A> struct StdcallBytes<R(QOR_CALL*)(A...)> {
    // Every argument is rounded up to a 4-byte stack slot.
    static constexpr int value = (0 + ... + int((sizeof(A) + 3) / 4 * 4));
};

#define QOR_ORDINAL_OF(name, ordinal, bytes) ordinal,
constexpr int kOrdinals[] = {QOR_CORE_EXPORTS(QOR_ORDINAL_OF)};
#undef QOR_ORDINAL_OF
constexpr bool OrdinalsUnique() {
    for (unsigned i = 0; i < sizeof(kOrdinals) / sizeof(kOrdinals[0]); ++i) {
        for (unsigned j = i + 1; j < sizeof(kOrdinals) / sizeof(kOrdinals[0]); ++j) {
            if (kOrdinals[i] == kOrdinals[j]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(OrdinalsUnique(), "two rows of CoreOrdinals.h share an ordinal");
}  // namespace core_api_detail

#define QOR_CHECK_ARG_BYTES(name, ordinal, bytes)                                     \
    static_assert(core_api_detail::StdcallBytes<decltype(&name)>::value == (bytes), \
                  #name ": argument bytes disagree with CoreOrdinals.h");
QOR_CORE_EXPORTS(QOR_CHECK_ARG_BYTES)
#undef QOR_CHECK_ARG_BYTES
