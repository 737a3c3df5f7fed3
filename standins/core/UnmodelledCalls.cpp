// The core's buffer, display and error-scope services. The stand-in models them with the
// driver work that uses them; until then each call is logged and answers as failed (0 for a
// call that makes an object or inquires, -1 for the others; 0 through an out-id address),
// with "not supported" pending, so that a test that reaches one sees why.

#include "standins/core/CoreState.h"
#include "standins/core/app/QorTestApi.h"

using standin::Arg;

namespace {

long Unmodelled(const char* name, long failure, long* newId = nullptr) {
    if (newId != nullptr) {
        *newId = 0;
    }
    if (!standin::InjectedFailure(name)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Not supported by the stand-in core.", name);
    }
    return failure;
}

}  // namespace

extern "C" long QOR_CALL CoreErrScopeOpen(const char* name, long reserved1, long reserved2,
                                          long reserved3, long reserved4, long reserved5,
                                          long value, long reserved6) {
    standin::LogCall(
        "CoreErrScopeOpen",
        {Arg::Str(name), Arg::Int(reserved1), Arg::Int(reserved2), Arg::Int(reserved3),
         Arg::Int(reserved4), Arg::Int(reserved5), Arg::Int(value), Arg::Int(reserved6)});
    return Unmodelled("CoreErrScopeOpen", 0);
}

extern "C" long QOR_CALL CoreErrScopeAttach(long scope) {
    standin::LogCall("CoreErrScopeAttach", {Arg::Int(scope)});
    return Unmodelled("CoreErrScopeAttach", -1);
}

extern "C" long QOR_CALL CoreErrScopeForward(long scope, long code, const char* text,
                                             const char* subText, long reserved1, long reserved2) {
    standin::LogCall("CoreErrScopeForward",
                     {Arg::Int(scope), Arg::Int(code), Arg::Str(text), Arg::Str(subText),
                      Arg::Int(reserved1), Arg::Int(reserved2)});
    return Unmodelled("CoreErrScopeForward", -1);
}

extern "C" long QOR_CALL CoreBufAlloc1d(long system, long sizeX, long type, long attribute,
                                        long* newId) {
    standin::LogCall("CoreBufAlloc1d", {Arg::Int(system), Arg::Int(sizeX), Arg::Int(type),
                                        Arg::Int(attribute), Arg::Ptr(newId)});
    return Unmodelled("CoreBufAlloc1d", 0, newId);
}

extern "C" long QOR_CALL CoreBufAlloc2d(long system, long sizeX, long sizeY, long type,
                                        long attribute, long* newId) {
    standin::LogCall("CoreBufAlloc2d", {Arg::Int(system), Arg::Int(sizeX), Arg::Int(sizeY),
                                        Arg::Int(type), Arg::Int(attribute), Arg::Ptr(newId)});
    return Unmodelled("CoreBufAlloc2d", 0, newId);
}

extern "C" long QOR_CALL CoreBufAllocBands(long system, long bands, long sizeX, long sizeY,
                                           long type, long attribute, long* newId) {
    standin::LogCall("CoreBufAllocBands",
                     {Arg::Int(system), Arg::Int(bands), Arg::Int(sizeX), Arg::Int(sizeY),
                      Arg::Int(type), Arg::Int(attribute), Arg::Ptr(newId)});
    return Unmodelled("CoreBufAllocBands", 0, newId);
}

extern "C" long QOR_CALL CoreBufChild1d(long parent, long offsetX, long sizeX, long* newId) {
    standin::LogCall("CoreBufChild1d",
                     {Arg::Int(parent), Arg::Int(offsetX), Arg::Int(sizeX), Arg::Ptr(newId)});
    return Unmodelled("CoreBufChild1d", 0, newId);
}

extern "C" long QOR_CALL CoreBufChild2d(long parent, long offsetX, long offsetY, long sizeX,
                                        long sizeY, long* newId) {
    standin::LogCall("CoreBufChild2d", {Arg::Int(parent), Arg::Int(offsetX), Arg::Int(offsetY),
                                        Arg::Int(sizeX), Arg::Int(sizeY), Arg::Ptr(newId)});
    return Unmodelled("CoreBufChild2d", 0, newId);
}

