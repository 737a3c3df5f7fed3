// The base part of every VGA system: its settings words and the base implementation of the
// system, buffer and display operations.
#pragma once

#include "vga/InstanceTables.h"

class CommandContext;
class ErrorRecord;
class VgaDriver;

// No operation declared here is virtual, so a call through a VgaSystemBase pointer runs this
// class's version even if a derived class declares the same name. MapBufferToCore and
// UnmapBufferFromCore, inherited with empty bodies, are the overridable hooks.
class VgaSystemBase : public InstanceTables {
public:
    VgaSystemBase(long deviceNumber, long initFlags, long* status, VgaDriver* owner,
                  ErrorRecord& rec);
    // Virtual through InstanceTables, the type by which VgaSystemDriver::FreeSystem deletes a
    // system.
    ~VgaSystemBase() override;

    // Operations take the arguments of their function code less the system id, and the
    // calling thread's record.
    long InquireSystem(long item, void* result, ErrorRecord& rec);
    long ControlSystem(long item, long value, ErrorRecord& rec);

    long AllocChildBufferBand(long parent, long band, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec);
    long AllocChildBuffer(long parent, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec);
    long CreateBuffer(long sizeX, long sizeY, long format, long attribute, long* newId, void* data, ErrorRecord& rec);
    // Seven long arguments stand in a row here, so the compiler cannot catch two in the wrong
    // order.
    long AllocBuffer(long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec);
    long FreeBuffer(long buffer, ErrorRecord& rec);
    // The array has no type or length of its own, so the caller must make it fit the other
    // arguments.
    long TransferBufferRectB(long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec);
    long TransferBufferRectA(long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec);
    long TransferBufferRectExB(long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec);
    long TransferBufferRectExA(long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec);
    long InquireBuffer(long buffer, long item, void* result, ErrorRecord& rec);
    // The value is a double, so a fraction reaches this call intact; ControlSystem and
    // ControlDisplay take a long, which would cut 1.5 to 1.
    long ControlBuffer(long buffer, long item, double value, ErrorRecord& rec);

    long AllocDisplay(void* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec);
    long FreeDisplay(long display, ErrorRecord& rec);
    long ZoomDisplay(long display, long zoomX, long zoomY, ErrorRecord& rec);
    long PanDisplay(long display, long panX, long panY, ErrorRecord& rec);
    long SelectDisplay(long display, long buffer, long option, ErrorRecord& rec);
    long SetDisplayLut(long display, long i1, long i2, long i3, void* lut, ErrorRecord& rec);
    long SetDisplayKey(long display, long keyMode, long keyCondition, long keyMask, long keyColor, ErrorRecord& rec);
    long InquireDisplay(long display, long item, void* result, ErrorRecord& rec);
    long UpdateDisplayArea(long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec);
    long ControlDisplay(long display, long item, long value, ErrorRecord& rec);
    // The separate name keeps calls unambiguous: as an overload of ControlDisplay, an int value
    // would convert equally well to long or double.
    long ControlDisplayDouble(long display, long item, double value, ErrorRecord& rec);
    // The function arrives as void*, so the compiler checks neither its signature nor its calling
    // convention.
    long HookDisplayFunction(long display, long hookType, void* function, void* userData, void* callerAddress, ErrorRecord& rec);
    long SelectDisplayWindow(long display, long buffer, long window, long windowFlag, ErrorRecord& rec);
    long ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec);
};
