// The window side of one base display: the window the display is shown in (a top-level window
// of the driver's own class, made and owned by a window thread of the display's own), the
// shown buffer's description, geometry and zoom, the palette, the zoom menu bar, the
// information blocks handed to hook functions, and the values of the window-display controls.
//
// Who deletes it: the display's free operation, or the last call of the window procedure
// that was still running on it when the display was freed (ReleaseDisplayWindowObject).
// The window thread never touches the object after its message loop has ended: what it needs
// then lives in the WindowThreadStart block that it shares with the object.
//
// Threads: commands run on the callers' threads; the window procedure, and so painting of the
// own window, on the window thread. The selection lock serialises selections and the start
// of the window thread; the paint lock keeps the shown-buffer fields from changing under a
// paint (a selection, a deselection or a free takes it only around the change of those fields,
// never while it sends a message to the window thread).
#pragma once

#include <windows.h>

#include <cstdint>

// windowsx.h's macro of that name would take DisplayWindow::SubclassWindow.
#ifdef SubclassWindow
#undef SubclassWindow
#endif

class DDrawClipper;
class DdBlitter;
class ErrorRecord;
class DDrawDevice;
class OverlayKey;
class VgaBufferRecord;
class VgaDisplay;
struct WindowThreadStart;

// What a message event hands the type-4 hook: {window, message, wParam, lParam}.
struct MessageRecord {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// {window, insert-after window, x, y, width, height, flags}
struct WindowPosRecord {
    HWND window;
    HWND insertAfter;
    long x;
    long y;
    long width;
    long height;
    UINT flags;
};

// One entry of a list of region operations; the list ends at the first entry whose mode is 0.
struct RegionOp {
    long left, top, right, bottom;  // for kind 2 the first word is a region handle
    uint32_t kind;                  // 0 client rectangle, 1 screen rectangle, 2 region
    uint32_t mode;                  // a CombineRgn mode
};

// Selection states (DisplaySelectState).
enum DisplaySelectState : long {
    kSelectNone = 0,
    kSelectExternal = 1,
    kSelectExternalDisplayed = 2,
    kSelectOwnWindow = 3,
    kSelectUserWindow = 4,
    kSelectUserWindowDisplayed = 5,
};

class DisplayWindow {
public:
    // Sizes of the three hook information blocks.
    static constexpr int kDisplayInfoBytes = 112;
    static constexpr int kWindowInfoBytes = 160;
    static constexpr int kMessageInfoBytes = 40;
    static constexpr int kClipBufferBytes = 1632;  // a 32-byte header and 100 rectangles
    static constexpr DWORD kStartWaitMs = 10000;
    static constexpr DWORD kStopWaitMs = 10000;
    static constexpr DWORD kExitPollMs = 2000;
    // The longest an update waits for the window thread to finish the paint it is drawing.
    static constexpr DWORD kUpdateWaitMs = 2000;

    DisplayWindow(long systemId, VgaDisplay* owner, DDrawDevice* device, long displayNumber,
                  uint32_t initFlags, const char* format);
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // --- Window and thread (DisplayWindow.cpp, WindowOpenClose.cpp, WindowThread.cpp)
    long OpenWindow(long width, long height, HWND userWindow);
    long CloseWindow(long raiseEvents, long releaseBuffer);
    long DetachUserWindow();
    long StartWindowThread(VgaBufferRecord* buffer, long mode, HWND userWindow);
    void StopWindowThread();
    long GetPaletteMode(long deepLutRequest) const;
    void FillHookInfoIds(VgaBufferRecord* buffer);

