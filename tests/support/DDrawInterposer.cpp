/*
 * Stands between a module under test and Wine's DirectDraw, so that a test can script failures,
 * capabilities, devices and lost surfaces and count the calls made. The constructor patches the
 * module's LoadLibraryA and GetProcAddress imports; lookups of the DirectDraw entry points then
 * yield functions from here, which return wrappers around Wine's objects. Wrappers read the script
 * through the global Active pointer at each call, not at creation, so they go on forwarding when
 * it is null. Surface wrappers also sit in a locked registry keyed by Wine's pointer, which finds
 * the same wrapper again and turns arguments back into Wine's surfaces.
 */
#include "support/DDrawInterposer.h"

#include "support/OverlappingClipper.h"

#include <cstring>
#include <map>
#include <vector>

namespace test {

namespace {

// The interposer whose script applies, or null for plain forwarding. The constructor sets it and
// the destructor puts the previous one back, so nested interposers must be destroyed in reverse
// order. It has no lock of its own.
DDrawInterposer* Active = nullptr;
// Counts the DirectDraw wrappers alive, whichever interposer was active when they were made.
// Surfaces have their own count below.
volatile LONG LiveCount = 0;

// Data1 of the interposer's GUIDs is this base plus the device's position.
constexpr DWORD kOwnGuidBase = 0x5EED0000;
// The devices share everything but Data1, which alone tells them apart: the third one recorded
// gets 0x5EED0002.
constexpr GUID kOwnGuidTemplate = {kOwnGuidBase, 0x1D0F, 0x4A5E,
                                   {0x9C, 0x3B, 0x2F, 0x71, 0x0D, 0xDA, 0xAB, 0x01}};

typedef HMODULE(WINAPI* LoadLibraryAFn)(LPCSTR);
typedef FARPROC(WINAPI* GetProcAddressFn)(HMODULE, LPCSTR);
typedef HRESULT(WINAPI* DirectDrawCreateFn)(GUID*, IDirectDraw**, IUnknown*);
typedef HRESULT(WINAPI* DirectDrawEnumerateAFn)(LPDDENUMCALLBACKA, LPVOID);
typedef HRESULT(WINAPI* DirectDrawEnumerateExAFn)(LPDDENUMCALLBACKEXA, LPVOID, DWORD);

// Uses this executable's GetProcAddress just to fetch KERNEL32's own, then asks that one for the
// name.
template <typename Fn> Fn Kernel32(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<GetProcAddressFn>(
            ::GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetProcAddress"))(
            GetModuleHandleA("KERNEL32.DLL"), name));
}

// The static keeps the first answer. The interposer's constructor calls this before it patches
// anything, so the address is already held when interposed lookups begin.
GetProcAddressFn RealGetProcAddress() {
    static GetProcAddressFn real = Kernel32<GetProcAddressFn>("GetProcAddress");
    return real;
}

// GetModuleHandleA neither loads the DLL nor adds a reference, so this answers null while
// DDRAW.DLL is not loaded.
template <typename Fn> Fn RealDdraw(const char* name) {
    HMODULE ddraw = GetModuleHandleA("DDRAW.DLL");
    return ddraw != nullptr ? reinterpret_cast<Fn>(RealGetProcAddress()(ddraw, name)) : nullptr;
}

// True when all wanted bits are set. Wanted 0 therefore matches any request, which lets a failure
// with caps 0 apply to every kind of surface.
bool Contains(DWORD caps, DWORD wanted) { return (caps & wanted) == wanted; }

// The chosen failure of CreateSurface for a request, consuming one of its count.
bool SurfaceFailure(DWORD caps, HRESULT* result) {
    if (Active == nullptr) {
        return false;
    }
    // Counted before the failures are tried, so refused creations are included. CreateSurface with
    // a null descriptor does not get here.
    ++Active->createSurfaceCalls_;
    for (DDrawInterposer::SurfaceFailure& failure : Active->surfaceFailures_) {
        // A count of 0 is used up, a negative one never runs out. The first entry that matches, in
        // the order added, answers: one with count 2 refuses two requests, then leaves the third
        // to later entries or to Wine. The caps are those the caller asked for, before
        // InSystemMemory changes them.
        if (failure.count != 0 && Contains(caps, failure.caps)) {
            if (failure.count > 0) {
                --failure.count;
            }
            *result = failure.result;
            return true;
        }
    }
    return false;
}

// Video memory and overlays as Wine without 3D support can make them: off-screen surfaces in
// system memory.
DWORD InSystemMemory(DWORD caps) {
    if ((caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_OVERLAY)) == 0) {
        return caps;
    }
    if ((caps & DDSCAPS_OVERLAY) != 0) {
        // Wine then makes an ordinary off-screen surface in the overlay's place: VIDEOMEMORY with
        // OVERLAY ends as OFFSCREENPLAIN with SYSTEMMEMORY.
        caps = (caps & ~DDSCAPS_OVERLAY) | DDSCAPS_OFFSCREENPLAIN;
    }
    // The local and non-local flags qualify video memory, so they must go with it; left in, they
    // would contradict SYSTEMMEMORY.
    return (caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM)) |
           DDSCAPS_SYSTEMMEMORY;
}

// Adds overlays to what Wine reports and leaves its other capabilities alone. GetCaps passes just
// the driver's structure, so the emulation layer's capabilities stay Wine's.
void AdjustCaps(DDCAPS* driverCaps) {
    if (Active == nullptr || driverCaps == nullptr || !Active->overlayCaps_) {
        return;
    }
    driverCaps->dwCaps |= DDCAPS_OVERLAY;
    driverCaps->dwMaxVisibleOverlays = Active->overlayVisible_;
    driverCaps->dwMinOverlayStretch = Active->minStretch_;
    driverCaps->dwMaxOverlayStretch = Active->maxStretch_;
}

// Replaces the figures after a successful query; either pointer may be null. The same two numbers
// answer whatever kind of memory was asked about.
void AdjustVideoMemory(HRESULT result, DWORD* total, DWORD* free) {
    if (Active == nullptr || !Active->videoMemory_ || FAILED(result)) {
        return;
    }
    if (total != nullptr) {
        *total = Active->memoryTotal_;
    }
    if (free != nullptr) {
        *free = Active->memoryFree_;
    }
}

// ---- COM wrappers. Each holds one reference on Wine's interface and counts its own.

template <typename Interface> class Wrapper : public Interface {
public:
    // Takes over the reference the caller holds on the real interface, without an AddRef; the
    // destructor gives it back. The wrapper's own count starts at 1, for whoever receives it.
    explicit Wrapper(Interface* real) : real_(real) { InterlockedIncrement(&LiveCount); }
    // Virtual because Release deletes through this base, while the object is one of the DirectDraw
    // classes below.
    virtual ~Wrapper() {
        real_->Release();
        InterlockedDecrement(&LiveCount);
    }
    Wrapper(const Wrapper&) = delete;
    Wrapper& operator=(const Wrapper&) = delete;

    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHOD_(ULONG, Release)() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const LONG refs = InterlockedDecrement(&refs_);
        if (refs == 0) {
            delete this;
        }
        return static_cast<ULONG>(refs);
    }

