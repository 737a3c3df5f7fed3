// The base part of every VGA system: its settings words and the base implementation of the
// system, buffer and display operations.
#pragma once

#include <cstdint>

#include "vga/system/InstanceTables.h"

class BoardOutputs;
class CommandContext;
class DDrawDevice;
class DualScreen;
class DDrawSurface;
class ErrorRecord;
class VgaBufferRecord;
class VgaDisplay;
class VgaDriver;

class VgaSystemBase : public InstanceTables {
public:
    // Adapter indexes that name an adapter; any other value names none.
    static constexpr long kMaxAdapters = 16;

    VgaSystemBase(long deviceNumber, long initFlags, long* status, VgaDriver* owner,
                  ErrorRecord& rec);
    ~VgaSystemBase() override;

    // Operations take the arguments of their function code less the system id, and the
    // calling thread's record.
    long InquireSystem(long item, void* result, ErrorRecord& rec);
    long ControlSystem(long item, long value, ErrorRecord& rec);
    // The items that neither of the two above knows: true when answered (or passed to the
    // core); with `report` set a refusal is recorded in `rec`.
    bool InquireVgaSystem(long item, void* result, ErrorRecord* rec, bool report);
    bool ControlVgaSystem(long item, long value, ErrorRecord* rec, bool report);

    long AllocChildBufferBand(long parent, long band, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec);
    long AllocChildBuffer(long parent, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec);
    long CreateBuffer(long sizeX, long sizeY, long format, long attribute, long* newId, void* data, ErrorRecord& rec);
    long AllocBuffer(long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec);
    long FreeBuffer(long buffer, ErrorRecord& rec);
    long TransferBufferRectB(long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec);
    long TransferBufferRectA(long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec);
    long TransferBufferRectExB(long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec);
    long TransferBufferRectExA(long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec);
    long InquireBuffer(long buffer, long item, void* result, ErrorRecord& rec);
    long ControlBuffer(long buffer, long item, double value, ErrorRecord& rec);
    // The buffer items that the two above do not keep themselves; true when answered (or
    // taken by the buffer's core buffer). With `report` a refusal is recorded in `rec`.
    bool InquireVgaBuffer(long buffer, long item, void* result, ErrorRecord* rec, bool report);
    bool ControlVgaBuffer(long buffer, long item, double value, ErrorRecord* rec, bool report);
    // The attribute word that an allocation of `bands` bands with the caller's word makes.
    uint32_t CompleteBufferAttributes(long bands, uint32_t attribute);
    // The core buffer over a new buffer's memory, and its release before the free.
    void MapBufferToCore(long buffer, ErrorRecord& rec) override;
    void UnmapBufferFromCore(long buffer, ErrorRecord& rec) override;
    // Frees every buffer the system still holds, children before their parents, core buffers
    // and memory included.
    void ReleaseAllBuffers();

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
    long ControlDisplayDouble(long display, long item, double value, ErrorRecord& rec);
    long HookDisplayFunction(long display, long hookType, void* function, void* userData, void* callerAddress, ErrorRecord& rec);
    long SelectDisplayWindow(long display, long buffer, long window, long windowFlag, ErrorRecord& rec);
    long ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec);
    // Remote function 0x6001: the buffer (0 ends the use) handed out without a window; the
    // address of the display's information block goes to `block`, 0 when refused.
    long RemoteSelectWithoutWindow(long display, long buffer, int32_t* block, ErrorRecord& rec);
    // Remote function 0x6005: a desktop rectangle into the shown buffer.
    long RemoteCopyScreen(long display, long x, long y, long width, long height, long destX,
                          long destY, ErrorRecord& rec);
    // Selects the buffer (null: deselects) into the user's window; false after recording 263
    // (266 when deselecting).
    bool RemoteSelectInWindow(VgaDisplay* record, VgaBufferRecord* buffer, HWND window,
                              ErrorRecord& rec);
    long RemoteSelectInWindowRequest(CommandContext& context, ErrorRecord& rec);
    // The maker's display drivers pan and zoom the desktop itself; 1 when done, 0 after
    // recording an error.
    long HardwarePan(VgaDisplay* record, long x, long y, ErrorRecord& rec);
    long HardwareZoom(VgaDisplay* record, long factorX, long factorY, ErrorRecord& rec);

    // Takes the adapter index and the depth of its desktop: the DirectDraw primary surface's
    // when the adapter has one, else the screen's.
    void QueryScreenDepth(long adapterIndex);
    // The display's record, its library-wide id asked first when still unknown.
    DisplayTableEntry* GetDisplayRecord(long display);
    VgaDisplay* DisplayRecord(long display);
    // The record's own display items; true when answered. With `report` a refusal is
    // recorded in `rec`.
    bool InquireVgaDisplay(VgaDisplay* record, long item, void* result, ErrorRecord& rec,
                           bool report);
    // Releases every display the system still holds, as the display free does: their windows
    // and window threads go before the buffers they show.
    void ReleaseAllDisplays();
    // The library-wide id of this system, asked once; 0 when the core gives none.
    long GetLibrarySystemId();
    // The DirectDraw device of the system's adapter, or null (also for an index that names
    // no adapter).
    DDrawDevice* Device() const;

    // Settings words (control values -9997 and -9999).
    long DirectDrawSwitch() const { return directDraw_; }
    long Item2054Switch() const { return item2054_; }
    long BottomUpDibPreference() const { return bottomUpDib_; }
    long TopDownDibSupport() const { return topDownDibSupport_; }
    long ScreenDepth() const { return screenDepth_; }
    long ColorDibOrientation() const { return colorDibOrientation_; }