    // --- Selection (WindowSelection.cpp)
    long SelectInOwnWindow(VgaBufferRecord* buffer);
    // An overlay-attribute buffer is shown by its DirectDraw overlay surface, over the whole
    // screen area of its size, keyed by the display's key; 1 when DirectDraw did it, else 0
    // with the shown buffer unchanged.
    long ShowOverlayBuffer(VgaBufferRecord* buffer);
    long HideOverlayBuffer(VgaBufferRecord* buffer);
    long SelectBufferInWindow(VgaBufferRecord* buffer, long mode, HWND userWindow);
    // Hands the buffer out for the caller to draw (no window): the address of the 112-byte
    // display block goes to `block` (0 when refused). Null ends the external use.
    long SelectWithoutWindow(VgaBufferRecord* buffer, int32_t* block);

    // --- Geometry (WindowGeometry.cpp)
    void ComputeImageRect(long withClipList);
    void ComputeVisibleClipList();
    void UpdateClipList();
    void UpdateWindowGeometry(long flags);
    void UpdateFrameGeometry(HWND container, HWND top, HWND frame);
    void UpdateWindowOrigin();
    void LayoutWindow(long flags, long events, long frame);
    void SetZoomMapping(HDC dc, POINT* points, int count, long flags) const;
    long ZoomWindow(long factorX, long factorY);
    long Scroll(long x, long y, long code);
    void ConstrainWindowRect(const RECT* proposed, long mode, POINT* offset, RECT* margins);

    // --- Zoom, pan, region of interest, clip region (geometry/)
    long Zoom(long factorX, long factorY);
    long ZoomFloat(double factorX, double factorY, ErrorRecord& rec);
    long Pan(long x, long y);
    long SetRoi(long x, long y, long width, long height);
    void KeepRoiVisible();
    long BuildClipRegion(RegionOp* ops, RGNDATA** buffer, DWORD* size);
    // Inquiries 3156 and 3157: the clip list rebuilt into ClipBufC.
    long InquireClipRegion(long type, void* result);
    // The controls of the view and the palette layout (3056, 3068, 3069); false for other
    // types, with *applied untouched.
    bool ControlView(long type, long value, long repaint, long* previous, long* applied);
    // The controls of the window's state and the overlay surface (WindowStateControls.cpp).
    bool ControlWindowState(long type, long value, long repaint, long* previous, long* applied);
    // The overlay (3093) and underlay (3095) buffers, as buffer record addresses.
    bool ControlComposition(long type, long value, long repaint, long* previous, long* applied);

    // --- Desktop capture into the shown buffer (capture/WindowCapture.cpp): 1 when the
    // pixels were stored, 0 when refused or failed (then the buffer is untouched).
    long CopyScreenToBuffer(long x, long y, long width, long height, long destX, long destY);
    long CaptureScreenRect(const RECT& screen, const BITMAPINFO* header, uint8_t* memory,
                           HPALETTE palette, POINT dest, long paletteIndices);
    HBITMAP CopyScreenToBitmap(const RECT& screen, long maxWidth, long maxHeight);
    long StoreBitmapInBuffer(HBITMAP bitmap, const BITMAPINFO* header, uint8_t* memory,
                             HPALETTE palette, POINT dest, long paletteIndices);

    // --- Painting (WindowPainting.cpp)
    long Paint(long x, long y, long width, long height, long imageCoordinates, HDC dc,
               HRGN updateRegion, long validate);
    long DrawImage(HDC dc, long x, long y, long width, long height, RegionOp* ops);
    long ShowModifiedArea(long x, long y, long width, long height);
    // The overlay's GDI pass over the image (DrawImage).
    long DrawOverlayByGdi(HDC dc, long x, long y, long width, long height);
    long UpdateBufferArea(long x, long y, long width, long height);

    // --- Shown image and palette (WindowPalette.cpp)
    long BuildBitmapInfo(HBITMAP section);
    long ReleaseShownBuffer();
    void UpdateShownImage(long x, long y, long width, long height, long mode);
    void CreateBlitters(long source, long target, long x, long y, long width, long height);
    void ReduceToColorCube(long x, long y, long width, long height);
    long AllocPalette();
    void FreePalette();
    long BuildPalette();
    void RealizeGreyPalette();
    long CreateDisplayPalette();
    void BuildColorCubePalette(long bands, long first, long count, const uint8_t* colours);
    void BuildGreyRampPalette(long bands, long first, long count, const uint8_t* colours);
    void SetDibSectionColorTable(BITMAPINFO* header, HBITMAP section);
    long UpdatePalette(long bands, long first, long count, const uint8_t* colours);
    long RemapPaletteIndices();
    void BuildPalIndexTable(BITMAPINFO* header, long entries, long entrySize);