extern "C" long QOR_CALL CoreBufChildBand(long parent, long band, long offsetX, long offsetY,
                                          long sizeX, long sizeY, long* newId) {
    standin::LogCall("CoreBufChildBand",
                     {Arg::Int(parent), Arg::Int(band), Arg::Int(offsetX), Arg::Int(offsetY),
                      Arg::Int(sizeX), Arg::Int(sizeY), Arg::Ptr(newId)});
    return Unmodelled("CoreBufChildBand", 0, newId);
}

extern "C" long QOR_CALL CoreBufCreateOnMemory(long system, long bands, long sizeX, long sizeY,
                                               long type, long attribute, long location, long pitch,
                                               const void* addresses, long* newId) {
    standin::LogCall("CoreBufCreateOnMemory",
                     {Arg::Int(system), Arg::Int(bands), Arg::Int(sizeX), Arg::Int(sizeY),
                      Arg::Int(type), Arg::Int(attribute), Arg::Int(location), Arg::Int(pitch),
                      Arg::Ptr(addresses), Arg::Ptr(newId)});
    return Unmodelled("CoreBufCreateOnMemory", 0, newId);
}

extern "C" long QOR_CALL CoreBufCreateOnPhysical(long system, long sizeX, long sizeY, long type,
                                                 long attribute, long location, long pitch,
                                                 unsigned long address, long* newId) {
    standin::LogCall("CoreBufCreateOnPhysical",
                     {Arg::Int(system), Arg::Int(sizeX), Arg::Int(sizeY), Arg::Int(type),
                      Arg::Int(attribute), Arg::Int(location), Arg::Int(pitch),
                      Arg::Int(static_cast<long>(address)), Arg::Ptr(newId)});
    return Unmodelled("CoreBufCreateOnPhysical", 0, newId);
}

extern "C" long QOR_CALL CoreBufFree(long buffer) {
    standin::LogCall("CoreBufFree", {Arg::Int(buffer)});
    return Unmodelled("CoreBufFree", -1);
}

extern "C" long QOR_CALL CoreBufInquire(long buffer, long item, void* result) {
    standin::LogCall("CoreBufInquire", {Arg::Int(buffer), Arg::Int(item), Arg::Ptr(result)});
    return Unmodelled("CoreBufInquire", 0);
}

extern "C" long QOR_CALL CoreBufControl(long buffer, long item, double value) {
    standin::LogCall("CoreBufControl", {Arg::Int(buffer), Arg::Int(item), Arg::Dbl(value)});
    return Unmodelled("CoreBufControl", -1);
}

extern "C" long QOR_CALL CoreBufClear(long buffer, double value) {
    standin::LogCall("CoreBufClear", {Arg::Int(buffer), Arg::Dbl(value)});
    return Unmodelled("CoreBufClear", -1);
}

extern "C" long QOR_CALL CoreBufCopy(long source, long destination) {
    standin::LogCall("CoreBufCopy", {Arg::Int(source), Arg::Int(destination)});
    return Unmodelled("CoreBufCopy", -1);
}

extern "C" long QOR_CALL CoreBufCopyBandRect(long source, long destination, long sourceBand,
                                             long sourceX, long sourceY, long destinationBand,
                                             long destinationX, long destinationY, long sizeX,
                                             long sizeY) {
    standin::LogCall(
        "CoreBufCopyBandRect",
        {Arg::Int(source), Arg::Int(destination), Arg::Int(sourceBand), Arg::Int(sourceX),
         Arg::Int(sourceY), Arg::Int(destinationBand), Arg::Int(destinationX),
         Arg::Int(destinationY), Arg::Int(sizeX), Arg::Int(sizeY)});
    return Unmodelled("CoreBufCopyBandRect", -1);
}