protected:
    Interface* real_;

private:
    volatile LONG refs_ = 1;
};

HRESULT WrapQueried(IUnknown* real, REFIID riid, void** out);

// ---- Surface wrappers: one per Wine surface, so that a chain's enumeration finds the same
// pointers again. A surface attached to a chain's front lives as long as the front.

volatile LONG LiveSurfaceCount = 0;

class Surface1;

// The tag the maker's display driver finds at the start of its command surfaces.
constexpr uint32_t kCommandSurfaceTag[4] = {0x4F535430u, 0x9D3A61C5u, 0x27E84B0Fu, 0xC1D2E3F4u};

bool IsCommandSurface(IDirectDrawSurface* surface);

// Made on first use, under the language's guard for function statics, and not deleted afterwards.
CRITICAL_SECTION* SurfaceRegistryLock() {
    static CRITICAL_SECTION* lock = [] {
        static CRITICAL_SECTION section;
        InitializeCriticalSection(&section);
        return &section;
    }();
    return lock;
}

// From Wine's interface to its wrapper. The keys hold no reference of their own: the wrapper owns
// one and removes its entry before giving it up. Use the map only under a RegistryHold.
std::map<IDirectDrawSurface*, Surface1*>& SurfacesByReal() {
    static std::map<IDirectDrawSurface*, Surface1*> surfaces;
    return surfaces;
}

// Holds the registry's lock for a scope, so that early returns from the searches release it too.
class RegistryHold {
public:
    RegistryHold() { EnterCriticalSection(SurfaceRegistryLock()); }
    ~RegistryHold() { LeaveCriticalSection(SurfaceRegistryLock()); }
    RegistryHold(const RegistryHold&) = delete;
    RegistryHold& operator=(const RegistryHold&) = delete;
};

// Turns a call's flag bit into its index in surfaceCalls_. The default serves kUpdateOverlay, the
// one other bit the wrappers pass.
int CallSlot(int call) {
    switch (call) {
    case DDrawInterposer::kLock: return 0;
    case DDrawInterposer::kBlt: return 1;
    case DDrawInterposer::kFlip: return 2;
    case DDrawInterposer::kGetDc: return 3;
    default: return 4;
    }
}

IDirectDrawSurface* Unwrap(IDirectDrawSurface* surface);
DWORD RoundYv12Height(DWORD* flags, DWORD* height, const DDPIXELFORMAT& format);
IDirectDrawSurface* WrapSurface(IDirectDrawSurface* real, DWORD caps, Surface1* root);

// The driver's view of one Wine surface. With a null root_ it deletes itself at its last release;
// with a root it belongs to that front surface's attached_ list and stays, even at zero
// references, until the front goes. The calls named in CallSlot first pass Intercepted, which may
// answer in Wine's place.
class Surface1 final : public IDirectDrawSurface {
public:
    // Takes over a reference on the real surface. For a created surface caps are those the caller
    // requested, not what Wine was given; for an attached one they are what Wine reports.
    Surface1(IDirectDrawSurface* real, DWORD caps, Surface1* root)
        : real_(real), caps_(caps), root_(root) {
        InterlockedIncrement(&LiveSurfaceCount);
    }
    ~Surface1() {
        // Deletes the attached wrappers whatever their counts say, so a pointer to a back buffer
        // must not be used after its front's last release. They go first, and before the lock is
        // taken, since each takes it for its own entry.
        for (Surface1* attached : attached_) {
            delete attached;
        }
        {
            RegistryHold hold;
            SurfacesByReal().erase(real_);
        }
        // Released after the entry is gone. The other way round, Wine could reuse the address for
        // a new surface while the registry still led to this wrapper.
        real_->Release();
        InterlockedDecrement(&LiveSurfaceCount);
    }
    Surface1(const Surface1&) = delete;
    Surface1& operator=(const Surface1&) = delete;