    // --- Control and Inquire (WindowControl.cpp)
    long Control(long type, long value, long repaint, long* previous);
    long Inquire(long type, void* result);
    void UpdateEraseFlags();

    // --- Menus (WindowMenus.cpp)
    void BuildMenus();
    void TakeDownMenus();
    void ToggleMenuBar();
    void ToggleTitleBar();
    void UpdateSystemMenuItems(long state);
    void RestoreTitleBar();

    // --- Window procedure body (ShowMainWndProc.cpp)
    LRESULT OnShowMainWndMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // --- User hooks and vertical sync (hooks/)
    // The previous function of the type (0 when none); other types answer `data`.
    uintptr_t HookFunction(long type, void* function, void* data);
    // For type 4, value2 is the address of a MessageRecord.
    void RaiseHookEvent(long type, long event, long x, long y, long width, long height,
                        long value1, long value2);
    void ReportMenuSelect(HMENU menu, WPARAM item, long type);
    // Inquiries of the hook functions and their data; false for other types.
    bool InquireHook(long type, long* value);
    // The vertical-sync thread's loop; runs until the stop event of its start is signalled.
    void VSyncLoop();
    // Sets the named event's gate (control 3159) and lets one waiting call through (3160).
    void SetVSyncGate(long value);
    void ReleaseVSyncGate();

    // The erase rule of InvalidateRect and the update rule that follows it.
    BOOL EraseOnInvalidate() const;
    void ApplyUpdateRule();
    // The window whose system menu, caption and z order are the display's.
    HWND OuterWindow() const;

    // True once `ReleaseDisplayWindowObject` found the object busy: the last window
    // procedure call deletes it.
    bool DeletePendingSet() const { return deletePending_ == -9997; }

    // --- User windows (subclass/): selection, subclassing, the hook procedures' bodies, the
    // automatic child displays of an MDI client
    long SelectInUserWindow(VgaBufferRecord* buffer, HWND userWindow);
    long OpenUserWindow(HWND userWindow);
    void SubclassUserWindows();
    long UnsubclassUserWindows();
    WNDPROC SubclassWindow(int role, HWND window, WNDPROC newProc, WNDPROC driverProc);
    WNDPROC GetOriginalWndProc(HWND window) const;
    WNDPROC GetPendingWndProc(HWND window) const;
    bool HasPendingWindow(HWND window) const;
    bool RemovePendingWindowEntry(HWND window);
    static LRESULT CallOriginalWndProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam);
    void CreateChildDisplays();
    DisplayWindow* CreateChildDisplay(HWND child);
    void ReleaseChildDisplays();
    void SetPalettePriority(HWND topLevel, HWND activeFrame);
    void RealizePaletteOn(HWND window);
    // The place a WM_WINDOWPOSCHANGED reports, kept as the window's last known place.
    void RememberWindowPos(const WINDOWPOS& pos);
    void ReportIconicChange(HWND window, long type, long mode);
    // Whether the children of `parent` reach outside the area (`rect` when no window is
    // given, else WorkArea; `window` itself counted at `rect`), so that it shows a horizontal
    // and a vertical scroll bar; and what the MDI client's real scroll bars tell of that.
    void TestChildWindowOverlap(HWND parent, HWND window, const RECT* rect, long* horizontal,
                                long* vertical);
    void ReportMdiClientScrollBars(HWND client);
    void OnHookWndMessage(HWND window, UINT& message, WPARAM& wParam, LPARAM& lParam,
                          WNDPROC& slot, LRESULT& result);
    void OnHookMDIFrameMessage(HWND window, UINT& message, WPARAM& wParam, LPARAM& lParam,
                               WNDPROC& slot, LRESULT& result);
    void OnHookParentWndMessage(HWND window, UINT& message, WPARAM& wParam, LPARAM& lParam,
                                WNDPROC& slot, LRESULT& result);
    void OnHookMDIClientMessage(HWND window, UINT& message, WPARAM& wParam, LPARAM& lParam,
                                WNDPROC& slot, LRESULT& result);
    // True when no exported window procedure runs on the object.
    bool Idle() const {
        return useCountShowMain_ == 0 && useCountHookWnd_ == 0 && useCountHookMdiFrame_ == 0 &&
               useCountHookParent_ == 0 && useCountHookMdiClient_ == 0;
    }