extern "C" long QOR_CALL CoreBufExchange(long buffer1, long buffer2) {
    standin::LogCall("CoreBufExchange", {Arg::Int(buffer1), Arg::Int(buffer2)});
    return Unmodelled("CoreBufExchange", -1);
}

extern "C" long QOR_CALL CoreBufGet(long buffer, void* data) {
    standin::LogCall("CoreBufGet", {Arg::Int(buffer), Arg::Ptr(data)});
    return Unmodelled("CoreBufGet", -1);
}

extern "C" long QOR_CALL CoreBufPut(long buffer, const void* data) {
    standin::LogCall("CoreBufPut", {Arg::Int(buffer), Arg::Ptr(data)});
    return Unmodelled("CoreBufPut", -1);
}

extern "C" long QOR_CALL CoreBufGet1d(long buffer, long offsetX, long sizeX, void* data) {
    standin::LogCall("CoreBufGet1d",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(sizeX), Arg::Ptr(data)});
    return Unmodelled("CoreBufGet1d", -1);
}

extern "C" long QOR_CALL CoreBufPut1d(long buffer, long offsetX, long sizeX, const void* data) {
    standin::LogCall("CoreBufPut1d",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(sizeX), Arg::Ptr(data)});
    return Unmodelled("CoreBufPut1d", -1);
}

extern "C" long QOR_CALL CoreBufPutPacked(long buffer, long format, long band, const void* data) {
    standin::LogCall("CoreBufPutPacked",
                     {Arg::Int(buffer), Arg::Int(format), Arg::Int(band), Arg::Ptr(data)});
    return Unmodelled("CoreBufPutPacked", -1);
}

extern "C" long QOR_CALL CoreBufLutRamp(long lut, long first, double firstValue, long last,
                                        double lastValue) {
    standin::LogCall("CoreBufLutRamp", {Arg::Int(lut), Arg::Int(first), Arg::Dbl(firstValue),
                                        Arg::Int(last), Arg::Dbl(lastValue)});
    return Unmodelled("CoreBufLutRamp", -1);
}

extern "C" long QOR_CALL CoreBufLutMap(long source, long destination, long lut) {
    standin::LogCall("CoreBufLutMap", {Arg::Int(source), Arg::Int(destination), Arg::Int(lut)});
    return Unmodelled("CoreBufLutMap", -1);
}

extern "C" long QOR_CALL CoreBufClip(long source, long destination, long condition, double low,
                                     double high, double writeLow, double writeHigh) {
    standin::LogCall("CoreBufClip",
                     {Arg::Int(source), Arg::Int(destination), Arg::Int(condition), Arg::Dbl(low),
                      Arg::Dbl(high), Arg::Dbl(writeLow), Arg::Dbl(writeHigh)});
    return Unmodelled("CoreBufClip", -1);
}

extern "C" long QOR_CALL CoreBufCombine(long source1, long source2, long destination,
                                        long condition, double value) {
    standin::LogCall("CoreBufCombine", {Arg::Int(source1), Arg::Int(source2), Arg::Int(destination),
                                        Arg::Int(condition), Arg::Dbl(value)});
    return Unmodelled("CoreBufCombine", -1);
}

extern "C" long QOR_CALL CoreBufNotifyModified(long buffer, long x, long y, long sizeX,
                                               long sizeY) {
    standin::LogCall("CoreBufNotifyModified", {Arg::Int(buffer), Arg::Int(x), Arg::Int(y),
                                               Arg::Int(sizeX), Arg::Int(sizeY)});
    return Unmodelled("CoreBufNotifyModified", -1);
}

extern "C" long QOR_CALL CoreBufTransferRectA(long buffer, long offsetX, long offsetY, long sizeX,
                                              long sizeY, void* data) {
    standin::LogCall("CoreBufTransferRectA",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(offsetY), Arg::Int(sizeX),
                      Arg::Int(sizeY), Arg::Ptr(data)});
    return Unmodelled("CoreBufTransferRectA", -1);
}

