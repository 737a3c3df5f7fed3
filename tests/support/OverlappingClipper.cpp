#include "support/OverlappingClipper.h"

#include <map>
#include <vector>

namespace test {

namespace {

class OverlappingClipper;

CRITICAL_SECTION* RegistryLock() {
    static CRITICAL_SECTION lock;
    static const bool made = (InitializeCriticalSection(&lock), true);
    (void)made;
    return &lock;
}

// Wine's clippers and their wrappers, so that a surface's GetClipper answers the wrapper that
// was set.
std::map<IDirectDrawClipper*, OverlappingClipper*>& WrappersByReal() {
    static std::map<IDirectDrawClipper*, OverlappingClipper*> wrappers;
    return wrappers;
}

class RegistryHold {
public:
    RegistryHold() { EnterCriticalSection(RegistryLock()); }
    ~RegistryHold() { LeaveCriticalSection(RegistryLock()); }
    RegistryHold(const RegistryHold&) = delete;
    RegistryHold& operator=(const RegistryHold&) = delete;
};

void Subtract(HRGN region, HWND window) {
    RECT r;
    if (!IsWindowVisible(window) || !GetWindowRect(window, &r)) {
        return;
    }
    if (HRGN covered = CreateRectRgnIndirect(&r)) {
        CombineRgn(region, region, covered, RGN_DIFF);
        DeleteObject(covered);
    }
}

class OverlappingClipper final : public IDirectDrawClipper {
public:
    explicit OverlappingClipper(IDirectDrawClipper* real) : real_(real) {
        RegistryHold hold;
        WrappersByReal()[real_] = this;
    }
    ~OverlappingClipper() {
        {
            RegistryHold hold;
            WrappersByReal().erase(real_);
        }
        real_->Release();
    }
    OverlappingClipper(const OverlappingClipper&) = delete;
    OverlappingClipper& operator=(const OverlappingClipper&) = delete;

    // A reference for a surface's GetClipper, unless the last one is already gone (the
    // wrapper is then on its way out of the registry).
    bool TryAddRef() {
        for (LONG refs = refs_; refs > 0; refs = refs_) {
            if (InterlockedCompareExchange(&refs_, refs + 1, refs) == refs) {
                return true;
            }
        }
        return false;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectDrawClipper)) {
            AddRef();
            *out = static_cast<IDirectDrawClipper*>(this);
            return S_OK;
        }
        return real_->QueryInterface(riid, out);
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHOD_(ULONG, Release)() override {
        const LONG refs = InterlockedDecrement(&refs_);
        if (refs == 0) {
            delete this;
        }
        return static_cast<ULONG>(refs < 0 ? 0 : refs);
    }
    // Wine's list of the window less what covers the window, in the same protocol: no buffer
    // asks the size; a buffer too small is refused with the size it needs.
    STDMETHOD(GetClipList)(LPRECT rect, LPRGNDATA list, LPDWORD size) override {
        HWND window = nullptr;
        if (size == nullptr || FAILED(real_->GetHWnd(&window)) || window == nullptr) {
            return real_->GetClipList(rect, list, size);
        }
        DWORD wineSize = 0;
        HRESULT result = real_->GetClipList(rect, nullptr, &wineSize);
        if (FAILED(result)) {
            return result;
        }
        std::vector<BYTE> wine(wineSize != 0 ? wineSize : sizeof(RGNDATAHEADER));
        result = real_->GetClipList(rect, reinterpret_cast<RGNDATA*>(wine.data()), &wineSize);
        if (FAILED(result)) {
            return result;
        }
        HRGN region = ExtCreateRegion(nullptr, wineSize, reinterpret_cast<RGNDATA*>(wine.data()));
        if (region == nullptr) {
            return DDERR_OUTOFMEMORY;
        }
        SubtractCoveringWindows(region, window);
        const DWORD needed = GetRegionData(region, 0, nullptr);
        if (list == nullptr) {
            *size = needed;
        } else if (*size < needed) {
            *size = needed;
            result = DDERR_REGIONTOOSMALL;
        } else if (GetRegionData(region, needed, list) == 0) {
            result = DDERR_GENERIC;
        } else {
            *size = needed;
        }
        DeleteObject(region);
        return result;
    }
    STDMETHOD(GetHWnd)(HWND* window) override { return real_->GetHWnd(window); }
    STDMETHOD(Initialize)(LPDIRECTDRAW directDraw, DWORD flags) override {
        return real_->Initialize(directDraw, flags);
    }
    STDMETHOD(IsClipListChanged)(WINBOOL* changed) override {
        return real_->IsClipListChanged(changed);
    }
    STDMETHOD(SetClipList)(LPRGNDATA list, DWORD flags) override {
        return real_->SetClipList(list, flags);
    }
    STDMETHOD(SetHWnd)(DWORD flags, HWND window) override { return real_->SetHWnd(flags, window); }

private:
    IDirectDrawClipper* real_;
    volatile LONG refs_ = 1;
};

}  // namespace

IDirectDrawClipper* WrapOverlappingClipper(IDirectDrawClipper* real) {
    return real != nullptr ? new OverlappingClipper(real) : nullptr;
}

IDirectDrawClipper* UnwrapClipper(IDirectDrawClipper* clipper) {
    RegistryHold hold;
    for (const auto& entry : WrappersByReal()) {
        if (static_cast<IDirectDrawClipper*>(entry.second) == clipper) {
            return entry.first;
        }
    }
    return clipper;
}

IDirectDrawClipper* RewrapClipper(IDirectDrawClipper* real) {
    if (real == nullptr) {
        return nullptr;
    }
    RegistryHold hold;
    auto found = WrappersByReal().find(real);
    if (found == WrappersByReal().end() || !found->second->TryAddRef()) {
        return real;
    }
    real->Release();
    return found->second;
}

void SubtractCoveringWindows(HRGN region, HWND window) {
    const HWND desktop = GetDesktopWindow();
    for (HWND level = window; level != nullptr && level != desktop;
         level = GetAncestor(level, GA_PARENT)) {
        for (HWND above = GetWindow(level, GW_HWNDPREV); above != nullptr;
             above = GetWindow(above, GW_HWNDPREV)) {
            Subtract(region, above);
        }
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        Subtract(region, child);
    }
}

}  // namespace test