    IDirectDrawSurface* Real() const { return real_; }
    // Keeps chains flat: a surface reached through a back buffer is adopted by the front, not by
    // that back buffer, so one owner frees the whole chain.
    Surface1* Top() { return root_ != nullptr ? root_ : this; }
    void Adopt(Surface1* attached) { attached_.push_back(attached); }
    // A height of 0 means that Wine's own is reported.
    void ShowHeight(DWORD height) { shownHeight_ = height; }
    void MarkCommandSurface() { command_ = true; }
    bool IsCommand() const { return command_; }
    // Loses the surface now and, after each of the next relosses restores, once more. With 1, the
    // first Restore succeeds but the next blit finds the surface lost again; the second Restore
    // lasts.
    void Lose(int relosses) {
        lost_ = true;
        relosses_ = relosses;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectDrawSurface)) {
            AddRef();
            *out = static_cast<IDirectDrawSurface*>(this);
            return S_OK;
        }
        // Another interface comes straight from Wine: calls through it bypass the script, and its
        // reference counts on the real surface, not in refs_.
        return real_->QueryInterface(riid, out);
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHOD_(ULONG, Release)() override {
        const LONG refs = InterlockedDecrement(&refs_);
        // A chain's back buffers go with its front.
        if (refs == 0 && root_ == nullptr) {
            delete this;
        }
        // An attached wrapper outlives its last release, so its count can pass below zero; that is
        // reported as 0. The local is used because a front may have just been deleted.
        return static_cast<ULONG>(refs < 0 ? 0 : refs);
    }
    STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE surface) override {
        return real_->AddAttachedSurface(Unwrap(surface));
    }
    STDMETHOD(AddOverlayDirtyRect)(LPRECT rect) override { return real_->AddOverlayDirtyRect(rect); }
    STDMETHOD(Blt)(LPRECT destination, LPDIRECTDRAWSURFACE source, LPRECT sourceRect, DWORD flags,
                   LPDDBLTFX fx) override {
        HRESULT result;
        if (Intercepted(DDrawInterposer::kBlt, &result)) {
            return result;
        }
        // Reached by blits that go on to Wine, so refused ones are not counted here. Either end
        // may be the command surface; a null source, as in a colour fill, counts as none.
        if (Active != nullptr && (command_ || IsCommandSurface(source))) {
            ++Active->commandSurfaceBlts_;
        }
        return real_->Blt(destination, Unwrap(source), sourceRect, flags, fx);
    }
    STDMETHOD(BltBatch)(LPDDBLTBATCH batch, DWORD count, DWORD flags) override {
        return real_->BltBatch(batch, count, flags);
    }
    STDMETHOD(BltFast)(DWORD x, DWORD y, LPDIRECTDRAWSURFACE source, LPRECT rect,
                       DWORD trans) override {
        return real_->BltFast(x, y, Unwrap(source), rect, trans);
    }
    STDMETHOD(DeleteAttachedSurface)(DWORD flags, LPDIRECTDRAWSURFACE surface) override {
        return real_->DeleteAttachedSurface(flags, Unwrap(surface));
    }
    STDMETHOD(EnumAttachedSurfaces)(LPVOID context, LPDDENUMSURFACESCALLBACK callback) override {
        // May live on the stack, since DirectDraw makes its callbacks before the enumeration
        // returns.
        EnumRelay relay = {this, context, callback};
        return real_->EnumAttachedSurfaces(&relay, &Surface1::RelayAttached);
    }
    STDMETHOD(EnumOverlayZOrders)(DWORD flags, LPVOID context,
                                  LPDDENUMSURFACESCALLBACK callback) override {
        return real_->EnumOverlayZOrders(flags, context, callback);
    }
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE target, DWORD flags) override {
        HRESULT result;
        if (Intercepted(DDrawInterposer::kFlip, &result)) {
            return result;
        }
        return real_->Flip(Unwrap(target), flags);
    }
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* surface) override {
        IDirectDrawSurface* real = nullptr;
        const HRESULT result = real_->GetAttachedSurface(caps, &real);
        if (surface != nullptr) {
            // Nobody requested an attached surface by its caps, so those Wine reports take their
            // place in the wrapper, where failures are matched against them. The reference that
            // Wine's call returned passes to WrapSurface.
            DDSCAPS own = {0};
            if (real != nullptr) {
                real->GetCaps(&own);
            }
            *surface = real != nullptr ? WrapSurface(real, own.dwCaps, Top()) : nullptr;
        }
        return result;
    }
    STDMETHOD(GetBltStatus)(DWORD flags) override { return real_->GetBltStatus(flags); }
    STDMETHOD(GetCaps)(LPDDSCAPS caps) override {
        const HRESULT result = real_->GetCaps(caps);
        if (SUCCEEDED(result) && caps != nullptr) {
            caps->dwCaps = AsRequested(caps->dwCaps);
        }
        return result;
    }
    STDMETHOD(GetClipper)(LPDIRECTDRAWCLIPPER* clipper) override {
        // SetClipper gives Wine the result of UnwrapClipper, so a clipper read back goes through
        // the opposite helper before the caller sees it.
        const HRESULT result = real_->GetClipper(clipper);
        if (SUCCEEDED(result) && clipper != nullptr) {
            *clipper = RewrapClipper(*clipper);
        }
        return result;
    }
    STDMETHOD(GetColorKey)(DWORD flags, LPDDCOLORKEY key) override {
        return real_->GetColorKey(flags, key);
    }
    STDMETHOD(GetDC)(HDC* dc) override {
        HRESULT result;
        if (Intercepted(DDrawInterposer::kGetDc, &result)) {
            return result;
        }
        return real_->GetDC(dc);
    }
    STDMETHOD(GetFlipStatus)(DWORD flags) override { return real_->GetFlipStatus(flags); }
    STDMETHOD(GetOverlayPosition)(LPLONG x, LPLONG y) override {
        return real_->GetOverlayPosition(x, y);
    }
    STDMETHOD(GetPalette)(LPDIRECTDRAWPALETTE* palette) override { return real_->GetPalette(palette); }
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT format) override { return real_->GetPixelFormat(format); }
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC desc) override {
        const HRESULT result = real_->GetSurfaceDesc(desc);
        // A YV12 surface was made twice as tall as asked, and the caller must see the height it
        // asked for. Lock reports it in the same way.
        if (SUCCEEDED(result) && desc != nullptr && shownHeight_ != 0) {
            desc->dwHeight = shownHeight_;
        }
        if (SUCCEEDED(result) && desc != nullptr) {
            desc->ddsCaps.dwCaps = AsRequested(desc->ddsCaps.dwCaps);
        }
        return result;
    }
    STDMETHOD(Initialize)(LPDIRECTDRAW directDraw, LPDDSURFACEDESC desc) override {
        return real_->Initialize(directDraw, desc);
    }
    // A loss still pending does not show here: after such a Restore the surface looks restored
    // until the next intercepted call other than Lock.
    STDMETHOD(IsLost)() override { return lost_ ? DDERR_SURFACELOST : real_->IsLost(); }
    STDMETHOD(Lock)(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override {
        HRESULT result;
        if (Intercepted(DDrawInterposer::kLock, &result)) {
            return result;
        }
        const HRESULT locked = real_->Lock(rect, desc, flags, event);
        if (SUCCEEDED(locked) && desc != nullptr && shownHeight_ != 0) {
            desc->dwHeight = shownHeight_;
        }
        if (SUCCEEDED(locked) && desc != nullptr) {
            desc->ddsCaps.dwCaps = AsRequested(desc->ddsCaps.dwCaps);
        }
        // Remembers where the caller will write its command. Nothing is there to read yet; Unlock
        // looks at it once the caller has finished.
        if (SUCCEEDED(locked) && desc != nullptr && command_) {
            commandMemory_ = static_cast<uint32_t*>(desc->lpSurface);
        }
        return locked;
    }
    STDMETHOD(ReleaseDC)(HDC dc) override { return real_->ReleaseDC(dc); }
    STDMETHOD(Restore)() override {
        // Counts attempts, whether or not Wine's restore then succeeds.
        if (Active != nullptr) {
            ++Active->restoreCalls_;
        }
        const HRESULT result = real_->Restore();
        // A restore that Wine refuses leaves the surface lost and uses up none of the further
        // losses.
        if (SUCCEEDED(result) && lost_) {
            lost_ = false;
            // The new loss is only scheduled. Setting lost_ here would make this Restore look as
            // if it had failed, where the test wants it to succeed first.
            if (relosses_ > 0) {
                --relosses_;
                pendingLoss_ = true;
            }
        }
        return result;
    }
    STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER clipper) override {
        return real_->SetClipper(UnwrapClipper(clipper));
    }
    STDMETHOD(SetColorKey)(DWORD flags, LPDDCOLORKEY key) override {
        return real_->SetColorKey(flags, key);
    }
    STDMETHOD(SetOverlayPosition)(LONG x, LONG y) override { return real_->SetOverlayPosition(x, y); }
    STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE palette) override { return real_->SetPalette(palette); }
    STDMETHOD(Unlock)(LPVOID data) override {
        // The maker's display driver answers its blit command (1 after the tag) with the
        // descriptor size it accepts.
        if (commandMemory_ != nullptr && Active != nullptr && Active->answerDescriptorSize_ &&
            std::memcmp(commandMemory_, kCommandSurfaceTag, sizeof(kCommandSurfaceTag)) == 0 &&
            commandMemory_[4] == 1) {
            // The first four dwords hold the tag, the next the command, and the one after it takes
            // the answer. It must be written before the real Unlock, after which the memory is no
            // longer the caller's.
            commandMemory_[5] = 68;
        }
        // The pointer is good just for this lock. Clearing it keeps a later Unlock from reading
        // memory the surface may have left.
        commandMemory_ = nullptr;
        return real_->Unlock(data);
    }
    STDMETHOD(UpdateOverlay)(LPRECT sourceRect, LPDIRECTDRAWSURFACE destination, LPRECT rect,
                             DWORD flags, LPDDOVERLAYFX fx) override {
        // Recorded before the failures are tried, so refused updates appear as well. A null
        // rectangle is stored as false with zeros, which keeps it distinct from an empty rectangle
        // that was really passed.
        if (Active != nullptr) {
            DDrawInterposer::OverlayUpdate update = {sourceRect != nullptr, {0, 0, 0, 0},
                                                     rect != nullptr, {0, 0, 0, 0}, flags};
            if (sourceRect != nullptr) {
                update.source = *sourceRect;
            }
            if (rect != nullptr) {
                update.destination = *rect;
            }
            Active->overlayUpdates_.push_back(update);
        }
        HRESULT result;
        if (Intercepted(DDrawInterposer::kUpdateOverlay, &result)) {
            return result;
        }
        return real_->UpdateOverlay(sourceRect, Unwrap(destination), rect, flags, fx);
    }
    STDMETHOD(UpdateOverlayDisplay)(DWORD flags) override {
        return real_->UpdateOverlayDisplay(flags);
    }
    STDMETHOD(UpdateOverlayZOrder)(DWORD flags, LPDIRECTDRAWSURFACE reference) override {
        return real_->UpdateOverlayZOrder(flags, Unwrap(reference));
    }

