// The extended operations that this system does not specialise: each passes its call to the
// base operation of the same name, so that a system in extended mode behaves as one in base
// mode. An extended implementation replaces its line here.
#include "live/VgaSystem.h"

// The qualified VgaSystemBase:: name calls the base body directly and bypasses virtual dispatch; a
// plain call to the same name would resolve to this method again and recurse without end. The
// base's status goes back to the caller unchanged.
long VgaSystem::AllocChildBufferBand(long parent, long band, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) { return VgaSystemBase::AllocChildBufferBand(parent, band, sizeX, sizeY, offsetX, offsetY, newId, rec); }
// Sizes come before offsets, and all four are long, so a swapped pair would still compile. The
// order has to be kept by hand against the base declaration.
long VgaSystem::AllocChildBuffer(long parent, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) { return VgaSystemBase::AllocChildBuffer(parent, sizeX, sizeY, offsetX, offsetY, newId, rec); }
// Here newId stands before data, while AllocBuffer takes memoryWord before newId; keep the two
// orders apart when editing either line.
long VgaSystem::CreateBuffer(long sizeX, long sizeY, long format, long attribute, long* newId, void* data, ErrorRecord& rec) { return VgaSystemBase::CreateBuffer(sizeX, sizeY, format, attribute, newId, data, rec); }
long VgaSystem::AllocBuffer(long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec) { return VgaSystemBase::AllocBuffer(bands, sizeX, sizeY, type, attribute, location, pitch, memoryWord, newId, rec); }
long VgaSystem::FreeBuffer(long buffer, ErrorRecord& rec) { return VgaSystemBase::FreeBuffer(buffer, rec); }
// The B and A transfers have identical signatures, so a line that crossed over to the other base
// method would compile without a warning.
long VgaSystem::TransferBufferRectB(long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) { return VgaSystemBase::TransferBufferRectB(buffer, x, y, sizeX, sizeY, array, rec); }
long VgaSystem::TransferBufferRectA(long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) { return VgaSystemBase::TransferBufferRectA(buffer, x, y, sizeX, sizeY, array, rec); }
// The six numbers are passed by position and are not interpreted here; their meaning is settled by
// the base method.
long VgaSystem::TransferBufferRectExB(long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) { return VgaSystemBase::TransferBufferRectExB(buffer, i1, i2, i3, i4, i5, i6, array, rec); }
long VgaSystem::TransferBufferRectExA(long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) { return VgaSystemBase::TransferBufferRectExA(buffer, i1, i2, i3, i4, i5, i6, array, rec); }
// The untyped result pointer is handed on without being read or written, so the base decides how
// many bytes an item fills.
long VgaSystem::InquireBuffer(long buffer, long item, void* result, ErrorRecord& rec) { return VgaSystemBase::InquireBuffer(buffer, item, result, rec); }
long VgaSystem::ControlBuffer(long buffer, long item, double value, ErrorRecord& rec) { return VgaSystemBase::ControlBuffer(buffer, item, value, rec); }
long VgaSystem::AllocDisplay(void* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec) { return VgaSystemBase::AllocDisplay(format, displayNumber, initFlags, newId, rec); }
long VgaSystem::FreeDisplay(long display, ErrorRecord& rec) { return VgaSystemBase::FreeDisplay(display, rec); }
long VgaSystem::ZoomDisplay(long display, long zoomX, long zoomY, ErrorRecord& rec) { return VgaSystemBase::ZoomDisplay(display, zoomX, zoomY, rec); }
long VgaSystem::PanDisplay(long display, long panX, long panY, ErrorRecord& rec) { return VgaSystemBase::PanDisplay(display, panX, panY, rec); }
// FreeBuffer calls this with buffer 0 and option 0 when a display still shows the buffer that is
// about to go.
long VgaSystem::SelectDisplay(long display, long buffer, long option, ErrorRecord& rec) { return VgaSystemBase::SelectDisplay(display, buffer, option, rec); }
long VgaSystem::SetDisplayLut(long display, long i1, long i2, long i3, void* lut, ErrorRecord& rec) { return VgaSystemBase::SetDisplayLut(display, i1, i2, i3, lut, rec); }
long VgaSystem::SetDisplayKey(long display, long keyMode, long keyCondition, long keyMask, long keyColor, ErrorRecord& rec) { return VgaSystemBase::SetDisplayKey(display, keyMode, keyCondition, keyMask, keyColor, rec); }
long VgaSystem::InquireDisplay(long display, long item, void* result, ErrorRecord& rec) { return VgaSystemBase::InquireDisplay(display, item, result, rec); }
long VgaSystem::UpdateDisplayArea(long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec) { return VgaSystemBase::UpdateDisplayArea(display, x, y, sizeX, sizeY, rec); }
long VgaSystem::ControlDisplay(long display, long item, long value, ErrorRecord& rec) { return VgaSystemBase::ControlDisplay(display, item, value, rec); }
// The double has its own entry point, so a fractional value is not cut to a long on its way
// through ControlDisplay.
long VgaSystem::ControlDisplayDouble(long display, long item, double value, ErrorRecord& rec) { return VgaSystemBase::ControlDisplayDouble(display, item, value, rec); }
// The function, user data and caller address are passed on as raw pointers; this layer keeps no
// copy and takes no ownership.
long VgaSystem::HookDisplayFunction(long display, long hookType, void* function, void* userData, void* callerAddress, ErrorRecord& rec) { return VgaSystemBase::HookDisplayFunction(display, hookType, function, userData, callerAddress, rec); }
// The one call here that adds something: the base takes an extra argument before the error record,
// and this signature fixes it at 1.
long VgaSystem::SelectDisplayWindow(long display, long buffer, long window, ErrorRecord& rec) { return VgaSystemBase::SelectDisplayWindow(display, buffer, window, 1, rec); }
// The context travels by reference, so whatever the base writes into it is seen by the caller.
long VgaSystem::ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec) { return VgaSystemBase::ExecuteRemoteFunction(context, rec); }
