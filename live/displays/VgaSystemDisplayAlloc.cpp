// The extended display allocation and free: which kind of display a request makes, the search
// by format text, and the adapter systems that every display made here holds.
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"
#include "vga/adapters/AdapterList.h"

using namespace display_flags;
using namespace display_errors;

namespace {

constexpr long kItemExtraHead = 2018;
constexpr long kItemSurfaceKind = 2019;
constexpr long kItemOverlays = 2136;
constexpr long kItemCaps = 2153;
constexpr long kItemDevice = 2171;
constexpr long kItemDevices = 2169;
constexpr long kItemDisplayNumbers = 2002;
constexpr long kBitsPerPixel16Colours = 4;

const char* const kTvNames[] = {"Q_NTSC", "Q_PAL", "Q_RS170", "Q_CCIR",
                                "Q_NTSC_YC", "Q_NTSC_RGB", "Q_PAL_YC", "Q_PAL_RGB"};

bool ContainsNoCase(const char* text, const char* word) {
    std::string a(text != nullptr ? text : "");
    std::string b(word);
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

bool CorePending() { return CoreErrGetCode(13, 0) != 0; }

}  // namespace

void VgaSystem::SettleChildRefusal(long* newId, ErrorRecord& rec) {
    if (*newId == -1) {
        *newId = 0;
        rec.SetError(kChildRefused, 3);
    }
}

long VgaSystem::AllocDisplay(void* format, long displayNumber, long initFlags, long* newId,
                             ErrorRecord& rec) {
    long scratch = 0;
    long* out = newId != nullptr ? newId : &scratch;
    *out = 0;
    HDC screen = GetDC(nullptr);
    const int bits = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    if (bits == kBitsPerPixel16Colours) {
        rec.SetError(kDesktop16Colours);
        return 1;
    }
    if ((initFlags & kByFormat) != 0) {
        return AllocDisplayByFormat(format, displayNumber, initFlags, out, rec);
    }
    AllocDisplayOnce(static_cast<const char*>(format), displayNumber, initFlags, out, rec);
    SettleChildRefusal(out, rec);
    return 1;
}

void VgaSystem::AllocDisplayOnce(const char* format, long displayNumber, long initFlags,
                                 long* newId, ErrorRecord& rec) {
    *newId = 0;
    const char* text = format != nullptr ? format : "";
    const long passed = initFlags;
    AdapterList* list = GetAdapterList();
    if (list != nullptr) {
        list->AddDisplayUse();
    }
    const bool corePending = CorePending();
    const bool recordPending = rec.GetErrorCode() != 0;
    long number = displayNumber == VALUE_DEFAULT ? 0 : displayNumber;
    if (number == -1) {
        number = VALUE_DEFAULT;
    }
    const long library = GetLibrarySystemId();
    const long extraHead = InquireSystemValue(kItemExtraHead, rec);
    long flags = initFlags;
    if (GrabberSystem() && DisplayDeviceCount() != 0 && (flags & kDualScreen) != 0 &&
        extraHead == VALUE_ENABLE) {
        flags &= kSurfaceWithoutKeying | kPlain;
    }
    flags &= ~kClearedOnEntry;

    if ((flags & (kExtended | kExclusive | kNoAutomaticKind)) == 0) {
        if ((flags & kBoardOutput) != 0) {
            flags |= kExclusive;
        } else if (extraHead == VALUE_ENABLE) {
            const bool exclusive =
                ((flags & kPlain) == 0 && surfaceDisplays_ == 0 && exclusiveSurfaceDisplays_ == 0) ||
                ((flags & kPlain) != 0 && exclusivePlainDisplays_ == 0);
            if (exclusive) {
                flags |= kExclusive;
                if (!(GrabberSystem() && DisplayDeviceCount() != 0)) {
                    flags |= kDualScreen;
                }
            } else {
                flags |= kExtended;
            }
        } else {
            flags |= kExtended;
        }
    }

    long caps = 0;
    if (UseDDrawUnderlay() && (flags & kExtended) != 0 && (flags & kPlain) == 0) {
        caps = CoreSysInquire(library, kItemCaps, nullptr);
    }
    if ((flags & kExtended) != 0 &&
        (flags & (kSurfaceWithoutKeying | kDualScreen | kTvOutput | kPlain | kKeying)) == 0) {
        if (UseDDrawUnderlay() && caps != 0 && InquireSystemValue(kItemOverlays, rec) != 0) {
            flags |= kKeying;
        } else if (extraHead != VALUE_DISABLE || InquireSystemValue(kItemSurfaceKind, rec) != 1) {
            flags |= kPlain;
        } else {
            flags |= kSurfaceWithoutKeying;
        }
    }
    if ((flags & kBoardOutput) != 0 && (flags & kNoAutomaticKind) == 0) {
        if ((flags & kPlain) == 0 && InquireSystemValue(kItemSurfaceKind, rec) == 1) {
            flags |= kSurfaceWithoutKeying;
        }
        flags |= kPlain;
    }

    const bool boardExclusive = (flags & kExclusive) != 0 && (flags & kBoardOutput) != 0;
    if ((flags & kExtended) == 0 && !boardExclusive) {
        VgaSystemBase::AllocDisplay(const_cast<char*>(text), number, flags, newId, rec);
    } else {
        ScopedLock lock(surfaces_.Lock());
        const bool windowed = (flags & kExtended) != 0;
        if (boardExclusive) {
            flags = (flags & ~kExclusive) | kExtended;
        }
        if (surfaceDisplays_ == 0 && plainDisplays_ == 0 && link_.GetLibraryDisplay() != 0) {
            lossProbe_.Alloc(link_.GetLibraryDisplay());
        }
        surfaces_.InitBoardInfo(library);
        if ((flags & kPlain) != 0) {
            AllocSecondKindDisplay(text, number, flags, newId, rec);
        } else {
            AllocWindowedDisplay(text, number, flags, newId, rec);
        }
        ExtendedDisplayRecord* record = ExtendedRecord(*newId);
        if ((flags & kBoardOutput) != 0 && record != nullptr && record->state_ != nullptr) {
            NoTearingBuffers& child = record->state_->noTearing_;
            if (windowed) {
                child.windowedRequest_ = 1;
            }
            if (child.ChildDisplay() == 0) {
                const long answer = child.AllocChildDisplay(library, number, flags, text);
                if (answer == 0 || answer == -1) {
                    const long made = *newId;
                    if ((flags & kPlain) != 0) {
                        FreeSecondKindDisplay(made, rec);
                    } else {
                        FreeWindowedDisplay(made, rec);
                    }
                    *newId = answer;
                }
            }
        }
        if (surfaceDisplays_ == 0 && plainDisplays_ == 0) {
            surfaces_.DeleteBoardBuffers();
            lossProbe_.Free();
            link_.FreeLibraryDisplay();
        }
    }

    if (*newId != 0 && *newId != -1 && (flags & kExclusive) != 0) {
        if ((flags & kPlain) != 0) {
            ++exclusivePlainDisplays_;
        } else {
            ++exclusiveSurfaceDisplays_;
        }
    }
    if ((*newId == 0 || *newId == -1) && list != nullptr) {
        list->ReleaseDisplayUse();
    }
    if (*newId == 0 && (flags & kExtended) != 0 && (flags & kPlain) == 0 &&
        (passed & (kSurfaceWithoutKeying | kPlain | kKeying)) == 0) {
        if (!corePending) {
            CoreSysControl(library, 2099, VALUE_ENABLE);
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        }
        if (!recordPending) {
            rec.SetError(0, 0, 0, 0);
        }
        AllocDisplayOnce(text, number, passed | kPlain, newId, rec);
    }
}

long VgaSystem::AllocDisplayByFormat(void* format, long displayNumber, long initFlags,
                                     long* newId, ErrorRecord& rec) {
    *newId = 0;
    const char* text = format != nullptr ? static_cast<const char*>(format) : "";
    const bool corePending = CorePending();
    const bool recordPending = rec.GetErrorCode() != 0;
    const long library = GetLibrarySystemId();
    bool tv = false;
    for (const char* name : kTvNames) {
        tv = tv || ContainsNoCase(text, name);
    }
    const long flags = (initFlags & ~kByFormat) | (tv ? kTvOutput : kDualScreen);
    const long remembered = InquireSystemValue(kItemDevice, rec);
    const long devices = CoreSysInquire(library, kItemDevices, nullptr);
    // The device that was current is selected again on every way out.
    const auto restore = [&] {
        if (InquireSystemValue(kItemDevice, rec) != remembered) {
            ControlSystem(kItemDevice, remembered, rec);
        }
    };
    long lastNumber = displayNumber;
    for (long device = -1; device < devices && *newId == 0;) {
        const long numbers = InquireSystemValue(kItemDisplayNumbers, rec);
        for (long n = 0; n < numbers && *newId == 0; ++n) {
            lastNumber = n;
            AllocDisplayOnce(text, n, flags, newId, rec);
            if (*newId == -1) {
                rec.SetError(kChildRefused, 3);
                *newId = 0;
                restore();
                return 1;
            }
            if (*newId != 0) {
                break;
            }
            if (CoreErrGetCode(13, 0) != kCannotAllocate) {
                restore();
                return 1;
            }
            if (!corePending) {
                CoreSysControl(library, 2099, VALUE_ENABLE);
                CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
            }
            if (!recordPending) {
                rec.SetError(0, 0, 0, 0);
            }
        }
        if (*newId != 0) {
            break;
        }
        ++device;
        if (device == remembered) {
            ++device;
        }
        if (device >= 0 && device < devices) {
            ControlSystem(kItemDevice, device, rec);
        }
    }
    if (*newId != 0) {
        return 1;
    }
    restore();
    if (ContainsNoCase(text, "Q_DEFAULT")) {
        AllocDisplayByFormat(const_cast<char*>("Q_NTSC"), lastNumber, flags, newId, rec);
        if (*newId == 0) {
            AllocDisplayByFormat(const_cast<char*>("Q_PAL"), lastNumber, flags, newId, rec);
        }
    }
    // Every refusal of the search was cleared on the way: the caller still learns of one.
    if (*newId == 0 && !corePending && !recordPending && rec.GetErrorCode() == 0) {
        rec.SetError(kCannotAllocate, 1);
    }
    return 1;
}

long VgaSystem::FreeDisplay(long display, ErrorRecord& rec) {
    long flags = 0;
    bool freed = false;
    // Looked up under the lock: a free racing with another free or an inquiry of the same id
    // finds the record whole or not at all.
    ScopedLock lock(surfaces_.Lock());
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    if (record != nullptr) {
        flags = record->initFlags_;
        DisplayState* state = record->state_;
        if (state != nullptr &&
            (state->selectedBuffer_ != 0 || InquireDisplayValue(display, 3006, rec) != 0)) {
            SelectDisplay(display, 0, 0, rec);
        }
        if (state != nullptr && state->noTearing_.ChildDisplay() != 0) {
            state->noTearing_.Stop();
            state->noTearing_.FreeChildDisplay();
        }
        if ((flags & kPlain) != 0) {
            FreeSecondKindDisplay(display, rec);
        } else {
            FreeWindowedDisplay(display, rec);
        }
        if (surfaceDisplays_ == 0 && plainDisplays_ == 0) {
            lossProbe_.Free();
            surfaces_.DeleteBoardBuffers();
            surfaces_.DeleteAllSurfaceSets();
            link_.FreeLibraryDisplay();
        }
        freed = true;
    } else {
        DisplayTableEntry* entry = GetDisplay(display);
        if (auto* base = dynamic_cast<DisplayRecordBase*>(entry)) {
            flags = base->initFlags_;
        }
        VgaSystemBase::FreeDisplay(display, rec);
        freed = entry != nullptr && GetDisplay(display) != entry;
    }
    if (freed && (flags & kExclusive) != 0) {
        long& count = (flags & kPlain) != 0 ? exclusivePlainDisplays_ : exclusiveSurfaceDisplays_;
        if (count > 0) {
            --count;
        }
    }
    // Only a display that went gives its use of the adapter systems back.
    AdapterList* list = GetAdapterList();
    if (freed && list != nullptr) {
        list->ReleaseDisplayUse();
    }
    return 1;
}

void VgaSystem::FreeExtendedDisplays(ErrorRecord& rec) {
    for (long id = 1; id <= DisplayTableSize(); ++id) {
        if (ExtendedRecord(id) != nullptr) {
            FreeDisplay(id, rec);
        }
    }
}