private:
    // Set when the surface was requested with the private FOURCC; the real surface is then 16-bit
    // RGB.
    bool command_ = false;
    // Not null only between a successful Lock of a command surface that filled a descriptor and
    // the following Unlock.
    uint32_t* commandMemory_ = nullptr;
    struct EnumRelay {
        Surface1* self;
        LPVOID context;
        LPDDENUMSURFACESCALLBACK callback;
    };
    // Enumeration hands over a reference with each surface. WrapSurface takes it, so the Release
    // that the caller's callback owes is counted on the wrapper.
    static HRESULT WINAPI RelayAttached(IDirectDrawSurface* real, DDSURFACEDESC* desc,
                                        void* data) {
        EnumRelay* relay = static_cast<EnumRelay*>(data);
        DDSCAPS caps = {0};
        real->GetCaps(&caps);
        return relay->callback(WrapSurface(real, caps.dwCaps, relay->self->Top()), desc,
                               relay->context);
    }

    // Counts the call and answers for Wine when the surface is lost or a failure is chosen.
    // Video memory made in system memory, reported as asked for when the script says so.
    DWORD AsRequested(DWORD caps) const {
        // Concerns only surfaces asked for in video memory: OFFSCREENPLAIN with SYSTEMMEMORY is
        // reported as OFFSCREENPLAIN with VIDEOMEMORY. The overlay bit is not put back, so an
        // overlay made as an off-screen surface is reported as one.
        if (Active == nullptr || !Active->reportVideoMemoryCaps_ ||
            (caps_ & DDSCAPS_VIDEOMEMORY) == 0) {
            return caps;
        }
        return (caps & ~DDSCAPS_SYSTEMMEMORY) | DDSCAPS_VIDEOMEMORY;
    }
    // On true the caller must return *result without calling Wine; on false *result is untouched.
    // The order matters: the call is counted first, then a loss answers, and only then a chosen
    // failure, so calls on a lost surface use up no failure's count. Losses apply even without an
    // active interposer.
    bool Intercepted(int call, HRESULT* result) {
        if (Active != nullptr) {
            ++Active->surfaceCalls_[CallSlot(call)];
        }
        // The Lock that Restore itself makes finds the surface back.
        if (pendingLoss_ && call != DDrawInterposer::kLock) {
            // The scheduled loss takes effect on this very call: the first Blt, Flip, GetDC or
            // overlay update after the restore already answers DDERR_SURFACELOST. A Lock goes
            // through and leaves it scheduled.
            pendingLoss_ = false;
            lost_ = true;
        }
        if (lost_) {
            *result = DDERR_SURFACELOST;
            return true;
        }
        if (Active == nullptr) {
            return false;
        }
        for (DDrawInterposer::CallFailure& failure : Active->callFailures_) {
            // The failure's calls are a mask, so one entry can cover several methods and share its
            // count among them. Its caps must all be in the surface's; 0 fits any surface.
            if (failure.count != 0 && (failure.calls & call) != 0 &&
                (caps_ & failure.caps) == failure.caps) {
                if (failure.count > 0) {
                    --failure.count;
                }
                *result = failure.result;
                return true;
            }
        }
        return false;
    }

    IDirectDrawSurface* real_;
    // Matched against the script's failures. They can differ from what the real surface has, for
    // example when video memory was asked for and system memory used.
    DWORD caps_;
    // The front of the chain, or null for a surface that owns itself. It is not a counted
    // reference: the front outlives its attached wrappers by deleting them.
    Surface1* root_;
    // Wrappers owned by this one and deleted with it; just surfaces without a root receive
    // entries.
    std::vector<Surface1*> attached_;
    volatile LONG refs_ = 1;
    bool lost_ = false;
    // A loss announced by Restore that the next intercepted call other than Lock turns into lost_.
    bool pendingLoss_ = false;
    int relosses_ = 0;
    DWORD shownHeight_ = 0;
};

bool IsCommandSurface(IDirectDrawSurface* surface) {
    if (surface == nullptr) {
        return false;
    }
    RegistryHold hold;
    // Compares addresses before using the wrapper. A plain cast of the argument would misread a
    // surface that was never wrapped, such as one Wine passed straight to an enumeration callback.
    for (const auto& entry : SurfacesByReal()) {
        if (static_cast<IDirectDrawSurface*>(entry.second) == surface) {
            return entry.second->IsCommand();
        }
    }
    return false;
}

// Gives Wine its own pointer for a wrapper, without adding a reference. A pointer that is no
// registered wrapper passes unchanged, so a surface that came unwrapped from Wine can be used as
// an argument too.
IDirectDrawSurface* Unwrap(IDirectDrawSurface* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    RegistryHold hold;
    for (const auto& entry : SurfacesByReal()) {
        if (static_cast<IDirectDrawSurface*>(entry.second) == surface) {
            return entry.first;
        }
    }
    return surface;
}

// The wrapper behind a pointer, or null if it is not a live one. LoseSurface uses it to reject
// foreign surfaces.
Surface1* WrapperOf(IDirectDrawSurface* surface) {
    RegistryHold hold;
    for (const auto& entry : SurfacesByReal()) {
        if (static_cast<IDirectDrawSurface*>(entry.second) == surface) {
            return entry.second;
        }
    }
    return nullptr;
}