    // --- Window tracking through the system-hook DLL (tracking/)
    void RegisterTracking();
    void UnregisterTracking();
    long MessageWndHookProc(uint32_t hookBit, uint8_t* event, const uint32_t* registration);
    void HandleClipListChange(uint32_t hookBit, uint8_t* event, const uint32_t* registration);
    void ReportClipChange(const RGNDATA* clipList, long mode, long forced, long phase);
    void TrackWindowDrag(long dragging, long repaint, long displayDragged);
    void SwitchDragFullWindows(long on);
    // Controls 3084 and 3170, inquiries 3121 and 3170; false for other types.
    bool ControlTracking(long type, long value, long* previous, long* applied);
    bool InquireTracking(long type, long* value);

    // --- Fields (see DisplayWindow.cpp for the defaults)
    uint32_t osMajorVersion_ = 0, osMinorVersion_ = 0, osBuildNumber_ = 0, osPlatform_ = 0;
    DisplayWindow* nextDisplay_ = nullptr;
    DisplayWindow* prevDisplay_ = nullptr;
    bool listed_ = false;
    CRITICAL_SECTION selectionLock_;
    CRITICAL_SECTION paintLock_;
    CRITICAL_SECTION clipListLock_;
    long hookCallDepth_ = 0;
    long ctl3108_ = -9997, ctl3169_ = -9997;
    long updateMode_ = -9999;
    long updateNesting_ = 0;
    long constructed_ = 0;
    DDrawDevice* ddrawDev_;
    VgaDisplay* ownerDisplay_;
    long systemId_;
    long displayNumber_;
    uint32_t initFlags_;
    long ctl3155_ = -9997, ctl3051_ = -9997, ctl3052_ = -9997, ctl3053_ = -9997, ctl3054_ = -9997;
    long ctl3054Set_ = -9999;
    long ctl3055_ = -9997, ctl3073_ = -9997, ctl3057_ = -9997;
    long titleToggleSwitch_ = -9997;
    long ctl3058_ = -9997;
    long menuBarSwitch_ = -9997;
    long ctl3056_ = -9999;
    long ctl3061_ = -9997;
    long captionSwitch_ = -9999, minimizeBoxSwitch_ = -9999, maximizeBoxSwitch_ = -9999;
    long ctl3065_ = -9999;
    long invalidateOnUpdate_ = -9997;
    long ctl3072_ = -9999;
    long alignStepX_ = 1, alignStepY_ = 1;
    long ctl3077_ = -9999, ctl3078_ = -9999, ctl3079_ = -9999, ctl3080_ = -9999;
    long ctl3081_ = 0x10000000;
    long ctl3081Auto_ = -9999;
    long ctl3082_ = -9999;
    long ctl3083_ = 0, ctl3098_ = 0, ctl3084_ = 0;
    long ctl3085_ = -9997;
    long updateWindowAfterInvalidate_ = -9997;
    long ctl3165_ = -9997;
    long ctl3090_ = 0;
    long ctl3091_ = -9999;
    long ctl3092_ = -9997;
    long ctl3096_ = -9999;
    long ctl3094_ = -9997;
    long subclassParents_ = -9997;
    long systemHookTracking_ = -9999;
    long ctl3194_ = -9997;
    long ddrawFailed_ = -9999;
    long ctl3025_ = -9999, ctl3026_ = -9999;
    long ctl3171_ = -9999;
    long ctl3172_ = -9997, callOriginalProc_ = -9997, ctl3175_ = -9997, ctl3180_ = -9997;
    long freeWindowSize_ = -9999;
    long vsyncTargetLine_ = 0;
    // Hook functions and their user data, changed and called under hookLock_.
    CRITICAL_SECTION hookLock_;
    // Serialises setting and removing the vertical-sync hook, with the wait for its thread.
    CRITICAL_SECTION vsyncLock_;
    void* displayHookFn_ = nullptr;
    void* displayHookData_ = nullptr;
    void* messageHookFn_ = nullptr;
    void* messageHookData_ = nullptr;
    void* windowBeforeHookFn_ = nullptr;
    void* windowBeforeHookData_ = nullptr;
    void* windowAfterHookFn_ = nullptr;
    void* windowAfterHookData_ = nullptr;
    void* vsyncHookFn_ = nullptr;
    void* vsyncHookData_ = nullptr;
    volatile LONG vsyncStopped_ = 1;
    HANDLE vsyncStopEvent_ = nullptr;
    HANDLE vsyncThread_ = nullptr;
    DWORD vsyncThreadId_ = 0;
    volatile LONG vsyncWaitNamedEvent_ = -9999;
    HANDLE vsyncNamedEvent_ = nullptr;
    HMENU menuSelectMenu_ = nullptr;
    long menuSelectCode_ = 0;
    // How long a selection waits for a new window thread to report; tests shorten it.
    DWORD startWaitMs_ = kStartWaitMs;

