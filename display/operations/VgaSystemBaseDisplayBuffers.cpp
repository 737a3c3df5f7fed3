// The buffers a base display makes beside the one it shows: the colour-conversion buffer
// (control 3016), whose pixels other than the key show over the image, and the underlay buffer
// (control 3031) the two are merged in; the buffer hooks that repaint the window when the core
// reports one of them, or the shown buffer (window control 3096), modified.
#include <windows.h>

#include <cstdint>
#include <map>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/OverlayKey.h"
#include "vga/system/VgaSystemBase.h"

namespace {

// Creates, replaces and frees the two helper buffers as the display's modes and its shown image
// change, and keeps the window, the board head and the core's hooks in step with them. Both
// helpers are modelled on the shown buffer by AllocBufferLike and rebuilt when IsSameBufferLayout
// finds a difference. A drawing event travels from the core through a callback and the shared hook
// table to a window. A buffer has to be let go by its hook, head and window before it is freed,
// and the functions here keep that order.
constexpr long kOn = -9997;
constexpr long kOff = -9999;
constexpr long kEventModified = 0x2000000;
constexpr long kEventRemove = 0x4000000;
constexpr long kErrControlValue = 224;
constexpr long kErrNoBuffer = 905;
constexpr long kErrLut = 273;
constexpr uint32_t kNotShownAttribute = 2;
constexpr uint32_t kConversionRequest = 0x80000010;

// Values other than 0 and -9999 count as on, so a test against kOn alone would miss some of them.
bool ConversionOn(long mode) { return mode != kOff && mode != 0; }

// The hooks the core calls carry a key of this table, never an object's address: the core may
// deliver an event on its own thread while the display that installed the hook is freed, and a
// key that was taken out names nothing. A callback does its work under the table lock, so an
// entry's window stays alive until the callback that found it is done.
struct HookEntry {
    DisplayWindow* window;
    long buffer;  // library id
    bool region;  // GrabRegionHook (conversion buffer) or GrabUpdateHook (shown buffer)
};

// The thread that holds a critical section can enter it again, so a window call made inside a
// callback may itself reach Add or Remove without blocking.
class HookTable {
public:
    HookTable() { InitializeCriticalSection(&lock_); }
    ~HookTable() { DeleteCriticalSection(&lock_); }
    HookTable(const HookTable&) = delete;
    HookTable& operator=(const HookTable&) = delete;

    void Lock() { EnterCriticalSection(&lock_); }
    void Unlock() { LeaveCriticalSection(&lock_); }

