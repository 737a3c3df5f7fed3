// The full VGA system object: the base system plus the live display engine's settings and
// system items, and the extended implementation of its operations, used while the system's
// extended mode is on.
#pragma once

#include <windows.h>

#include <atomic>

#include "command/FunctionCodes.h"
#include "live/geometry/GeometryRecord.h"
#include "live/geometry/Rect.h"
#include "live/geometry/SurfaceLossProbe.h"
#include "live/surfaces/SurfaceTable.h"
#include "live/system/ImageModuleLinks.h"
#include "live/system/LibrarySystemLink.h"
#include "live/system/LiveGrabState.h"
#include "live/system/SyncEventPair.h"
#include "vga/system/VgaSystemBase.h"

class DisplayState;
class ExtendedDisplayRecord;
class HostBufferRecord;
struct WindowEventRecord;

// The engine's qor.ini switches (section "Vga"). Booleans are 0 or 1; an absent key keeps
// the built-in default.
struct VgaSystemSettings {
    long pseudoLiveGrabWithDDraw = 1;
    long hookEndOfGrabForLiveGrabInUnderlay = 1;
    long listOfForbiddenPseudoLiveGrabModes = 0;
    long liveGrabNoTearingEnabled = 0;
    long liveGrabNoTearingModeFieldBasedEnabled = 0;
    long pseudoWithBufferAttachmentEnabled = 1;
    long pseudoLiveGrabEnabled = 1;
    long liveGrabEnabled = 1;
    long topMostWindowAutoDetectionEnabled = 1;
    // Only the value 1 turns enhanced window tracking on.
    long enhancedWindowTracking = 0;
    long liveGrabInVgaEnabled = 1;
    long emulateOmbrix = 0;
    long emulateTiramo2MC = 0;
};

class VgaSystem final : public VgaSystemBase {
public:
    static constexpr int kMessageCount = 7;
    // The init-flags bit of a system whose window tracking is not the enhanced one.
    static constexpr long kPlainTrackingFlag = 0x80000;

    // Leaves 0 in the status word when made, 202 when its tables could not be allocated and
    // 237 when the core is older than 5.0. The caller deletes the object on any other status.
    VgaSystem(long deviceNumber, long initFlags, long* status, VgaDriver* owner, ErrorRecord& rec);
    ~VgaSystem() override;

    bool ExtendedMode() const { return extendedMode_ != 0; }
    void SetExtendedMode(bool on) { extendedMode_ = on ? 1 : 0; }

    const VgaSystemSettings& Settings() const { return settings_; }
    // The names of the engine's window messages, in the order they are registered.
    static const char* MessageName(int index);
    UINT RegisteredMessage(int index) const;
    long TrackingFlags() const { return trackingFlags_; }
    long SystemType() const { return systemType_; }
    bool GrabberSystem() const { return grabberSystem_ != 0; }
    long DisplayDeviceCount() const { return displayDeviceCount_; }
    bool DebugHost() const { return debugHost_ != 0; }
    bool ConstructionFailed() const { return constructionFailed_ != 0; }