// Takes over the caller's reference on `real`.
IDirectDrawSurface* WrapSurface(IDirectDrawSurface* real, DWORD caps, Surface1* root) {
    // Held over the search and the insertion, so two threads that meet the same surface cannot
    // both wrap it.
    RegistryHold hold;
    auto found = SurfacesByReal().find(real);
    if (found != SurfacesByReal().end()) {
        // The caller's reference moves from the real surface to the wrapper, which already holds
        // one of its own on the real one. Caps and root are ignored here: the wrapper keeps those
        // it was first made with.
        found->second->AddRef();
        real->Release();
        return found->second;
    }
    Surface1* wrapper = new Surface1(real, caps, root);
    SurfacesByReal()[real] = wrapper;
    // From here the root owns the wrapper. The initial count of 1 stands for the caller's
    // reference but no longer decides when the wrapper is deleted.
    if (root != nullptr) {
        root->Adopt(wrapper);
    }
    return wrapper;
}

void WrapCreated(IDirectDrawSurface** surface, DWORD caps, DWORD shownHeight, bool command) {
    // After a failed creation the pointer is normally null and nothing is wrapped.
    if (surface != nullptr && *surface != nullptr) {
        *surface = WrapSurface(*surface, caps, nullptr);
        // The cast holds because WrapSurface returns nothing but Surface1 objects. A shown height
        // of 0 leaves Wine's height visible.
        static_cast<Surface1*>(*surface)->ShowHeight(shownHeight);
        if (command) {
            static_cast<Surface1*>(*surface)->MarkCommandSurface();
        }
    }
}

// IDirectDraw7 surfaces are not the driver's: they pass unwrapped.
void WrapCreated(IDirectDrawSurface7**, DWORD, DWORD, bool) {}

// Wine's system-memory YV12 surfaces hold little more than their luma plane, where display
// drivers put both chroma planes after it (their rows rounded up). A YV12 surface is made
// twice as tall, so that both planes fit, and reported at the height asked (0: as made).
DWORD RoundYv12Height(DWORD* flags, DWORD* height, const DDPIXELFORMAT& format) {
    // The caller passes the 0 on to ShowHeight, so other formats, and requests without a height,
    // keep what Wine reports.
    if ((*flags & DDSD_HEIGHT) == 0 || *height == 0 || (*flags & DDSD_PIXELFORMAT) == 0 ||
        (format.dwFlags & DDPF_FOURCC) == 0 || format.dwFourCC != MAKEFOURCC('Y', 'V', '1', '2')) {
        return 0;
    }
    // For 640 by 480, luma takes 307200 bytes and the two chroma planes 76800 each, 460800
    // together; 960 rows of 640 bytes give 614400. The result is 480, for reporting.
    const DWORD asked = *height;
    *height = asked * 2;
    return asked;
}

// A request of the private FOURCC becomes one of 16-bit 565 RGB.
bool AsRgb16(DWORD fourCc, DWORD* flags, DDPIXELFORMAT* format) {
    // A FOURCC of 0 means that none was chosen, so an ordinary request cannot match by accident.
    if (fourCc == 0 || (*flags & DDSD_PIXELFORMAT) == 0 || (format->dwFlags & DDPF_FOURCC) == 0 ||
        format->dwFourCC != fourCc) {
        return false;
    }
    // Cleared as a whole so that the FOURCC and its flag do not survive beside the RGB masks.
    std::memset(format, 0, sizeof(*format));
    format->dwSize = sizeof(*format);
    format->dwFlags = DDPF_RGB;
    format->dwRGBBitCount = 16;
    format->dwRBitMask = 0xF800;
    format->dwGBitMask = 0x07E0;
    format->dwBBitMask = 0x001F;
    return true;
}

// The methods that the three DirectDraw versions share, apart from these types. CreateSurface
// tries the chosen failures first, then edits a copy, so the caller's descriptor stays as it was
// and the wrapper remembers the original caps. The private FOURCC is replaced before the YV12
// check, so such a surface is not doubled in height. CreateClipper wraps according to the script
// at that moment; later changes do not touch clippers already made.
#define FORWARD_COMMON_DDRAW_METHODS(SurfaceDesc, Surface, EnumModesCallback, EnumSurfacesCallback) \
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override { return WrapQueried(real_, riid, out); } \
    STDMETHOD(Compact)() override { return real_->Compact(); }                                         \
    STDMETHOD(CreateClipper)(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override {    \
        const HRESULT made = real_->CreateClipper(flags, clipper, outer);                               \
        if (SUCCEEDED(made) && clipper != nullptr && Active != nullptr && Active->clipOverlaps_) {      \
            *clipper = WrapOverlappingClipper(*clipper);                                                 \
        }                                                                                                \
        return made;                                                                                     \
    }                                                                                                    \
    STDMETHOD(CreatePalette)(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,        \
                             IUnknown* outer) override {                                                \
        return real_->CreatePalette(flags, entries, palette, outer);                                    \
    }                                                                                                    \
    STDMETHOD(CreateSurface)(SurfaceDesc* desc, Surface** surface, IUnknown* outer) override {         \
        HRESULT failure = DD_OK;                                                                         \
        if (desc != nullptr && SurfaceFailure(desc->ddsCaps.dwCaps, &failure)) {                        \
            if (surface != nullptr) {                                                                    \
                *surface = nullptr;                                                                      \
            }                                                                                            \
            return failure;                                                                              \
        }                                                                                                \
        if (desc == nullptr) {                                                                           \
            return real_->CreateSurface(desc, surface, outer);                                          \
        }                                                                                                \
        SurfaceDesc copy = *desc;                                                                        \
        if (Active != nullptr && Active->videoMemoryInSystemMemory_) {                                   \
            copy.ddsCaps.dwCaps = InSystemMemory(copy.ddsCaps.dwCaps);                                   \
        }                                                                                                \
        const bool command = Active != nullptr &&                                                        \
                             AsRgb16(Active->rgb16FourCc_, &copy.dwFlags, &copy.ddpfPixelFormat);        \
        const DWORD shownHeight = RoundYv12Height(&copy.dwFlags, &copy.dwHeight,                         \
                                                  copy.ddpfPixelFormat);                                 \
        const HRESULT made = real_->CreateSurface(&copy, surface, outer);                               \
        WrapCreated(surface, desc->ddsCaps.dwCaps, shownHeight, command);                               \
        return made;                                                                                     \
    }                                                                                                    \
    STDMETHOD(DuplicateSurface)(Surface* surface, Surface** duplicate) override {                      \
        return real_->DuplicateSurface(surface, duplicate);                                             \
    }                                                                                                    \
    STDMETHOD(EnumDisplayModes)(DWORD flags, SurfaceDesc* desc, LPVOID context,                        \
                                EnumModesCallback callback) override {                                  \
        return real_->EnumDisplayModes(flags, desc, context, callback);                                 \
    }                                                                                                    \
    STDMETHOD(EnumSurfaces)(DWORD flags, SurfaceDesc* desc, LPVOID context,                            \
                            EnumSurfacesCallback callback) override {                                   \
        return real_->EnumSurfaces(flags, desc, context, callback);                                     \
    }                                                                                                    \
    STDMETHOD(FlipToGDISurface)() override { return real_->FlipToGDISurface(); }                       \
    STDMETHOD(GetCaps)(LPDDCAPS driverCaps, LPDDCAPS helCaps) override {                               \
        const HRESULT result = real_->GetCaps(driverCaps, helCaps);                                     \
        if (SUCCEEDED(result)) {                                                                         \
            AdjustCaps(driverCaps);                                                                      \
        }                                                                                                \
        return result;                                                                                   \
    }                                                                                                    \
    STDMETHOD(GetDisplayMode)(SurfaceDesc* desc) override { return real_->GetDisplayMode(desc); }      \
    STDMETHOD(GetFourCCCodes)(LPDWORD count, LPDWORD codes) override {                                 \
        return real_->GetFourCCCodes(count, codes);                                                     \
    }                                                                                                    \
    STDMETHOD(GetGDISurface)(Surface** surface) override { return real_->GetGDISurface(surface); }     \
    STDMETHOD(GetMonitorFrequency)(LPDWORD frequency) override {                                       \
        return real_->GetMonitorFrequency(frequency);                                                   \
    }                                                                                                    \
    STDMETHOD(GetScanLine)(LPDWORD line) override { return real_->GetScanLine(line); }                 \
    STDMETHOD(GetVerticalBlankStatus)(WINBOOL* inBlank) override {                                     \
        return real_->GetVerticalBlankStatus(inBlank);                                                  \
    }                                                                                                    \
    STDMETHOD(Initialize)(GUID* guid) override { return real_->Initialize(guid); }                     \
    STDMETHOD(RestoreDisplayMode)() override { return real_->RestoreDisplayMode(); }                   \
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {                                \
        return real_->SetCooperativeLevel(window, flags);                                               \
    }                                                                                                    \
    STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE event) override {                              \
        return real_->WaitForVerticalBlank(flags, event);                                               \
    }