    uintptr_t Add(const HookEntry& entry) {
        Lock();
        // Keys start at 1, and 0 is skipped on wrap-around, because InstallHook and RemoveHook use
        // 0 for no hook.
        uintptr_t key = next_++;
        if (next_ == 0) {
            next_ = 1;
        }
        entries_[key] = entry;
        Unlock();
        return key;
    }
    void Remove(uintptr_t key) {
        Lock();
        entries_.erase(key);
        Unlock();
    }
    // Under the lock.
    HookEntry* Find(uintptr_t key) {
        const auto it = entries_.find(key);
        return it != entries_.end() ? &it->second : nullptr;
    }
    // The key of the update hook on `buffer`, 0 when none.
    uintptr_t UpdateKeyOf(long buffer) {
        Lock();
        uintptr_t key = 0;
        for (const auto& entry : entries_) {
            if (!entry.second.region && entry.second.buffer == buffer) {
                key = entry.first;
                break;
            }
        }
        Unlock();
        return key;
    }
    // Calls f(key, entry) for each entry, under the lock.
    template <typename F>
    void ForEach(F f) {
        Lock();
        for (auto& entry : entries_) {
            // f may change an entry but must not erase it, since the loop still needs it to move
            // on.
            f(entry.first, entry.second);
        }
        Unlock();
    }

private:
    CRITICAL_SECTION lock_;
    std::map<uintptr_t, HookEntry> entries_;
    uintptr_t next_ = 1;
};

HookTable& Hooks() {
    static HookTable table;
    return table;
}

void HookArea(long eventId, long* x, long* y, long* sizeX, long* sizeY) {
    CoreBufGetHookInfo(eventId, 0x200002A, x);
    CoreBufGetHookInfo(eventId, 0x200002B, y);
    CoreBufGetHookInfo(eventId, 0x200002C, sizeX);
    CoreBufGetHookInfo(eventId, 0x200002D, sizeY);
}

// Repaints the drawn area of the conversion buffer. userData is a table key; if it is no longer
// found, or the window answers non-zero to item 3100, the event is dropped.
long QOR_CALL GrabRegionHook(long eventType, long eventId, void* userData) {
    if ((eventType & kEventModified) == 0) {
        return 0;
    }
    HookTable& table = Hooks();
    table.Lock();
    HookEntry* entry = table.Find(reinterpret_cast<uintptr_t>(userData));
    long suppressed = 0;
    if (entry != nullptr && entry->window != nullptr) {
        entry->window->Inquire(3100, &suppressed);
        if (suppressed == 0) {
            long x = 0, y = 0, sizeX = 0, sizeY = 0;
            HookArea(eventId, &x, &y, &sizeX, &sizeY);
            entry->window->UpdateBufferArea(x, y, sizeX, sizeY);
        }
    }
    table.Unlock();
    return 0;
}

// Asks the window for item 3096 at each event, so a hook still in place after that control went
// off repaints nothing.
long QOR_CALL GrabUpdateHook(long eventType, long eventId, void* userData) {
    if ((eventType & kEventModified) == 0) {
        return 0;
    }
    HookTable& table = Hooks();
    table.Lock();
    HookEntry* entry = table.Find(reinterpret_cast<uintptr_t>(userData));
    if (entry != nullptr && entry->window != nullptr) {
        long enabled = 0;
        long suppressed = 0;
        entry->window->Inquire(3096, &enabled);
        entry->window->Inquire(3100, &suppressed);
        if (enabled == kOn && suppressed == 0) {
            long x = 0, y = 0, sizeX = 0, sizeY = 0;
            HookArea(eventId, &x, &y, &sizeX, &sizeY);
            // Right and bottom lie one past the area: x 10 and sizeX 20 give right 30. The
            // rectangle is a local, so its address holds only for the length of the Control call.
            RECT area = {x, y, x + sizeX, y + sizeY};
            entry->window->Control(3098, static_cast<long>(reinterpret_cast<uintptr_t>(&area)),
                                   1, nullptr);
        }
    }
    table.Unlock();
    return 0;
}

// The entry goes into the table before the core knows the hook, since an event may arrive at once
// and must find its key. If the core refuses, the entry is taken out again and 0 is returned.
uintptr_t InstallHook(long buffer, DisplayWindow* window, bool region) {
    const uintptr_t key = Hooks().Add(HookEntry{window, buffer, region});
    void* data = reinterpret_cast<void*>(key);
    if (CoreBufHookFunction(buffer, kEventModified, region ? &GrabRegionHook : &GrabUpdateHook,
                            data) != 1) {
        Hooks().Remove(key);
        return 0;
    }
    return key;
}

void RemoveHook(uintptr_t key) {
    if (key == 0) {
        return;
    }
    HookTable& table = Hooks();
    table.Lock();
    HookEntry* entry = table.Find(key);
    // Copied so that the core call below runs without the table lock; a callback waiting for that
    // lock can then finish while its hook is taken off.
    const HookEntry copy = entry != nullptr ? *entry : HookEntry{nullptr, 0, false};
    table.Unlock();
    if (entry == nullptr) {
        return;
    }
    CoreBufHookFunction(copy.buffer, kEventModified | kEventRemove,
                        copy.region ? &GrabRegionHook : &GrabUpdateHook,
                        reinterpret_cast<void*>(key));
    table.Remove(key);
}

VgaBufferRecord* RecordOfLibraryBuffer(VgaSystemBase& system, long library) {
    return library != 0 ? dynamic_cast<VgaBufferRecord*>(system.GetBuffer(CoreObjLocalId(library)))
                        : nullptr;
}

long Address(const void* p) { return static_cast<long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// Makes a buffer with the size, type and attribute of the given one, altered by request, and
// returns its id, or 0 on failure. The caller has to free it. On failure an error raised here is
// cleared, but one that was already pending at entry is left in place.
long AllocBufferLike(VgaSystemBase& system, long buffer, uint32_t clearBits, uint32_t request,
                     bool clear, double clearValue) {
    const bool pending = CoreErrGetCode(13, 0) != 0;
    long bands = 0, sizeX = 0, sizeY = 0, type = 0, attribute = 0;
    CoreBufInquire(buffer, 1005, &bands);
    CoreBufInquire(buffer, 1002, &sizeX);
    CoreBufInquire(buffer, 1003, &sizeY);
    CoreBufInquire(buffer, 1007, &type);
    CoreBufInquire(buffer, 1010, &attribute);
    const long librarySystem = system.GetLibrarySystemId();
    long made = 0;
    // An inquiry that fails leaves its 0, so nothing is allocated from half-known properties.
    if (bands != 0 && sizeX != 0 && sizeY != 0 && type != 0 && attribute != 0 &&
        librarySystem != 0) {
        uint32_t a = static_cast<uint32_t>(attribute) & ~clearBits;
        a |= request & 0x30;
        // The two bits of a pair never stay together once one is requested. Source 0x400000 with
        // 0x800000 requested leaves 0x800000. If both are requested the first wins; if neither is,
        // the source's bits stay.
        const auto exclusive = [&](uint32_t one, uint32_t other) {
            if ((request & one) != 0) {
                a = (a & ~other) | one;
            } else if ((request & other) != 0) {
                a = (a & ~one) | other;
            }
        };
        exclusive(0x10000, 0x4000000);
        exclusive(0x80000, 0x100000);
        exclusive(0x400000, 0x800000);
        // A requested format also settles the bands: 0x200 gives one and 0x1100 gives three,
        // whatever the source had.
        if ((request & 0x3F00) != 0) {
            a = (a & ~0x3F00u) | (request & 0x3F00);
            const uint32_t format = a & 0x3F00;
            bands = format >= 0x100 && format <= 0x400 ? 1 : 3;
        }
        // A requested layout replaces the source's: a monochrome image's planar bit beside
        // the packed one a colour request brings is an attribute no allocation takes.
        if ((request & 0x60000) != 0) {
            a = (a & ~0x60000u) | (request & 0x60000);
        }
        a |= request & 0x80000000;
        const uint32_t format = a & 0x3F00;
        // Brings each format in this range to 0x1100 with 0x20000 added: 0x2700 loses 0x2600,
        // leaving 0x0100, and then becomes 0x21100.
        if (format >= 0x1500 && format <= 0x2700) {
            a = (a & ~0x2E00u) | 0x21100;
        }
        // The system hands a plain image buffer, one without a placement bit, to the default
        // host system; these buffers are drawn by the display's window: the VGA's own DIB.
        constexpr uint32_t kPlacement =
            0x8 | 0x4000 | 0x80000 | 0x200000 | 0x400000 | 0x800000 | 0x1000000;
        if ((a & kPlacement) == 0) {
            a |= 0x400000;
        }
        CoreBufAllocBands(librarySystem, bands, sizeX, sizeY, type & 255,
                          static_cast<long>(a | 4), &made);
    }
    if (made == 0) {
        if (!pending) {
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        }
        return 0;
    }
    if (clear) {
        CoreBufClear(made, clearValue);
    }
    VgaBufferRecord* record = RecordOfLibraryBuffer(system, made);
    if (record != nullptr) {
        record->libraryBufferId_ = made;
    }
    return made;
}

// Compares bands, width, height, type and the attribute bits outside mask. A 0 from either side
// counts as a difference, so a failed inquiry makes the caller rebuild instead of reuse. An error
// raised here is cleared unless one was pending before.
bool IsSameBufferLayout(long buffer, long other, uint32_t mask) {
    const bool pending = CoreErrGetCode(13, 0) != 0;
    static const long kItems[5] = {1005, 1002, 1003, 1007, 1010};
    bool same = buffer != 0 && other != 0;
    for (const long item : kItems) {
        if (!same) {
            break;
        }
        long a = 0, b = 0;
        CoreBufInquire(buffer, item, &a);
        CoreBufInquire(other, item, &b);
        if (item == 1010) {
            a &= ~static_cast<long>(mask);
            b &= ~static_cast<long>(mask);
        }
        same = a != 0 && b != 0 && a == b;
    }
    if (!same && !pending && CoreErrGetCode(13, 0) != 0) {
        CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    }
    return same;
}

// The key is a pixel value, so it is written only while inquiry 5010 still answers the format
// noted when the buffer was made; otherwise the content is left alone.
void VgaSystemBase::ClearConversionToKey(VgaDisplay* record) {
    VgaBufferRecord* conversion = RecordOfLibraryBuffer(*this, record->conversionBuffer_);
    if (conversion == nullptr || record->keyRecord_ == nullptr) {
        return;
    }
    long format = 0;
    CoreBufInquire(record->conversionBuffer_, 5010, &format);
    if (format == conversion->conversionFormat_) {
        CoreBufClear(record->conversionBuffer_,
                     static_cast<double>(record->keyRecord_->PixelKey().dwColorSpaceLowValue));
    }
}

// Fills the new buffer with the key, so the image shows through until something is drawn. It
// overwrites conversionBuffer_, and its callers therefore make sure that field is 0 first. An
// error from the board head lands in rec, yet the result is still true because the buffer exists.
bool VgaSystemBase::MakeConversionBuffer(VgaDisplay* record, long from, bool keyColourClear,
                                         ErrorRecord& rec) {
    const bool onHead = record->window_->boardHeadConversion_ != 0;
    double key =
        record->keyRecord_ != nullptr
            ? static_cast<double>(record->keyRecord_->PixelKey().dwColorSpaceLowValue)
            : 0.0;
    uint32_t request = static_cast<uint32_t>(itemWords_[0]) | kConversionRequest;
    if (onHead) {
        request |= BoardHeadConversionRequest(record);
        if (keyColourClear) {
            // Goes through uint32_t so that a colour with its top bit set stays positive:
            // 0xFFFFFFFF becomes 4294967295.0, not -1.
            key = static_cast<double>(static_cast<uint32_t>(record->keyColor_));
        }
    }
    const long made = AllocBufferLike(*this, from, kNotShownAttribute, request, true, key);
    VgaBufferRecord* conversion = RecordOfLibraryBuffer(*this, made);
    if (conversion == nullptr) {
        if (made != 0) {
            CoreBufFree(made);
        }
        rec.SetError(kErrNoBuffer, 2);
        return false;
    }
    conversion->overlayUse_ = record->Id();
    CoreBufInquire(made, 5010, &conversion->conversionFormat_);
    // Has to be set before ShowConversionOnBoardHead, which selects the buffer this field names.
    record->conversionBuffer_ = made;
    record->window_->Control(3093, Address(conversion), 1, nullptr);
    if (onHead) {
        ShowConversionOnBoardHead(record, rec);
    } else {
        record->conversionHookKey_ = InstallHook(made, record->window_, true);
    }
    return true;
}

// Hook, head and window let go of the buffer in turn before it is freed; freeing earlier would
// leave one of them with a dead buffer. Without a buffer it returns at once, so repeated calls do
// no harm.
void VgaSystemBase::FreeConversionBuffer(VgaDisplay* record) {
    if (record->conversionBuffer_ == 0) {
        return;
    }
    RemoveHook(record->conversionHookKey_);
    record->conversionHookKey_ = 0;
    TakeConversionOffBoardHead(record);
    record->window_->Control(3093, 0, 1, nullptr);
    VgaBufferRecord* conversion = RecordOfLibraryBuffer(*this, record->conversionBuffer_);
    if (conversion != nullptr) {
        conversion->overlayUse_ = 0;
    }
    CoreBufFree(record->conversionBuffer_);
    record->conversionBuffer_ = 0;
}

void VgaSystemBase::FreeUnderlayBuffer(VgaDisplay* record) {
    if (record->underlayBuffer_ == 0) {
        return;
    }
    record->window_->Control(3095, 0, 1, nullptr);
    VgaBufferRecord* underlay = RecordOfLibraryBuffer(*this, record->underlayBuffer_);
    if (underlay != nullptr) {
        underlay->flickerFreeUse_ = 0;
    }
    CoreBufFree(record->underlayBuffer_);
    record->underlayBuffer_ = 0;
}

// This buffer is not cleared and gets no hook. The field is overwritten here, so callers first
// free an old underlay or check that there is none.
bool VgaSystemBase::MakeUnderlayBuffer(VgaDisplay* record, long from, ErrorRecord& rec) {
    const long made = AllocBufferLike(*this, from, 0,
                                      static_cast<uint32_t>(itemWords_[1]) | kConversionRequest,
                                      false, 0.0);
    VgaBufferRecord* underlay = RecordOfLibraryBuffer(*this, made);
    if (underlay == nullptr) {
        if (made != 0) {
            CoreBufFree(made);
        }
        rec.SetError(kErrNoBuffer, 1);
        return false;
    }
    underlay->flickerFreeUse_ = record->Id();
    record->underlayBuffer_ = made;
    record->window_->Control(3095, Address(underlay), 1, nullptr);
    return true;
}

void VgaSystemBase::ControlConversionMode(VgaDisplay* record, long value, ErrorRecord& rec) {
    const bool on = ConversionOn(record->conversionMode_);
    if ((!on && (value == kOff || value == 0)) || (on && value == kOn)) {
        return;
    }
    DisplayWindow* w = record->window_;
    if (value != kOff) {
        // Decided before the buffer is made, since MakeConversionBuffer reads it to choose between
        // head and hook.
        w->boardHeadConversion_ = IsBoardHead(record) ? 1 : 0;
        record->conversionMode_ = value;
        if (record->selectedBuffer_ != 0 && record->conversionBuffer_ == 0 &&
            MakeConversionBuffer(record, record->libraryBufferIdOfSelected_, false, rec) &&
            w->boardHeadConversion_ == 0 && record->underlayMode_ == kOff) {
            w->Control(3083, 0, 1, nullptr);
        }
    } else {
        record->conversionMode_ = kOff;
        FreeConversionBuffer(record);
    }
    // A board head merges the two itself (the scaler keyed over the conversion buffer): the
    // window's underlay has no part in it.
    if (w->boardHeadConversion_ == 0) {
        if (record->underlayModeExplicit_ != 0) {
            ControlUnderlayMode(record, record->underlayMode_, rec, true);
        } else {
            // Without an explicit choice the underlay mode runs opposite to the conversion:
            // conversion on gives kOff, the value under which a buffer is made.
            // ControlUnderlayMode marks each accepted value as explicit, so the mark is taken back
            // here; left at 1, the next mode change would treat this derived value as a choice.
            ControlUnderlayMode(record, value == kOff || value == 0 ? kOn : kOff, rec, true);
            record->underlayModeExplicit_ = 0;
        }
    }
    if (value == kOff || value == 0) {
        w->Control(3095, 0, 1, nullptr);
    }
}

// kOff asks for an underlay buffer and kOn frees it. With no image selected or conversion off,
// kOff is only stored, and FollowSelectedBuffer makes the buffer at a later selection.
void VgaSystemBase::ControlUnderlayMode(VgaDisplay* record, long value, ErrorRecord& rec,
                                        bool again) {
    if (value != kOn && value != kOff) {
        rec.SetError(kErrControlValue, 2);
        return;
    }
    // A repeat from control 3016 follows the conversion buffer that may have come or gone.
    if (value == record->underlayMode_ && !again) {
        return;
    }
    record->underlayModeExplicit_ = 1;
    record->underlayMode_ = value;
    if (value == kOn) {
        FreeUnderlayBuffer(record);
    } else if (record->selectedBuffer_ != 0 && record->underlayBuffer_ == 0 &&
               ConversionOn(record->conversionMode_)) {
        MakeUnderlayBuffer(record, record->libraryBufferIdOfSelected_, rec);
    }
}

// Fits both helper buffers to the image about to be shown. Its id comes as an argument because
// SelectOnBoardOutput calls this before storing it in the record.
void VgaSystemBase::FollowSelectedBuffer(VgaDisplay* record, long library, ErrorRecord& rec) {
    if (!ConversionOn(record->conversionMode_)) {
        return;
    }
    const bool onHead = record->window_->boardHeadConversion_ != 0;
    // Leaves 0x400000 and 0x800000 out of the comparison, so a difference in those bits alone does
    // not force a rebuild.
    const uint32_t mask = static_cast<uint32_t>(itemWords_[2]) | 0xC00000;
    if (!onHead && record->underlayMode_ == kOff &&
        (record->underlayBuffer_ == 0 ||
         !IsSameBufferLayout(record->underlayBuffer_, library, mask))) {
        FreeUnderlayBuffer(record);
        MakeUnderlayBuffer(record, library, rec);
    }
    const long old = record->conversionBuffer_;
    if (old != 0 && IsSameBufferLayout(old, library, mask)) {
        // Kept; a head that was given another buffer since shows it again.
        if (onHead && record->conversionOnHead_ != old) {
            ShowConversionOnBoardHead(record, rec);
        }
        return;
    }
    // The old buffer stays alive until the user's drawing in it is copied into the new one.
    if (old != 0) {
        RemoveHook(record->conversionHookKey_);
        record->conversionHookKey_ = 0;
        record->window_->Control(3093, 0, 1, nullptr);
        VgaBufferRecord* previous = RecordOfLibraryBuffer(*this, old);
        if (previous != nullptr) {
            previous->overlayUse_ = 0;
        }
        record->conversionBuffer_ = 0;
    }
    const bool made = MakeConversionBuffer(record, library, true, rec);
    if (old != 0) {
        if (made) {
            CoreBufCopy(old, record->conversionBuffer_);
        }
        // True when the new buffer did not reach the head, for example after a failed allocation.
        // With old 12 and new 15, a good select has already set the field to 15. The head must
        // drop the old buffer before it is freed.
        if (record->conversionOnHead_ == old) {
            TakeConversionOffBoardHead(record);
        }
        CoreBufFree(old);
    }
    long repaints = 0;
    record->window_->Inquire(3073, &repaints);
    if (made && (record->underlayMode_ == kOff || old != 0) && repaints == kOn) {
        record->window_->Control(3083, 0, 1, nullptr);
    }
}

// Must run while window_ is still alive, because these steps send it controls and compare it with
// the hook's entry.
void VgaSystemBase::ReleaseDisplayBuffers(VgaDisplay* record) {
    UnhookShownBuffer(record);
    FreeConversionBuffer(record);
    FreeUnderlayBuffer(record);
}

// One hook serves the displays that share a buffer, and displayHookCount_ counts them. From 2 the
// count drops to 1 and the hook stays; from 1 the hook itself is removed.
void VgaSystemBase::UnhookShownBuffer(VgaDisplay* record) {
    const long buffer = record->hookedBuffer_;
    if (buffer == 0) {
        return;
    }
    record->hookedBuffer_ = 0;
    VgaBufferRecord* shown = RecordOfLibraryBuffer(*this, buffer);
    const uintptr_t key = Hooks().UpdateKeyOf(buffer);
    if (shown != nullptr && shown->displayHookCount_ > 1) {
        --shown->displayHookCount_;
        // The hook goes on for the other displays: when it names this one, it is handed to a
        // display still counted on it before this display's window may go.
        VgaDisplay* heir = nullptr;
        for (long id = 1; id <= DisplayTableSize() && heir == nullptr; ++id) {
            auto* other = dynamic_cast<VgaDisplay*>(GetDisplay(id));
            if (other != nullptr && other != record && other->hookedBuffer_ == buffer &&
                other->window_ != nullptr) {
                heir = other;
            }
        }
        Hooks().ForEach([&](uintptr_t k, HookEntry& entry) {
            if (k == key && entry.window == record->window_) {
                // With no heir the window becomes null, and the callback then drops its events
                // instead of reaching a window that may be gone.
                entry.window = heir != nullptr ? heir->window_ : nullptr;
            }
        });
        return;
    }
    if (shown != nullptr) {
        shown->displayHookCount_ = 0;
    }
    RemoveHook(key);
}

// An earlier buffer is not released here: UnhookShownBuffer has to run first, or that buffer's
// count would go on including this display.
void VgaSystemBase::HookShownBuffer(VgaDisplay* record, long buffer) {
    long enabled = 0;
    record->window_->Inquire(3096, &enabled);
    // A buffer handed out without a window is the caller's to draw and to report.
    long state = 0;
    record->window_->Inquire(3174, &state);
    if (state == kSelectExternal || state == kSelectExternalDisplayed) {
        return;
    }
    VgaBufferRecord* shown = RecordOfLibraryBuffer(*this, buffer);
    if (enabled != kOn || shown == nullptr) {
        return;
    }
    // A count without a table entry is not enough: a new hook is then installed and the count
    // starts again at 1.
    if (shown->displayHookCount_ > 0 && Hooks().UpdateKeyOf(buffer) != 0) {
        ++shown->displayHookCount_;
    } else if (InstallHook(buffer, record->window_, false) != 0) {
        shown->displayHookCount_ = 1;
    } else {
        return;
    }
    record->hookedBuffer_ = buffer;
}

void VgaSystemBase::SelectDisplayLut(VgaDisplay* record, long lut, ErrorRecord& rec) {
    // Control 3025 is on just around the core's select and goes off before errors are examined, so
    // success and refusal both leave it off.
    record->window_->Control(3025, kOn, 1, nullptr);
    const long selected = CoreDispSelectLut(record->LibraryDisplayId(), lut);
    record->window_->Control(3025, kOff, 1, nullptr);
    const bool pending = CoreErrGetCode(13, 0) != 0;
    if (pending || selected != 1) {
        // The refusal is the command's own: none of the core's stays behind for the caller.
        if (pending) {
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        }
        rec.SetError(kErrLut);
        return;
    }
    // Reached on success only; a refused LUT leaves the former id in the record.
    record->lutId_ = lut;
}