    long InquireSystem(long item, void* result, ErrorRecord& rec);
    long ControlSystem(long item, long value, ErrorRecord& rec);
    // What InquireSystem writes for the item; 0 when it writes nothing.
    long InquireSystemValue(long item, ErrorRecord& rec);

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
    long SelectDisplayWindow(long display, long buffer, long window, ErrorRecord& rec);
    long ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec);

    // --- Buffers (host delegation and explicit pixel formats) ---
    long AllocFormattedBuffer(long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec);
    long AllocHostBuffer(long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec);
    // A record of this system's table over the default host system's buffer `host`, its id in
    // `id`; null after recording why, with `host` freed.
    HostBufferRecord* AdoptHostBuffer(long host, long* id, ErrorRecord& rec);
    long AllocHostChildBufferBand(long parent, long band, long offsetX, long offsetY, long sizeX, long sizeY, long* newId, ErrorRecord& rec);
    long AllocHostChildBuffer(long parent, long offsetX, long offsetY, long sizeX, long sizeY, long* newId, ErrorRecord& rec);
    void FreeHostBuffer(HostBufferRecord* record);
    long InquireBufferValue(long buffer, long item, ErrorRecord& rec);
    // The extended display showing the buffer (mode 0: the first in id order); 0 when none.
    long FindDisplaysShowingBuffer(ErrorRecord& rec, long buffer, long* display, long* offsetX, long* offsetY, long* count, long* sameSize, long mode);
    // Null for an id that is no host-delegated buffer.
    HostBufferRecord* HostRecord(long buffer) const;

    // --- Extended displays ---
    long AllocDisplayByFormat(void* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec);
    long AllocWindowedDisplay(const char* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec);
    long AllocSecondKindDisplay(const char* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec);
    void FreeWindowedDisplay(long display, ErrorRecord& rec);
    void FreeSecondKindDisplay(long display, ErrorRecord& rec);
    long SetWindowedOverlayKey(long display, long keyMode, long keyCondition, long keyMask, long keyColor, ErrorRecord& rec);
    long InquireWindowedDisplay(long display, long item, void* result, ErrorRecord& rec);
    long InquireDisplayValue(long display, long item, ErrorRecord& rec);
    long SelectCommon(long display, long buffer, long window, long option, ErrorRecord& rec);
    // Reports one of the display errors 5102 to 5105 (code 0 only clears the core's error)
    // unless the holder already holds a code; the code is stored in the holder.
    void ReportDisplayError(long* holder, long code);

    // --- Selection on extended displays and their window-event hooks ---
    long SelectOnSecondKindDisplay(long display, long buffer, long window, ErrorRecord& rec);
    long SelectOnWindowedDisplay(long display, long buffer, long window, ErrorRecord& rec);
    long SelectOnPassThroughDisplay(long display, long buffer, CommandContext& context, ErrorRecord& rec);
    void RegisterWindowEventHooks(long display, ErrorRecord& rec);
    void UnregisterWindowEventHooks(long display, ErrorRecord& rec);
    void InstallWindowStateHooks(long display, ErrorRecord& rec);
    void RemoveWindowStateHooks(long display, ErrorRecord& rec);
    void HandlePostWindowEvent(DisplayState* state, const WindowEventRecord* event, ErrorRecord& rec);
    void HandlePostWindowEventLight(DisplayState* state, const WindowEventRecord* event, ErrorRecord& rec);
    void TrackPreWindowEvent(const WindowEventRecord* event, ErrorRecord& rec);
    void TrackPostWindowEvent(const WindowEventRecord* event, ErrorRecord& rec);

    // --- Region update and drawing of extended displays ---
    long UpdateDisplayRegion(long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec);
    long UpdateSecondKindRegion(long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec);
    void ConvertSelectedBuffer(long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec);
    void DrawRegionGdi(long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec);
    void DrawRegionDirect(long display, long x, long y, long sizeX, long sizeY, const WindowEventRecord* event, ErrorRecord& rec);
    void RedrawDisplay(long display, const WindowEventRecord* event, ErrorRecord& rec);
    void DrawRegionAlternate(long display, long x, long y, long sizeX, long sizeY, const WindowEventRecord* event, ErrorRecord& rec);
    void DrawRegionPieces(DisplayState* state, const Rect& source, const Rect& piece, double zoomX, double zoomY, ErrorRecord& rec);
    void CopyRegionPiece(DisplayState* state, long source, long sourceX, long sourceY, long destX, long destY, long sourceWidth, long sourceHeight, long destWidth, long destHeight, long control3018, long viewMode, long viewParameter, ErrorRecord& rec);

    // --- Key colour and direct mode of extended displays ---
    void SetupKeyColor(long display, long full, ErrorRecord& rec);
    // The caller flag is 1 only from the display-LUT path.
    void UpdateAfterWindowEvent(long display, const WindowEventRecord* event, long callerFlag, ErrorRecord& rec);
    long CanUseDirectPath(long display, long callerFlag, ErrorRecord& rec);
    long CheckDirectPathPlacement(long display, ErrorRecord& rec);
    void EnterDirectMode(long display, ErrorRecord& rec);
    void LeaveDirectMode(long display, ErrorRecord& rec);
    bool IsFirstKindDisplay(long display, ErrorRecord& rec);

    // --- Controls and inquiries of extended displays ---
    long ControlWindowedDisplay(long display, long item, long value, ErrorRecord& rec);
    long SetLiveGrabEnabled(long display, long value, ErrorRecord& rec);
    long SetWindowSizeTracking(long display, long value, ErrorRecord& rec);
    void UpdateWindowRegionBuffer(long libraryDisplay, ErrorRecord& rec);
    long SetWindowThreadPriority(long display, long level, ErrorRecord& rec);

    // --- Hook multiplexer and pass-through remote functions ---
    // The 22-word hook table of the display's state (mode as GetDisplayState); null without one.
    long* GetHookTable(ErrorRecord* rec, long display, int mode);
    long SetDisplayHook(long display, long type, void* function, void* data, int slot, ErrorRecord& rec);
    long SetPassThroughHook(long display, long type, void* function, void* data, ErrorRecord& rec);
    void DispatchHooks(const WindowEventRecord* info, void* userData, ErrorRecord& rec);
    long InquireUserHook(long display, long item, void* result, int slot, ErrorRecord& rec);
    long InquireInternalHook(long display, long item, void* result, ErrorRecord& rec);
    long PassThroughRemoteFunction(long display, CommandContext& context, ErrorRecord& rec);
    long ReselectBuffer(long display, ErrorRecord& rec);
    long RedrawWindowedDisplay(long display, ErrorRecord& rec);

    // --- Grab buffers and the active view of a selection ---
    void SelectForLiveGrab(DisplayState* state, ErrorRecord& rec);
    void LoadImageModules(DisplayState* state, ErrorRecord& rec);
    ImageModuleLinks& ImageModules() { return imageModules_; }
    // The word of the live-grab context: the grab buffer is an associated one in video memory.
    long AssociatedInVideoMemory() const { return associatedInVideoMemory_; }

    // Frees every extended display as the display free would, when the system goes.
    void FreeExtendedDisplays(ErrorRecord& rec);
    // The record of an extended display; null for a base display or a free id.
    ExtendedDisplayRecord* ExtendedRecord(long display) const;

    // The buffer still has the size, element bits, bands and type recorded at its selection.
    bool IsSameBufferShown(long buffer, const DisplayState* state, ErrorRecord& rec);
    // Mode 1: by display id; mode 2: by library display. Null otherwise or when none.
    DisplayState* GetDisplayState(ErrorRecord* rec, long id, int mode);
    void SetDisplayState(ErrorRecord* rec, long display, DisplayState* state, int mode);
    long IsDisplayWindowThread(long display, ErrorRecord& rec);
    long IsWindowedDisplay(long display, ErrorRecord& rec);
    bool IsSecondKindDisplay(long display, ErrorRecord& rec);

    LibrarySystemLink& Link() { return link_; }
    SurfaceTable& Surfaces() { return surfaces_; }
    const LiveGrabState& LiveGrab() const { return liveGrab_; }
    GeometryRecord& Geometry() { return geometry_; }
    long SurfaceDisplays() const { return surfaceDisplays_; }
    long PlainDisplays() const { return plainDisplays_; }
    long SharedLibraryDisplay() const { return sharedDisplay_; }
    bool UseDDrawUnderlay() const { return useDDrawUnderlay_ != 0; }

    // --- No-tearing check of a live grab ---
    // The live window fits the geometry record's zoomed source (read by the live-grab drawing).
    bool IsNoTearingGeometryValid() const;

    // --- The window-event hooks of selected displays (callbacks on the raising thread) ---
    // Before and after handlers of one event, light or full as the system draws; `phase` 0
    // is before the event. The state hooks learn the window threads.
    void RunWindowEventHook(const WindowEventRecord* event, int phase, ErrorRecord& rec);
    void RunWindowStateHook(const WindowEventRecord* event, int phase, ErrorRecord& rec);
    // The selection of a buffer that the engine takes over (`plain`: on a plain display), under
    // the display lock; its select and deselect halves.
    void SelectTakenOver(DisplayState* state, long buffer, long window, bool plain, ErrorRecord& rec);
    void ShowTakenOver(DisplayState* state, long buffer, long window, long shown, bool plain, ErrorRecord& rec);
    void DeselectTakenOver(DisplayState* state, bool plain, ErrorRecord& rec);
    // The displays of each kind that show a buffer the engine took over.
    long SurfaceDisplaysShowing() const { return surfaceDisplaysShowing_; }
    long PlainDisplaysShowing() const { return plainDisplaysShowing_; }