extern "C" long QOR_CALL CoreBufTransferRectB(long buffer, long offsetX, long offsetY, long sizeX,
                                              long sizeY, void* data) {
    standin::LogCall("CoreBufTransferRectB",
                     {Arg::Int(buffer), Arg::Int(offsetX), Arg::Int(offsetY), Arg::Int(sizeX),
                      Arg::Int(sizeY), Arg::Ptr(data)});
    return Unmodelled("CoreBufTransferRectB", -1);
}

extern "C" long QOR_CALL CoreBufTransferRectExA(long buffer, long a1, long a2, long a3, long a4,
                                                long a5, long a6, void* data) {
    standin::LogCall("CoreBufTransferRectExA",
                     {Arg::Int(buffer), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4),
                      Arg::Int(a5), Arg::Int(a6), Arg::Ptr(data)});
    return Unmodelled("CoreBufTransferRectExA", -1);
}

extern "C" long QOR_CALL CoreBufTransferRectExB(long buffer, long a1, long a2, long a3, long a4,
                                                long a5, long a6, void* data) {
    standin::LogCall("CoreBufTransferRectExB",
                     {Arg::Int(buffer), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4),
                      Arg::Int(a5), Arg::Int(a6), Arg::Ptr(data)});
    return Unmodelled("CoreBufTransferRectExB", -1);
}

extern "C" long QOR_CALL CoreBufHookFunction(long buffer, long eventType, CoreHookFunction function,
                                             void* userData) {
    standin::LogCall("CoreBufHookFunction",
                     {Arg::Int(buffer), Arg::Int(eventType),
                      Arg::Ptr(reinterpret_cast<const void*>(function)), Arg::Ptr(userData)});
    return Unmodelled("CoreBufHookFunction", 0);
}

extern "C" long QOR_CALL CoreBufGetHookInfo(long eventId, long item, void* result) {
    standin::LogCall("CoreBufGetHookInfo", {Arg::Int(eventId), Arg::Int(item), Arg::Ptr(result)});
    return Unmodelled("CoreBufGetHookInfo", 0);
}

extern "C" long QOR_CALL CoreBufResize(long source, long destination, double factorX,
                                       double factorY, long mode) {
    standin::LogCall("CoreBufResize", {Arg::Int(source), Arg::Int(destination), Arg::Dbl(factorX),
                                       Arg::Dbl(factorY), Arg::Int(mode)});
    return Unmodelled("CoreBufResize", -1);
}

extern "C" long QOR_CALL CoreBufShift(long source, long destination, long bits) {
    standin::LogCall("CoreBufShift", {Arg::Int(source), Arg::Int(destination), Arg::Int(bits)});
    return Unmodelled("CoreBufShift", -1);
}

extern "C" long QOR_CALL CoreBufTransform(long source, long destination, long operation, long a1,
                                          long a2, long a3, long a4) {
    standin::LogCall("CoreBufTransform",
                     {Arg::Int(source), Arg::Int(destination), Arg::Int(operation), Arg::Int(a1),
                      Arg::Int(a2), Arg::Int(a3), Arg::Int(a4)});
    return Unmodelled("CoreBufTransform", -1);
}

extern "C" long QOR_CALL CoreDispAlloc(long system, long deviceNumber, const char* format,
                                       long flags, long* newId) {
    standin::LogCall("CoreDispAlloc", {Arg::Int(system), Arg::Int(deviceNumber), Arg::Str(format),
                                       Arg::Int(flags), Arg::Ptr(newId)});
    return Unmodelled("CoreDispAlloc", 0, newId);
}

extern "C" long QOR_CALL CoreDispFree(long display) {
    standin::LogCall("CoreDispFree", {Arg::Int(display)});
    return Unmodelled("CoreDispFree", -1);
}

extern "C" long QOR_CALL CoreDispSelect(long display, long buffer) {
    standin::LogCall("CoreDispSelect", {Arg::Int(display), Arg::Int(buffer)});
    return Unmodelled("CoreDispSelect", -1);
}

extern "C" long QOR_CALL CoreDispSelectWindow(long display, long buffer, void* window) {
    standin::LogCall("CoreDispSelectWindow",
                     {Arg::Int(display), Arg::Int(buffer), Arg::Ptr(window)});
    return Unmodelled("CoreDispSelectWindow", -1);
}