    VgaBufferRecord* shownBuffer_ = nullptr;
    long shownDibOffsetX_ = 0, shownDibOffsetY_ = 0;
    long imageWidth_ = 0, imageHeight_ = 0;
    long imageWidthSigned_ = 0, imageHeightSigned_ = 0;
    long imageBits_ = 0, imageBitsOrig_ = 0;
    long imagePitch_ = 0;
    uint8_t* imageHostAddress_ = nullptr;
    BITMAPINFO* shownBufferBitmapInfo_ = nullptr;
    uint8_t* imageDataPtr_ = nullptr;
    uint8_t* lutDibBits_ = nullptr;
    COLORREF backgroundBrush_ = 0;
    long ctl3164_[4] = {0, 0, 0, 0};
    WindowPosRecord windowPosA_;
    WindowPosRecord windowPosB_;
    RECT savedWindowRect_ = {0, 0, 0, 0};
    RECT savedClientRect_ = {0, 0, 0, 0};
    long windowX_ = -1, windowY_ = -1;
    long windowWidth_ = 0, windowHeight_ = 0;
    long imageScreenRect_[4] = {-1, -1, 0, 0};
    long clipBoxRect_[4] = {-1, -1, 0, 0};
    long clientScreenX_ = -1, clientScreenY_ = -1;
    long clientWidth_ = 0, clientHeight_ = 0, viewWidth_ = 0, viewHeight_ = 0;
    long centringX_ = 0, centringY_ = 0;
    long nonClientWidth_ = 0, nonClientHeight_ = 0;
    uint8_t clipBoxStale_ = 1;
    HWND boundsWindow_ = nullptr;
    RECT workArea_ = {0, 0, 0, 0};
    RECT boundsWindowRect_ = {0, 0, 0, 0};
    HWND frameWindowCopy_ = nullptr;
    RECT frameClientRect_ = {0, 0, 0, 0};
    RECT frameWindowRect_ = {0, 0, 0, 0};
    long minTrackWidth_ = 0, minTrackHeight_ = 0, screenWidth_ = 0, screenHeight_ = 0;
    long rasterCaps_ = 0, screenBitsPixel_ = 0;
    long paletteSize_ = 0, paletteReserved_ = 0;
    long hScrollHeight_ = 0, vScrollWidth_ = 0;
    long screenHorzRes_ = 0, screenVertRes_ = 0;
    long layoutBusy_ = 0;
    uint8_t inSizeMove_ = 0;
    long panX_ = 0, panY_ = 0, autoPanX_ = 0, autoPanY_ = 0;
    uint32_t childDisplayFlags_ = 0;
    long zoomX_ = 1, zoomY_ = 1, windowZoomX_ = 1, windowZoomY_ = 1;
    long userZoomNumX_ = 1, userZoomNumY_ = 1, userZoomDenX_ = 1, userZoomDenY_ = 1;
    long windowZoomNumX_ = 1, windowZoomNumY_ = 1, windowZoomDenX_ = 1, windowZoomDenY_ = 1;
    long zoomNumX_ = 1, zoomNumY_ = 1, zoomDenX_ = 1, zoomDenY_ = 1;
    long zoomMaxX_ = 16, zoomMinX_ = -16, zoomMaxY_ = 16, zoomMinY_ = -16;
    double zoomXFloat_ = 1.0, zoomYFloat_ = 1.0;
    long roiX_ = 0, roiY_ = 0, roiWidth_ = 0, roiHeight_ = 0;
    long selectState_ = kSelectNone;
    char className_[256] = {};
    long classRegistered_ = 0;
    char* title_ = nullptr;
    HINSTANCE classInstance_ = nullptr;
    DWORD windowThreadId_ = 0;
    HANDLE windowThread_ = nullptr;
    DWORD selectThreadId_ = 0;
    WindowThreadStart* threadStart_ = nullptr;
    HWND window_ = nullptr;
    HWND userWindow_ = nullptr, topLevelWindow_ = nullptr, containerWindow_ = nullptr,
         frameWindow_ = nullptr;
    long scrollMaxX_ = 0, scrollMaxY_ = 0, scrollX_ = 0, scrollY_ = 0;
    long hScrollShown_ = 0, vScrollShown_ = 0;
    long ctl3053AutoA_ = -9999, ctl3053AutoB_ = -9999;
    uint32_t activationStamp_ = 0;
    uint32_t debugFlags_ = 0;
    long alignAdjustX_ = 0, alignAdjustY_ = 0;
    RGNDATA* clipBufA_ = nullptr;
    DWORD clipBufASize_ = 0;
    RGNDATA* clipBufB_ = nullptr;
    DWORD clipBufBSize_ = 0;
    long clipMode_ = 1;
    // ClipBufC, which inquiry 3157 hands out; freed with the object.
    struct ClipBufferOwner {
        RGNDATA* data = nullptr;
        DWORD size = 0;
        ClipBufferOwner() = default;
        ~ClipBufferOwner() { LocalFree(data); }
        ClipBufferOwner(const ClipBufferOwner&) = delete;
        ClipBufferOwner& operator=(const ClipBufferOwner&) = delete;
    } clipBufC_;
    long drawImageFlag_ = -9997, fillOutsideFlag_ = -9997, fillBackgroundFlag_ = -9997;
    long windowActiveFlag_ = 1, windowEnabledFlag_ = 1;
    uint32_t windowModeBits_ = 0;
    uint8_t activateOnShow_ = 1;
    uint8_t boardHeadConversion_ = 0;
    BITMAPINFO* bitmapInfo_ = nullptr;
    bool bitmapInfoOwned_ = false;
    HBITMAP shownBitmap_ = nullptr;
    BITMAPINFO* lutDibHeader_ = nullptr;
    HBITMAP lutDibSection_ = nullptr;
    VgaBufferRecord* overlayBuffer_ = nullptr;
    VgaBufferRecord* underlayBuffer_ = nullptr;
    // The two blitters of the last shown/underlay pair composed (ShownImage.cpp).
    struct BlitterPair {
        DdBlitter* a = nullptr;
        DdBlitter* b = nullptr;
        long sourceId = 0;
        long targetId = 0;
        BlitterPair() = default;
        ~BlitterPair();
        BlitterPair(const BlitterPair&) = delete;
        BlitterPair& operator=(const BlitterPair&) = delete;
        void Reset();
    } blitters_;
    OverlayKey* overlayKeyRecord_ = nullptr;
    DDrawClipper* clipper_ = nullptr;
    long lutDibPitch_ = 0;
    long ctl3189_ = -9997;
    LOGPALETTE* logPalette_ = nullptr;
    uint8_t* paletteRgb_ = nullptr;
    long paletteEntries_ = 0;
    HPALETTE palette_ = nullptr;
    HWND paletteForegroundWindow_ = nullptr;
    int32_t* displayInfo_ = nullptr;
    int32_t* windowInfo_ = nullptr;
    int32_t* messageInfo_ = nullptr;
    long iconicEventState_ = 0;
    long posChangeEvents_ = -9997;
    long inSysCommand_ = 0;
    long deletePending_ = -9999;
    volatile LONG useCountShowMain_ = 0;
    HMENU zoomMenu_ = nullptr;
    long menuBarShown_ = 0;
    HBITMAP zoomInBitmap_ = nullptr, zoomOutBitmap_ = nullptr, zoomOneBitmap_ = nullptr;
    HICON icon_ = nullptr;
    uint32_t windowStyle_ = 0;
    uint32_t isMinimized_ = 0;
    long paletteModeLow_ = 2, paletteModeDeep_ = 0, ctl3068_ = 13, drawDibCoordMode_ = 11;
    long usePalIndices_ = 0;
    long paletteModeCube_ = 0;
    long ctl3070_ = -9999;
    long ctl3071_ = -9997;
    HMODULE drawDibModule_ = nullptr;
    HANDLE drawDib_ = nullptr;
    FARPROC pDrawDibOpen_ = nullptr, pDrawDibClose_ = nullptr, pDrawDibSetPalette_ = nullptr,
            pDrawDibRealize_ = nullptr, pDrawDibDraw_ = nullptr;
    char classNameCopy_[256] = {};
    char moduleFileName_[512] = {};
    HINSTANCE moduleInstance_ = nullptr;
    long dragFullWindowsAvailable_ = 0;
    long driverEscapeRefresh_ = -9999;