// The oldest version: SetDisplayMode takes no refresh rate, and there is no query for video
// memory.
class DirectDraw1 final : public Wrapper<IDirectDraw> {
public:
    using Wrapper::Wrapper;
    FORWARD_COMMON_DDRAW_METHODS(DDSURFACEDESC, IDirectDrawSurface, LPDDENUMMODESCALLBACK,
                                 LPDDENUMSURFACESCALLBACK)
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bits) override {
        return real_->SetDisplayMode(width, height, bits);
    }
};

// Adds the refresh rate and the video memory query, whose figures the script can replace.
class DirectDraw2 final : public Wrapper<IDirectDraw2> {
public:
    using Wrapper::Wrapper;
    FORWARD_COMMON_DDRAW_METHODS(DDSURFACEDESC, IDirectDrawSurface, LPDDENUMMODESCALLBACK,
                                 LPDDENUMSURFACESCALLBACK)
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bits, DWORD refresh,
                              DWORD flags) override {
        return real_->SetDisplayMode(width, height, bits, refresh, flags);
    }
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS caps, LPDWORD total, LPDWORD free) override {
        const HRESULT result = real_->GetAvailableVidMem(caps, total, free);
        AdjustVideoMemory(result, total, free);
        return result;
    }
};

// Surfaces made here are Wine's own, so their calls are neither counted nor failed. CreateSurface
// itself still follows the script.
class DirectDraw7 final : public Wrapper<IDirectDraw7> {
public:
    using Wrapper::Wrapper;
    FORWARD_COMMON_DDRAW_METHODS(DDSURFACEDESC2, IDirectDrawSurface7, LPDDENUMMODESCALLBACK2,
                                 LPDDENUMSURFACESCALLBACK7)
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bits, DWORD refresh,
                              DWORD flags) override {
        return real_->SetDisplayMode(width, height, bits, refresh, flags);
    }
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) override {
        const HRESULT result = real_->GetAvailableVidMem(caps, total, free);
        AdjustVideoMemory(result, total, free);
        return result;
    }
    STDMETHOD(GetSurfaceFromDC)(HDC dc, LPDIRECTDRAWSURFACE7* surface) override {
        return real_->GetSurfaceFromDC(dc, surface);
    }
    STDMETHOD(RestoreAllSurfaces)() override { return real_->RestoreAllSurfaces(); }
    STDMETHOD(TestCooperativeLevel)() override { return real_->TestCooperativeLevel(); }
    STDMETHOD(GetDeviceIdentifier)(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) override {
        const HRESULT result = real_->GetDeviceIdentifier(identifier, flags);
        // Only the two ids change; the driver's name, description and version remain Wine's.
        if (SUCCEEDED(result) && identifier != nullptr && Active != nullptr && Active->deviceIds_) {
            identifier->dwVendorId = Active->vendor_;
            identifier->dwDeviceId = Active->device_;
        }
        return result;
    }
    STDMETHOD(StartModeTest)(LPSIZE modes, DWORD count, DWORD flags) override {
        return real_->StartModeTest(modes, count, flags);
    }
    STDMETHOD(EvaluateMode)(DWORD flags, DWORD* timeout) override {
        return real_->EvaluateMode(flags, timeout);
    }
};

#undef FORWARD_COMMON_DDRAW_METHODS

// Used for QueryInterface on the DirectDraw wrappers. The three known versions come back in a new
// wrapper each time, which takes over the reference just obtained, so two queries for one
// interface give different pointers. Other interfaces are returned unwrapped.
HRESULT WrapQueried(IUnknown* real, REFIID riid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    void* queried = nullptr;
    const HRESULT result = real->QueryInterface(riid, &queried);
    // A failed query is passed on as it is; a wrapper needs a real interface to hold and release.
    if (FAILED(result) || queried == nullptr) {
        *out = queried;
        return result;
    }
    if (IsEqualGUID(riid, IID_IDirectDraw)) {
        *out = static_cast<IDirectDraw*>(new DirectDraw1(static_cast<IDirectDraw*>(queried)));
    } else if (IsEqualGUID(riid, IID_IDirectDraw2)) {
        *out = static_cast<IDirectDraw2*>(new DirectDraw2(static_cast<IDirectDraw2*>(queried)));
    } else if (IsEqualGUID(riid, IID_IDirectDraw7)) {
        *out = static_cast<IDirectDraw7*>(new DirectDraw7(static_cast<IDirectDraw7*>(queried)));
    } else {
        *out = queried;
    }
    return result;
}

// ---- The DDRAW.DLL entry points the module gets