extern "C" long QOR_CALL CoreDispDeselect(long display, long buffer) {
    standin::LogCall("CoreDispDeselect", {Arg::Int(display), Arg::Int(buffer)});
    return Unmodelled("CoreDispDeselect", -1);
}

extern "C" long QOR_CALL CoreDispControl(long display, long item, long value) {
    standin::LogCall("CoreDispControl", {Arg::Int(display), Arg::Int(item), Arg::Int(value)});
    return Unmodelled("CoreDispControl", -1);
}

extern "C" long QOR_CALL CoreDispOverlayKey(long display, long mode, long condition, long mask,
                                            long colour) {
    standin::LogCall("CoreDispOverlayKey", {Arg::Int(display), Arg::Int(mode), Arg::Int(condition),
                                            Arg::Int(mask), Arg::Int(colour)});
    return Unmodelled("CoreDispOverlayKey", -1);
}

extern "C" long QOR_CALL CoreDispSelectLut(long display, long lut) {
    standin::LogCall("CoreDispSelectLut", {Arg::Int(display), Arg::Int(lut)});
    return Unmodelled("CoreDispSelectLut", -1);
}

extern "C" long QOR_CALL CoreDispHookFunction(long display, long type, CoreHookFunction function,
                                              void* userData) {
    standin::LogCall("CoreDispHookFunction",
                     {Arg::Int(display), Arg::Int(type),
                      Arg::Ptr(reinterpret_cast<const void*>(function)), Arg::Ptr(userData)});
    return Unmodelled("CoreDispHookFunction", 0);
}

extern "C" long QOR_CALL CoreDispInquire(long display, long item, void* result) {
    standin::LogCall("CoreDispInquire", {Arg::Int(display), Arg::Int(item), Arg::Ptr(result)});
    return Unmodelled("CoreDispInquire", 0);
}

extern "C" long QOR_CALL CoreDispPan(long display, long x, long y) {
    standin::LogCall("CoreDispPan", {Arg::Int(display), Arg::Int(x), Arg::Int(y)});
    return Unmodelled("CoreDispPan", -1);
}

extern "C" long QOR_CALL CoreDispZoom(long display, long x, long y) {
    standin::LogCall("CoreDispZoom", {Arg::Int(display), Arg::Int(x), Arg::Int(y)});
    return Unmodelled("CoreDispZoom", -1);
}

extern "C" long QOR_CALL CoreDispCopyScreen(long display, long a1, long a2, long a3, long a4,
                                            long a5, long a6) {
    standin::LogCall("CoreDispCopyScreen",
                     {Arg::Int(display), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4),
                      Arg::Int(a5), Arg::Int(a6)});
    return Unmodelled("CoreDispCopyScreen", -1);
}

extern "C" long QOR_CALL CoreDispSetRoi(long display, long a1, long a2, long a3, long a4) {
    standin::LogCall("CoreDispSetRoi",
                     {Arg::Int(display), Arg::Int(a1), Arg::Int(a2), Arg::Int(a3), Arg::Int(a4)});
    return Unmodelled("CoreDispSetRoi", -1);
}

extern "C" long QOR_CALL CoreDispSetTitle(long display, const char* title) {
    standin::LogCall("CoreDispSetTitle", {Arg::Int(display), Arg::Str(title)});
    return Unmodelled("CoreDispSetTitle", -1);
}

extern "C" long QOR_CALL CoreDispSelectExternal(long display, long buffer) {
    standin::LogCall("CoreDispSelectExternal", {Arg::Int(display), Arg::Int(buffer)});
    return Unmodelled("CoreDispSelectExternal", -1);
}

extern "C" long QOR_CALL CoreDispDeselectExternal(long display, long buffer) {
    standin::LogCall("CoreDispDeselectExternal", {Arg::Int(display), Arg::Int(buffer)});
    return Unmodelled("CoreDispDeselectExternal", -1);
}