private:
    long FrameBufferAddress();
    // Displays on an output of one of the maker's dual-head boards (init flags 0x40200).
    BoardOutputs* Outputs() const;
    DualScreen* OutputTable() const;
    // The board's device index when the output was made; -1 after recording the error.
    long AllocBoardOutput(const char* format, long displayNumber, long initFlags,
                          ErrorRecord& rec);
    void FreeBoardOutputOf(long adapterIndex, long displayNumber, long initFlags);
    void SelectOnBoardOutput(VgaDisplay* record, long buffer, long option, ErrorRecord& rec);
    // True when the item was the board output's (answered or recorded).
    bool ControlBoardOutputOf(VgaDisplay* record, long item, long value, ErrorRecord& rec);
    bool InquireBoardOutputOf(VgaDisplay* record, long item, void* result, ErrorRecord& rec);
    void KeyBoardOutputOf(VgaDisplay* record, long keyMode, long keyColour);
    // A scaler output on a board of its own (an extra device): its colour-conversion buffer is
    // shown on the board's head, under the scaler's keyed image, and not by the window.
    bool IsBoardHead(const VgaDisplay* record) const;
    // The attribute the conversion buffer asks for on the head: the head's own pixel format.
    uint32_t BoardHeadConversionRequest(VgaDisplay* record);
    // Shows the conversion buffer on the head and keys the scaler as the window chooses.
    void ShowConversionOnBoardHead(VgaDisplay* record, ErrorRecord& rec);
    // Before the buffer the head shows is freed: a head left on it would scan freed memory.
    void TakeConversionOffBoardHead(VgaDisplay* record);
    // The colour-conversion buffer (control 3016), the underlay buffer (3031) and the buffer
    // hooks of a display.
    void ControlConversionMode(VgaDisplay* record, long value, ErrorRecord& rec);
    // `again` applies the mode also when it is the present one (from control 3016).
    void ControlUnderlayMode(VgaDisplay* record, long value, ErrorRecord& rec, bool again);
    void ClearConversionToKey(VgaDisplay* record);
    // `keyColourClear`: on a board head the new buffer is cleared to the display's key colour
    // as given (the selection's way) instead of the key record's pixel value.
    bool MakeConversionBuffer(VgaDisplay* record, long from, bool keyColourClear,
                              ErrorRecord& rec);
    bool MakeUnderlayBuffer(VgaDisplay* record, long from, ErrorRecord& rec);
    void FreeConversionBuffer(VgaDisplay* record);
    void FreeUnderlayBuffer(VgaDisplay* record);
    void ReleaseDisplayBuffers(VgaDisplay* record);
    // At a new selection: the conversion and underlay buffers are kept when they have the new
    // buffer's layout, else made again like it (the conversion buffer's drawing copied over).
    void FollowSelectedBuffer(VgaDisplay* record, long library, ErrorRecord& rec);
    // The modified hook of the buffer a display shows (window control 3096), shared by the
    // displays showing the same buffer and counted in the buffer's record.
    void HookShownBuffer(VgaDisplay* record, long buffer);
    void UnhookShownBuffer(VgaDisplay* record);
    // Control 3022: the core's display takes the LUT (the default value resets it).
    void SelectDisplayLut(VgaDisplay* record, long lut, ErrorRecord& rec);
    void SelectOverlayBuffer(VgaDisplay* record, long buffer, VgaBufferRecord* target,
                             ErrorRecord& rec);
    // Releases a record that left the display table, and its window object.
    void ReleaseDisplay(VgaDisplay* record);

    // Releases what a record holds (surface, DIB, heap block, core buffers) and, when it is
    // in the table, its id; the record itself is deleted.
    void DestroyBuffer(VgaBufferRecord* record);
    // Enters a record whose memory was placed and answers its id; a record that was not placed,
    // or for which no id is left (203), is destroyed and 0 answered.
    long EnterBuffer(VgaBufferRecord* record, bool placed, ErrorRecord& rec);
    long AllocDibBuffer(VgaBufferRecord* record, long sizeX, long sizeY, uint32_t attribute,
                        long location, long pitch, uint8_t* memory, ErrorRecord& rec);
    long AllocHeapBuffer(VgaBufferRecord* record, long sizeX, long sizeY, uint32_t attribute,
                         long pitch, bool callerMemory, ErrorRecord& rec);
    long AllocSurfaceBuffer(VgaBufferRecord* record, long sizeX, long sizeY, long type,
                            uint32_t attribute, void* memory, ErrorRecord& rec);
    long AllocChild(long parent, long band, bool bandCall, long sizeX, long sizeY,
                    long offsetX, long offsetY, long* newId, ErrorRecord& rec);
    uint32_t BufferPhysicalAddress(VgaBufferRecord* record);
    // 906's sub-code when the buffer or one of its children is in use by a display (1 overlay,
    // 2 flicker-free), else 0: the free may go ahead.
    long FreeRefusal(long buffer) const;
    // Gives a new buffer its core buffer; false when the core refused it, with the core's
    // error left pending (or 223/1 recorded when it left none), so that the allocation fails.
    bool MapToCore(VgaBufferRecord* record, long buffer, ErrorRecord& rec);
    // Gives a heap buffer's block back to the adapter's heap, once.
    void ReleaseHeapBlock(VgaBufferRecord* record);
    // Tells the display driver of the maker's newer chips about a video-memory surface.
    void NotifySurface(DDrawSurface* surface, bool reg);

    // The maker's dual-head boards as the video-memory map pairs them with map entries: the
    // adapters first, then the boards whose frame buffer is no adapter's (the extra devices).
    long VideoMemoryMapEntries() const;
    // The board paired with an entry, -1 when none; ExtraBoardOfEntry only for the extra
    // entries.
    long BoardOfEntry(long entry) const;
    long ExtraBoardOfEntry(long entry) const;
    long BoardHeadCount(long board) const;
    bool BoardHasCapabilities(long board) const;
    long BoardFrameBufferAddress(long board) const;
    long BoardVideoMemorySize(long board) const;

    long directDraw_ = 0;
    long item2054_ = 0;
    long bottomUpDib_ = 0;
    long topDownDibSupport_ = 0;
    long screenDepth_ = 0;
    long colorDibOrientation_ = 0;
    // The words of items 3103 to 3106.
    long itemWords_[4] = {0, 0, 0, 0};
};

// A new buffer of `system` shaped like the library buffer `buffer`, without the attribute bits
// `clearBits` and with those `request` asks for; its library id, or 0.
long AllocBufferLike(VgaSystemBase& system, long buffer, uint32_t clearBits, uint32_t request,
                     bool clear, double clearValue);

// True when both library buffers have the same bands, size, type and attribute outside
// `mask`; leaves no library error behind that it caused.
bool IsSameBufferLayout(long buffer, long other, uint32_t mask);

// A display shown on an output of one of the maker's dual-head boards (init flags 0x40200).
bool IsBoardOutputDisplay(long initFlags);

// Refuses a control of four values: false, with 224 sub-code 3 recorded when `report` is set.
bool RejectControlEx(long a, long b, long c, long d, ErrorRecord* rec, bool report);