HRESULT WINAPI InterposedDirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer) {
    auto real = RealDdraw<DirectDrawCreateFn>("DirectDrawCreate");
    if (Active == nullptr) {
        return real(guid, out, outer);
    }
    // A creation from within an enumeration callback is counted, and can be failed, apart from one
    // outside.
    const bool inside = Active->enumerationDepth_ > 0;
    ++Active->createCalls_[inside ? 1 : 0];
    const DDrawInterposer::Device* device = Active->DeviceOfGuid(guid);
    // The name that failures are matched against: empty for the default device, which has no GUID,
    // and a question mark for a GUID that the interposer did not hand out.
    const std::string name = guid == nullptr ? std::string() : device != nullptr ? device->name : "?";
    for (const DDrawInterposer::DeviceFailure& failure : Active->deviceFailures_) {
        if (failure.name == name &&
            (failure.scope & (inside ? DDrawInterposer::kInsideEnumeration
                                     : DDrawInterposer::kOutsideEnumeration)) != 0) {
            if (out != nullptr) {
                *out = nullptr;
            }
            return failure.result;
        }
    }
    GUID realGuid;
    GUID* pass = guid;
    // Turns the interposer's GUID back into the one Wine knows. An added device does not exist for
    // Wine, so the default device is opened in its place; an unknown GUID goes on unchanged.
    if (device != nullptr) {
        realGuid = device->real;
        pass = device->added ? nullptr : &realGuid;
    }
    IDirectDraw* directDraw = nullptr;
    const HRESULT result = real(pass, &directDraw, outer);
    // Wine's failure is passed on without a wrapper.
    if (FAILED(result) || directDraw == nullptr) {
        if (out != nullptr) {
            *out = directDraw;
        }
        return result;
    }
    *out = new DirectDraw1(directDraw);
    return result;
}

// Carries the caller's callback and context through Wine's enumeration. Stopped records that the
// callback answered FALSE, so that the added devices are not reported after it has asked for an
// end.
struct Relay {
    LPDDENUMCALLBACKEXA callback;
    LPVOID context;
    bool stopped;
};

BOOL WINAPI RelayDevice(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                        HMONITOR monitor) {
    Relay* relay = static_cast<Relay*>(context);
    GUID own;
    GUID* pass = guid;
    // The primary device is enumerated with a null GUID and must stay so. Others are shown under
    // the interposer's GUID, by which a later DirectDrawCreate recognises them.
    if (guid != nullptr && Active != nullptr) {
        // Copied into a local because DeviceNamed returns a reference into a vector, which can
        // move if the callback causes another device to be recorded.
        own = Active->DeviceNamed(name != nullptr ? name : "", guid, false, monitor).own;
        pass = &own;
    }
    if (!relay->callback(pass, description, name, relay->context, monitor)) {
        relay->stopped = true;
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI RelayOldDevice(GUID* guid, LPSTR description, LPSTR name, LPVOID context) {
    // The older enumeration knows no monitor, so a device first met this way is recorded with
    // none.
    return RelayDevice(guid, description, name, context, nullptr);
}

// Continues an enumeration with the devices that exist just in the script, after Wine's own.
void ReportAddedDevices(Relay& relay) {
    if (Active == nullptr) {
        return;
    }
    for (const DDrawInterposer::Device& device : Active->devices_) {
        if (relay.stopped) {
            return;
        }
        if (device.added) {
            // The callback takes pointers to writable data, so it gets copies and cannot alter the
            // recorded device.
            GUID own = device.own;
            char description[] = "Interposed DirectDraw device";
            std::string name = device.name;
            if (!relay.callback(&own, description, &name[0], relay.context, device.monitor)) {
                relay.stopped = true;
            }
        }
    }
}

HRESULT WINAPI InterposedDirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context,
                                                DWORD flags) {
    auto real = RealDdraw<DirectDrawEnumerateExAFn>("DirectDrawEnumerateExA");
    if (Active == nullptr || callback == nullptr) {
        // With no script, or no callback to relay to, Wine decides the result by itself.
        return real(callback, context, flags);
    }
    Relay relay = {callback, context, false};
    // A depth and not a flag, since a callback may start another enumeration; when the inner one
    // ends, the outer one must still count as running.
    ++Active->enumerationDepth_;
    const HRESULT result = real(&RelayDevice, &relay, flags);
    // Done before the depth is lowered, so a creation from these callbacks counts as inside the
    // enumeration too.
    ReportAddedDevices(relay);
    // Checked again because the callbacks ran arbitrary code in between, after which no interposer
    // may be active.
    if (Active != nullptr) {
        --Active->enumerationDepth_;
    }
    return result;
}

// The context of a DirectDrawEnumerateA relay: the caller's callback and context.
BOOL WINAPI ForwardToOldCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                                 HMONITOR) {
    // Slot 0 holds the older callback, slot 1 its context. The monitor is dropped, as that
    // callback has no parameter for it.
    void** old = static_cast<void**>(context);
    return reinterpret_cast<LPDDENUMCALLBACKA>(old[0])(guid, description, name, old[1]);
}

HRESULT WINAPI InterposedDirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context) {
    auto real = RealDdraw<DirectDrawEnumerateAFn>("DirectDrawEnumerateA");
    if (Active == nullptr || callback == nullptr) {
        return real(callback, context);
    }
    void* old[2] = {reinterpret_cast<void*>(callback), context};
    // The older callback is dressed as the newer kind, so RelayDevice and ReportAddedDevices serve
    // both enumerations. The array and the relay live on the stack until the enumeration has
    // returned.
    Relay relay = {&ForwardToOldCallback, old, false};
    ++Active->enumerationDepth_;
    const HRESULT result = real(&RelayOldDevice, &relay);
    ReportAddedDevices(relay);
    if (Active != nullptr) {
        --Active->enumerationDepth_;
    }
    return result;
}

// ---- The KERNEL32 functions the module imports

bool IsDdrawName(LPCSTR name) {
    if (name == nullptr) {
        return false;
    }
    // Ends up behind the last separator of either kind, so a full path is judged by its file name.
    const char* base = name;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') {
            base = c + 1;
        }
    }
    // Compared without regard to case, and also without the extension, which LoadLibraryA appends
    // by itself.
    return lstrcmpiA(base, "DDRAW.DLL") == 0 || lstrcmpiA(base, "DDRAW") == 0;
}

