// A DirectDraw that is Wine's own with chosen differences, for reaching the driver's DirectDraw
// branches that Wine never takes. It stands behind the KERNEL32 imports LoadLibraryA and
// GetProcAddress of one module (ImportPatch.h says which module a test patches): the module's
// look-ups of DirectDrawCreate, DirectDrawEnumerateA and DirectDrawEnumerateExA get functions
// of the interposer, whose DirectDraw objects are COM wrappers around Wine's real ones.
//
// What it changes, each only when asked:
// - a missing DDRAW.DLL (LoadLibraryA fails as where DirectDraw is not installed);
// - overlay hardware in GetCaps (DDCAPS_OVERLAY, visible overlays, stretch limits);
// - the PCI ids of GetDeviceIdentifier and the figures of GetAvailableVidMem;
// - DirectDrawCreate failing for one device, during the enumeration, outside it (a device the
//   driver opens for itself), or both;
// - CreateSurface answering a chosen HRESULT;
// - video-memory and overlay surfaces made as off-screen surfaces in system memory: Wine
//   without 3D support (the project's GDI renderer) makes no video-memory surface at all
//   (DDERR_NODIRECTDRAWHW), so without this no overlay or video-memory request succeeds;
// - devices of its own appended to the enumeration (opening one opens Wine's primary driver);
// - surfaces of the maker's private FOURCC made as 16-bit RGB, answering blit commands as the
//   maker's display driver does;
// - surface calls (Lock, Blt, Flip, GetDC, UpdateOverlay) answering a chosen HRESULT, such as
//   DDERR_WASSTILLDRAWING a few times, for surfaces of chosen caps;
// - a surface lost (IsLost, and its drawing calls, answer DDERR_SURFACELOST until Restore);
// - clippers whose clip lists leave out the windows over their window (OverlappingClipper.h).
// Always: a YV12 surface has room for both chroma planes after its luma plane, as display
// drivers make them (Wine's hold little more than the luma plane).
// Always: every enumerated device gets a GUID of its own. Wine gives every monitor the same
// GUID, so without this no call could tell one adapter's DirectDraw from another's.
//
// Surfaces made through CreateSurface of the IDirectDraw and IDirectDraw2 interfaces (and their
// attached back buffers) are COM wrappers too, one per Wine surface; palettes are Wine's own,
// and so are clippers unless they clip against overlapping windows. An interposer made while
// another is active replaces it until it is destroyed.
// Wrapped objects may outlive their interposer: they follow the one active at each call, and
// with none pass every call on unchanged (a lost surface stays lost until restored).
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ImportPatch.h"

namespace test {

class DDrawInterposer {
public:
    // Where a DirectDrawCreate call comes from.
    enum Scope {
        kOutsideEnumeration = 1,  // a device opening its own DirectDraw
        kInsideEnumeration = 2,   // a callback of DirectDrawEnumerate(Ex)A
        kAnywhere = 3,
    };

    explicit DDrawInterposer(HMODULE module = nullptr);
    ~DDrawInterposer();
    DDrawInterposer(const DDrawInterposer&) = delete;
    DDrawInterposer& operator=(const DDrawInterposer&) = delete;

    bool Installed() const;