    // Information-block words (offsets in bytes).
    void SetDisplayInfo(int offset, uintptr_t value);
    void SetWindowInfo(int offset, uintptr_t value);
    void SetMessageInfo(int offset, uintptr_t value);
    // The image words that BuildBitmapInfo, the selection and the palette code keep in the
    // display block (offsets 0-44) and the window block (4-48).
    void SetImageInfo(int displayOffset, uintptr_t value);

    // User windows: the hook procedures' counters, the saved and the pending procedures by
    // role (user, top-level, container, frame), the module hold (bit 0 of PinFlags: hold while
    // subclassed; bit 1: its release is due).
    volatile LONG useCountHookWnd_ = 0, useCountHookMdiFrame_ = 0, useCountHookParent_ = 0,
                  useCountHookMdiClient_ = 0;
    WNDPROC originalProcs_[4] = {};
    HWND pendingWindows_[4] = {};
    WNDPROC pendingOriginals_[4] = {};
    bool pendingListed_ = false;  // under PendingUnsubclassLock
    uint32_t pinFlags_ = 1;
    HMODULE pinnedModule_ = nullptr;
    uint8_t mdiFrameByStyle_ = 0, thunderMdiTopLevel_ = 0, notMdiChild_ = 1;
    long mdiScrollBeforeSent_ = 0;
    long childOverlapFlags_ = 0;
    long dragFullWindowsSaved_ = 0, dragFullWindowsChanged_ = 0;
    // Window tracking (tracking/).
    uintptr_t trackingHandle_ = 0;
    long clipPseudoFlag_ = 0, keysForcePseudo_ = 0;
    long ctrlDown_ = 0, altDown_ = 0, delDown_ = 0, tabDown_ = 0;
    long clipEventCounters_[2] = {0, 0};
    UINT shellHookMessage_ = 0;
    long forcedPseudoState_ = 0;
    struct OwnedZOrder {
        HWND window;
        HWND key;
        OwnedZOrder* next;
    };
    OwnedZOrder* ownedZOrderList_ = nullptr;
    long ownedZOrderCount_ = 0;
    HWND GetZOrderKey(HWND window, bool useRemembered) const;
    void RememberOwnedZOrder(HWND window, HWND key);
    void ForgetOwnedZOrder(HWND window);

private:
    uintptr_t SetVSyncHook(void* function, void* data);
    uintptr_t RemoveVSyncHook();
    bool TryUserZoom(long numX, long denX, long numY, long denY);
    void FinishUserZoom();
    void ReadScreenCaps();
    bool RegisterWindowClass();
    void LoadDrawDib();
};