HMODULE WINAPI InterposedLoadLibraryA(LPCSTR name) {
    // Answers before the loader is asked, with the error it sets for a missing module, so the
    // driver sees a system without DirectDraw even where the DLL is there.
    if (Active != nullptr && Active->missingDdraw_ && IsDdrawName(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    static LoadLibraryAFn real = Kernel32<LoadLibraryAFn>("LoadLibraryA");
    return real(name);
}

FARPROC WINAPI InterposedGetProcAddress(HMODULE module, LPCSTR name) {
    // Looked up first, so a name that the DLL does not export stays missing and no replacement is
    // given for it.
    FARPROC real = RealGetProcAddress()(module, name);
    // A value up to 0xFFFF is an ordinal and not a string; comparing it as text would read an
    // invalid address.
    const bool byName = reinterpret_cast<uintptr_t>(name) > 0xFFFF;
    if (real == nullptr || !byName || module == nullptr || module != GetModuleHandleA("DDRAW.DLL")) {
        return real;
    }
    if (std::strcmp(name, "DirectDrawCreate") == 0) {
        return reinterpret_cast<FARPROC>(&InterposedDirectDrawCreate);
    }
    if (std::strcmp(name, "DirectDrawEnumerateExA") == 0) {
        return reinterpret_cast<FARPROC>(&InterposedDirectDrawEnumerateExA);
    }
    if (std::strcmp(name, "DirectDrawEnumerateA") == 0) {
        return reinterpret_cast<FARPROC>(&InterposedDirectDrawEnumerateA);
    }
    return real;
}

}  // namespace

// Remembers the interposer active until now, so that the destructor can reinstate it.
DDrawInterposer::DDrawInterposer(HMODULE module) : previous_(Active) {
    // Set before the patches, so an interposed function finds the script from its first call.
    Active = this;
    RealGetProcAddress();
    loadLibrary_.reset(new ImportPatch(module, "KERNEL32.DLL", "LoadLibraryA",
                                       reinterpret_cast<void*>(&InterposedLoadLibraryA)));
    getProcAddress_.reset(new ImportPatch(module, "KERNEL32.DLL", "GetProcAddress",
                                          reinterpret_cast<void*>(&InterposedGetProcAddress)));
}

// Takes the patches out in reverse order and only then restores the previous script. Entry points
// and wrappers that the module still holds keep working: they follow the previous interposer, or
// forward to Wine if there was none.
DDrawInterposer::~DDrawInterposer() {
    getProcAddress_.reset();
    loadLibrary_.reset();
    Active = previous_;
}

// Both patches are needed for a full script: without the first, DDRAW.DLL cannot be made to look
// missing; without the second, the module gets Wine's entry points directly.
bool DDrawInterposer::Installed() const {
    return loadLibrary_->Installed() && getProcAddress_->Installed();
}

// The flag is separate from the figures, so that 0 can be reported too. The same holds for the
// device ids and the video memory.
void DDrawInterposer::AddOverlayCaps(DWORD visible, DWORD minStretch, DWORD maxStretch) {
    overlayCaps_ = true;
    overlayVisible_ = visible;
    minStretch_ = minStretch;
    maxStretch_ = maxStretch;
}

void DDrawInterposer::ReportDeviceIds(DWORD vendor, DWORD device) {
    deviceIds_ = true;
    vendor_ = vendor;
    device_ = device;
}

void DDrawInterposer::ReportVideoMemory(DWORD total, DWORD free) {
    videoMemory_ = true;
    memoryTotal_ = total;
    memoryFree_ = free;
}

// The name is the enumerated one, or empty for the default device; scope combines the bits for
// inside and outside an enumeration. Unlike the other failures this one has no count and lasts as
// long as the interposer.
void DDrawInterposer::FailDirectDrawCreate(const std::string& deviceName, HRESULT result,
                                           int scope) {
    deviceFailures_.push_back(DeviceFailure{deviceName, result, scope});
}

// A positive count fails that many matching requests, a negative one all of them.
void DDrawInterposer::FailCreateSurface(HRESULT result, DWORD caps, int count) {
    surfaceFailures_.push_back(SurfaceFailure{result, caps, count});
}

// The device shows up in later enumerations. Adding the same name again changes nothing, not even
// the monitor.
void DDrawInterposer::AddDevice(const std::string& name, HMONITOR monitor) {
    DeviceNamed(name, nullptr, true, monitor);
}

// Slot 0 counts the calls outside an enumeration, slot 1 those inside; with both bits given they
// are summed.
int DDrawInterposer::DirectDrawCreateCalls(int scope) const {
    return ((scope & kOutsideEnumeration) != 0 ? createCalls_[0] : 0) +
           ((scope & kInsideEnumeration) != 0 ? createCalls_[1] : 0);
}

// Covers DirectDraw objects over all interposers, so a leak from an earlier one still shows.
int DDrawInterposer::LiveObjects() { return static_cast<int>(LiveCount); }

int DDrawInterposer::LiveSurfaces() { return static_cast<int>(LiveSurfaceCount); }

void DDrawInterposer::FailSurfaceCall(int calls, HRESULT result, DWORD caps, int count) {
    callFailures_.push_back(CallFailure{calls, result, caps, count});
}

std::vector<DDrawInterposer::OverlayUpdate> DDrawInterposer::TakeOverlayUpdates() {
    std::vector<OverlayUpdate> taken;
    // The swap empties the record, so each call returns just the updates since the last.
    taken.swap(overlayUpdates_);
    return taken;
}

bool DDrawInterposer::LoseSurface(IDirectDrawSurface* surface, int relosses) {
    // The wrapper is used here after the registry's lock is released, so the caller must hold a
    // reference on the surface.
    Surface1* wrapper = WrapperOf(surface);
    if (wrapper == nullptr) {
        return false;
    }
    wrapper->Lose(relosses);
    return true;
}

int DDrawInterposer::SurfaceCalls(int calls) const {
    int total = 0;
    // Relies on the call flags being consecutive single bits from kLock to kUpdateOverlay; a new
    // one beyond these would need this bound and CallSlot extended.
    for (int call = kLock; call <= kUpdateOverlay; call <<= 1) {
        if ((calls & call) != 0) {
            total += surfaceCalls_[CallSlot(call)];
        }
    }
    return total;
}

DDrawInterposer::Device& DDrawInterposer::DeviceNamed(const std::string& name, const GUID* real,
                                                      bool added, HMONITOR monitor) {
    for (Device& device : devices_) {
        // Name and origin together are the key, so an added device may bear the name of one of
        // Wine's and still have its own entry.
        if (device.name == name && device.added == added) {
            // Wine's GUID is refreshed on each enumeration while the interposer's stays, so a GUID
            // the driver kept from an earlier enumeration still leads to the right device.
            if (real != nullptr) {
                device.real = *real;
            }
            return device;
        }
    }
    Device device;
    device.own = kOwnGuidTemplate;
    // The size before the insertion is the new entry's position. Entries are not removed, so the
    // numbers stay unique.
    device.own.Data1 = kOwnGuidBase + static_cast<DWORD>(devices_.size());
    device.real = real != nullptr ? *real : GUID{};
    device.added = added;
    device.name = name;
    device.monitor = monitor;
    devices_.push_back(device);
    // Good only until the next device is recorded, since the vector may then move.
    return devices_.back();
}

// Null for a null GUID and for one the interposer did not hand out. The pointer leads into the
// vector and lasts until a device is added.
const DDrawInterposer::Device* DDrawInterposer::DeviceOfGuid(const GUID* guid) const {
    if (guid == nullptr) {
        return nullptr;
    }
    for (const Device& device : devices_) {
        if (IsEqualGUID(*guid, device.own)) {
            return &device;
        }
    }
    return nullptr;
}

}  // namespace test