    void SimulateMissingDdraw() { missingDdraw_ = true; }
    // GetCaps's driver caps report DDCAPS_OVERLAY with `visible` overlays and these stretch
    // limits (thousandths).
    void AddOverlayCaps(DWORD visible, DWORD minStretch, DWORD maxStretch);
    void ReportDeviceIds(DWORD vendor, DWORD device);
    void ReportVideoMemory(DWORD total, DWORD free);
    // DirectDrawCreate answers `result` (and no object) for the device of this name, as the
    // enumeration reported it ("\\.\DISPLAY2"; "" for the primary driver's null GUID), when
    // called from `scope`.
    void FailDirectDrawCreate(const std::string& deviceName, HRESULT result, int scope);
    // CreateSurface answers `result` without a surface for requests whose caps hold all of
    // `caps` (0: every request), `count` times (-1: always).
    void FailCreateSurface(HRESULT result, DWORD caps = 0, int count = -1);
    // Surface calls that can be made to answer a chosen result (FailSurfaceCall).
    enum SurfaceCall {
        kLock = 1,
        kBlt = 2,
        kFlip = 4,
        kGetDc = 8,
        kUpdateOverlay = 16,
    };
    // The next `count` calls among `calls` (SurfaceCall bits; -1: always) on surfaces whose
    // caps, as requested, hold all of `caps` answer `result` without reaching Wine.
    void FailSurfaceCall(int calls, HRESULT result, DWORD caps = 0, int count = 1);
    // Loses a surface the interposer handed out (false for any other): IsLost, Blt, Lock,
    // GetDC, Flip and UpdateOverlay answer DDERR_SURFACELOST until Restore. After each
    // Restore it is lost again at its next drawing call (not a Lock) while `relosses` remain.
    static bool LoseSurface(IDirectDrawSurface* surface, int relosses = 0);
    // Calls that reached a wrapped surface (SurfaceCall bits summed), and its Restore calls.
    int SurfaceCalls(int calls) const;
    int RestoreCalls() const { return restoreCalls_; }
    // An UpdateOverlay call on a wrapped surface, answered here or by Wine.
    struct OverlayUpdate {
        bool hasSource;
        RECT source;
        bool hasDestination;
        RECT destination;
        DWORD flags;
    };
    // The UpdateOverlay calls in order, since the interposer was made or last asked.
    std::vector<OverlayUpdate> TakeOverlayUpdates();
    // Wrapped surfaces not yet destroyed, attached back buffers included.
    static int LiveSurfaces();
    // Video-memory requests are made in system memory, overlays as off-screen surfaces.
    void MakeVideoMemoryInSystemMemory() { videoMemoryInSystemMemory_ = true; }
    // Such surfaces report the video memory they were asked for (GetCaps, GetSurfaceDesc), as
    // surfaces of a board's frame buffer do.
    void ReportVideoMemoryCaps() { reportVideoMemoryCaps_ = true; }
    // Surfaces of this FOURCC, which Wine refuses (E_INVALIDARG), are made as 16-bit RGB
    // surfaces of the size asked, as a display driver's private format would be made.
    void MakeFourCcAsRgb16(DWORD fourCc) { rgb16FourCc_ = fourCc; }
    // Those surfaces answer as the maker's display driver answers its command surface: after
    // command 1 behind its tag (words 0-4), the next Lock finds the accepted descriptor size
    // (68) in word 5. On unless switched off.
    void AnswerDescriptorSize(bool on) { answerDescriptorSize_ = on; }
    // Blts with such a surface as destination or source.
    int CommandSurfaceBlts() const { return commandSurfaceBlts_; }
    // Clippers made from now on answer GetClipList without the windows that cover their
    // window, as on Windows (Wine's always answer the whole client area).
    void ClipAgainstOverlappingWindows() { clipOverlaps_ = true; }
    // A device reported after Wine's own.
    void AddDevice(const std::string& name, HMONITOR monitor);

    int DirectDrawCreateCalls(int scope) const;
    int CreateSurfaceCalls() const { return createSurfaceCalls_; }
    // DirectDraw interfaces handed out and not yet released, whatever their version.
    static int LiveObjects();

    // ---- Used by the wrappers and stubs (DDrawInterposer.cpp)
    struct Device {
        GUID own;          // the GUID the interposer reports
        GUID real;         // Wine's
        bool added;        // one of AddDevice's
        std::string name;
        HMONITOR monitor;
    };
    struct SurfaceFailure {
        HRESULT result;
        DWORD caps;
        int count;
    };
    struct CallFailure {
        int calls;
        HRESULT result;
        DWORD caps;
        int count;
    };
    struct DeviceFailure {
        std::string name;
        HRESULT result;
        int scope;
    };

    bool missingDdraw_ = false;
    bool overlayCaps_ = false;
    DWORD overlayVisible_ = 0;
    DWORD minStretch_ = 0;
    DWORD maxStretch_ = 0;
    bool deviceIds_ = false;
    DWORD vendor_ = 0;
    DWORD device_ = 0;
    bool videoMemoryInSystemMemory_ = false;
    DWORD rgb16FourCc_ = 0;
    bool answerDescriptorSize_ = true;
    bool reportVideoMemoryCaps_ = false;
    bool clipOverlaps_ = false;
    int commandSurfaceBlts_ = 0;
    bool videoMemory_ = false;
    DWORD memoryTotal_ = 0;
    DWORD memoryFree_ = 0;
    std::vector<DeviceFailure> deviceFailures_;
    std::vector<SurfaceFailure> surfaceFailures_;
    std::vector<CallFailure> callFailures_;
    int surfaceCalls_[5] = {0, 0, 0, 0, 0};
    int restoreCalls_ = 0;
    std::vector<OverlayUpdate> overlayUpdates_;
    std::vector<Device> devices_;
    int enumerationDepth_ = 0;
    int createCalls_[2] = {0, 0};  // outside, inside
    int createSurfaceCalls_ = 0;

    // The device entry of a name, made when new (its own GUID numbered by order).
    Device& DeviceNamed(const std::string& name, const GUID* real, bool added, HMONITOR monitor);
    const Device* DeviceOfGuid(const GUID* guid) const;

private:
    // The script that was active before this one, active again after it.
    DDrawInterposer* previous_;
    std::unique_ptr<ImportPatch> loadLibrary_;
    std::unique_ptr<ImportPatch> getProcAddress_;
};

}  // namespace test