private:
    // The allocation's body: the id may be -1 after a child display answered -1.
    void AllocDisplayOnce(const char* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec);
    // Turns the -1 of a refused child display into id 0 and its error.
    static void SettleChildRefusal(long* newId, ErrorRecord& rec);
    void ReleaseSharedResourcesIfLast();
    bool KeyingAdapterChecks(long flags, ErrorRecord& rec);
    void DeleteExtendedRecord(long display, ExtendedDisplayRecord* record);
    // The host buffers and the format buffers that the system still holds, when it goes.
    void ReleaseHostBuffers();

    void ReadFirstSettings();
    void ReadSecondSettings();
    // Underlay by DirectDraw needs the maker's adapters only, and one of them on Windows 9x.
    static bool UnderlayPossible();

    VgaSystemSettings settings_;
    unsigned char constructionFailed_ = 0;
    HMODULE kernel32_ = nullptr;
    FARPROC tryEnterCriticalSection_ = nullptr;
    long extendedMode_ = 0;
    long trackingFlags_ = VALUE_DEFAULT;
    UINT messages_[kMessageCount] = {};
    long systemType_ = 0;
    unsigned char grabberSystem_ = 0;
    long displayDeviceCount_ = 0;
    // System items 2075, 2135, 3217 and 2137.
    unsigned char alternativeDrawing_ = 0;
    unsigned char useDDrawUnderlay_ = 0;
    unsigned char useDirectDraw_ = 1;
    long userValue_ = VALUE_DEFAULT;
    unsigned char debugHost_ = 0;

    LibrarySystemLink link_;
    ImageModuleLinks imageModules_;
    long exclusiveSurfaceDisplays_ = 0;
    long exclusivePlainDisplays_ = 0;
    long surfaceDisplays_ = 0;
    long surfaceDisplaysShowing_ = 0;
    long sharedDisplay_ = 0;
    long directModeDisplay_ = 0;
    unsigned char directMode_ = 0;
    long plainDisplays_ = 0;
    long plainDisplaysShowing_ = 0;
    SurfaceTable surfaces_;
    SyncEventPair syncEvents_;
    LiveGrabState liveGrab_;
    GeometryRecord geometry_;
    long messageBlock_[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    SurfaceLossProbe lossProbe_;
    CRITICAL_SECTION directModeLock_;
    long associatedInVideoMemory_ = 0;
    // The thread whose formatted buffer's library buffer is being made on this system.
    std::atomic<DWORD> formattedSourceThread_{0};
};