// Merges an overlay into a target buffer wherever the overlay differs from the key colour
// (library ids; the callers pass the overlay as destination and condition 4).
void MergeOverlayByKey(long overlay, long target, long destination, long condition,
                       uint32_t key);

// Applies the list of region operations to `region`, up to the first entry of mode 0.
void ApplyRegionOps(HRGN region, const RegionOp* ops);
// Removes from `region` the visible windows that lie above `window` (and above its root) in
// z-order, and its children.
void SubtractOverlappingWindows(HRGN region, HWND window);

// Control 3173, shared by all displays (VALUE_DEFAULT until set).
long DragFullWindowsControl();

// Process-wide count of live objects (starts at -1; the first construction makes it 1).
long DisplayWindowLiveCount();

// Deletes the object when no window procedure runs on it, and answers null; otherwise marks it
// delete-pending for the last procedure call to delete, waits (at most 10 s) for its window
// thread to end unless called on that thread, and answers it, only as a mark: by then it may
// be gone.
DisplayWindow* ReleaseDisplayWindowObject(DisplayWindow* window);

// The module whose code this is (DIVEDU.DLL, or the program the driver is linked into), and
// the module its resources come from.
HMODULE DriverCodeModule();
HMODULE DriverResourceModule();

// Displays of one top-level window, and the lookups of the window procedures (subclass/).
DisplayWindow* FindDisplayUsingWindow(HWND window);
DisplayWindow* FindDisplayByControl(HWND topLevel, long code, long reference, long mask,
                                    long operation);
// Among the displays of the top-level window whose Ctl3053 passes the test, the most recently
// (which 0) or the least recently (1) activated; null when none. Only code 3053.
DisplayWindow* FindDisplayByOrder(HWND topLevel, long code, long reference, long which,
                                  long mask, long operation);
// The union of the displays' regions of interest (kind 0), window rectangles (1) or client
// areas (2), each moved to (0, 0) first when asked; empty when the window has no display.
void UnionDisplayRects(HWND topLevel, RECT* result, long kind, long toOrigin);
void BroadcastIconicChange(HWND topLevel, long type, long mode);
void BroadcastImageRect(HWND topLevel);
void BroadcastWindowOrigin(HWND topLevel);
void BroadcastLayout(HWND topLevel, long flags, long argument, long scrollArgument);
void BroadcastHookEvent(HWND topLevel, long event, long type, long value);
void BroadcastMenuSelect(HWND topLevel, HMENU menu, WPARAM item, long type);
void SetDisplayFieldBits(HWND topLevel, long code, long bits, long mask);
void ReportMdiClientScroll(HWND client, long code);

// The driver's own window procedure (export 101).
extern "C" LRESULT CALLBACK ShowMainWndProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

// The procedures of the subclassed user windows (exports 200, 301, 302, 300).
extern "C" LRESULT CALLBACK HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK HookMDIFrameProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
extern "C" LRESULT CALLBACK HookParentWndProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam);
extern "C" LRESULT CALLBACK HookMDIClientWndProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam);
