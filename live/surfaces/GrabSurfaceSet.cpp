/*
 * Decides where one board grabs live video and makes that memory reachable from the VGA system.
 * The constructor runs Init, which first tries to take over the selected user buffer, otherwise
 * picks a size and format and allocates on the board's adapter system, and then maps the result by
 * physical address into views on the library system. target_ carries the ownership: 0 means that
 * grabBuffer_ was allocated here and is freed here, any other value that it is borrowed. When
 * allocation or mapping fails, no buffer is kept and Initialised() is false.
 */
#include "live/surfaces/GrabSurfaceSet.h"

#include <cstdint>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "live/state/DisplayState.h"
#include "live/surfaces/SurfaceTable.h"
#include "vga/adapters/AdapterList.h"
#include "vga/driver/OsVersion.h"

namespace {

constexpr long kFlipChain = 0x10000000;
constexpr long kGrabAttribute = 0x40880034;
constexpr long kOverlay = 0x40000000;
constexpr long kDirectDraw = 0x800000;
constexpr long kVideoMemory = 0x80000;
constexpr long kLocationPhysicalBytes = 0x48000000;
constexpr uint32_t kOmbrixVendor = 0x1078;

// Looks at the code bits alone, so flags around them do not matter: 0x21C00 gives 0x1C00, which is
// in the range, while 0x20700 gives 0x0700, which is not.
bool YuvCode(long format) {
    const long code = format & 0x3F00;
    return code >= 0x1500 && code <= 0x2700;
}

long RoundUp(long value, long multiple) { return (value + multiple - 1) / multiple * multiple; }

const AdapterRecord* Adapter(long board) {
    AdapterList* list = GetAdapterList();
    return list != nullptr ? list->GetRecord(board) : nullptr;
}

// Adapter systems are allocated on first need, and adapter 0 alone tells whether that has
// happened. Without an adapter list the answer is 0.
long AdapterSystemOf(long board) {
    AdapterList* list = GetAdapterList();
    if (list == nullptr) {
        return 0;
    }
    if (list->AdapterSystem(0) == 0) {
        list->AllocAdapterSystems();
    }
    return static_cast<long>(list->AdapterSystem(board));
}

}  // namespace

GrabSurfaceSet::GrabSurfaceSet(long board, DisplayState* state, long errorContext,
                               SurfaceTable* table)
    : BufferHolder(table),
      board_(board),
      libraryDisplay_(state != nullptr ? state->libraryDisplay_ : 0),
      state_(state),
      errorContext_(errorContext) {
    InitializeCriticalSection(&lock_);
    // Init and the methods it calls use state_ unchecked, so a null state has to stop here; the
    // set then exists but reports itself as not initialised.
    initialised_ = state_ != nullptr && Init() ? 1 : 0;
}

GrabSurfaceSet::~GrabSurfaceSet() {
    for (long& view : views_) {
        if (view != 0) {
            CoreBufFree(view);
            view = 0;
        }
    }
    {
        ScopedLock lock(lock_);
        // A borrowed buffer stays with its user. The field buffers are not freed separately,
        // because they were only inquired from the flip chain that grabBuffer_ stands for.
        if (grabBuffer_ != 0 && target_ == 0) {
            CoreBufFree(grabBuffer_);
        }
        grabBuffer_ = 0;
    }
    DeleteCriticalSection(&lock_);
}

long GrabSurfaceSet::GrabBufferAt(int index) const {
    switch (index) {
    case 0: return grabBuffer_;
    case 1: return fields_[0];
    case 2: return fields_[1];
    default: return 0;
    }
}

bool GrabSurfaceSet::Init() {
    target_ = 0;
    // A takeover is tried only in the default view mode with a buffer selected. If
    // ChooseTargetBuffer declines, target_ is still 0 and the allocation below runs.
    if (state_->viewMode_ == VALUE_DEFAULT && state_->selectedBuffer_ != 0) {
        ChooseTargetBuffer();
    }
    int count = 1;
    if (target_ == 0) {
        long width = 0;
        long height = 0;
        long format = 0;
        GetSurfaceSize(&width, &height);
        ChooseFormat(&format);
        // Done before the allocation so that the buffer is made with the final width: a YUV
        // surface 644 wide becomes 648.
        if (YuvCode(format)) {
            width = RoundUp(width, 8);
        }
        if (table_->NoTearing()) {
            count = 3;
            format |= kFlipChain;
        }
        AllocGrabBuffer(width, height, format);
    }
    if (grabBuffer_ == 0) {
        return false;
    }
    // The buffer itself is asked, not the requested format, since AllocGrabBuffer may have fallen
    // back to a single buffer. Mapping three would then meet field buffers that are 0 and fail the
    // whole set.
    if ((CoreBufInquire(grabBuffer_, 1010, nullptr) & kFlipChain) == 0) {
        count = 1;
    }
    recordedAttribute_ = state_->bufferAttribute_;
    return MapGrabBuffers(count);
}

void GrabSurfaceSet::GetSurfaceSize(long* width, long* height) const {
    if (state_->selectedBuffer_ != 0) {
        *width = state_->bufferSizeX_;
        *height = state_->bufferSizeY_;
        // In this view mode the samples of deeper buffers are laid out byte by byte, so a 16-bit
        // buffer 640 wide needs a surface 1280 wide.
        if (state_->bufferBits_ >= 9 && state_->viewMode_ == 3) {
            *width = state_->bufferSizeX_ * (state_->bufferBits_ / 8);
        }
        *width = RoundUp(*width, 4);
    } else {
        *width = 640;
        *height = 480;
    }
    // The minimum comes after the rounding and does not disturb it, as 512 is a multiple of both 4
    // and 8.
    const AdapterRecord* record = Adapter(board_);
    if (record != nullptr && (record->VendorId == kOmbrixVendor || record->EmulateOmbrix != 0) &&
        *width < 512) {
        *width = 512;
    }
}

void GrabSurfaceSet::ChooseFormat(long* format) const {
    AdapterList* list = GetAdapterList();
    const uint32_t caps = list != nullptr ? list->GetSystemCaps(board_) : 0;
    // With no buffer selected the code is -1, which matches neither of the two format tests below.
    const long code = state_->selectedBuffer_ != 0 ? (state_->bufferAttribute_ & 0x3F00) : -1;
    const AdapterRecord* record = Adapter(board_);
    CoreErrGetCode(13, 0);
    // The first match wins, so the order is the priority: a fixed format from the table overrides
    // the board's capabilities, and a code that the board supports directly comes before the
    // one-band and RGB choices.
    if (table_->FixedGrabFormat() != SurfaceTable::kDefaultFormat) {
        *format = table_->FixedGrabFormat();
    } else if (code == 0x1C00 && (caps & (1u << 27)) != 0) {
        *format = 0x21C00;
    } else if (code == 0x1D00 && (caps & (1u << 28)) != 0) {
        *format = 0x21D00;
    } else if (state_->bufferBands_ == 1 && (caps & 2u) != 0) {
        *format = 0x200;
    } else if ((caps & 0x10000u) != 0 && table_->UseRgb32Overlay()) {
        *format = 0x21100;
    } else if ((state_->buffer1013_ & 8) == 0) {
        *format = 0x21C00;
    } else if (record == nullptr || record->EmulateTiramo2MC == 0) {
        *format = 0x21C00;
    } else {
        *format = 0x20700;
    }
}

void GrabSurfaceSet::ChooseTargetBuffer() {
    const long b = state_->libraryBuffer_;
    // A buffer for which inquiry 5001 names another one is taken only if inquiries 5003 and 5004
    // both answer 0. Each early return leaves target_ at 0, which sends Init on to allocate.
    if (b != CoreBufInquire(b, 5001, nullptr) &&
        (CoreBufInquire(b, 5003, nullptr) != 0 || CoreBufInquire(b, 5004, nullptr) != 0)) {
        return;
    }
    AdapterList* list = GetAdapterList();
    OsVersion* os = GetOsVersion();
    // With several adapters a takeover is allowed only on NT below version 5; with one adapter the
    // system version does not matter.
    if (list != nullptr && list->SeveralAdapters() && !(os != nullptr && os->NtBelow5())) {
        return;
    }
    const long alias = CoreBufInquire(b, 5078, nullptr);
    // Here the two members differ: video goes into the alias, while target_ names the user's
    // buffer. The nonzero target_ also keeps the alias from being freed by this set.
    if (alias != 0 && (CoreBufInquire(alias, 1010, nullptr) & kOverlay) != 0) {
        grabBuffer_ = alias;
        target_ = b;
        return;
    }
    const long attribute = CoreBufInquire(b, 1010, nullptr);
    const long wanted = kOverlay | kDirectDraw | kVideoMemory;
    if ((attribute & wanted) == wanted) {
        grabBuffer_ = b;
        target_ = b;
    }
}

void GrabSurfaceSet::AllocGrabBuffer(long width, long height, long format) {
    const bool pending = CoreErrGetCode(13, 0) != 0;
    const long system = AdapterSystemOf(board_);
    const long bands = (format & 0x3F00) == 0x200 ? 1 : 3;
    long made = 0;
    CoreBufAllocBands(system, bands, width, height, 8, format | kGrabAttribute, &made);
    // A board that cannot provide the whole flip chain may still have room for one buffer, so the
    // same request is repeated without that flag.
    if (made == 0 && (format & kFlipChain) != 0) {
        CoreBufAllocBands(system, bands, width, height, 8, (format & ~kFlipChain) | kGrabAttribute,
                          &made);
    }
    if (made == 0) {
        if (!pending) {
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
            CoreSysControl(table_->LibrarySystem(), 2099, -9997);
        }
        return;
    }
    grabBuffer_ = made;
    if (CoreBufInquire(made, 1005, nullptr) == 1 || YuvCode(format)) {
        CoreBufControl(made, 5080, -9997.0);
    }
    // Without a flip chain fields_ stays 0, and GrabBufferAt answers 0 for indexes 1 and 2.
    if ((CoreBufInquire(made, 1010, nullptr) & kFlipChain) != 0) {
        fields_[0] = CoreBufInquire(made, 5076, nullptr);
        fields_[1] = CoreBufInquire(made, 5077, nullptr);
    }
}

bool GrabSurfaceSet::MapGrabBuffers(int count) {
    // Called for its effect: with a borrowed buffer AllocGrabBuffer has not run, so the adapter
    // systems may not be allocated yet.
    AdapterSystemOf(board_);
    for (int i = 0; i < count && i < 3; ++i) {
        const long source = GrabBufferAt(i);
        const uint32_t physical = static_cast<uint32_t>(CoreBufInquire(source, 0x40000000, nullptr));
        const long attribute = CoreBufInquire(source, 1010, nullptr) & ~kFlipChain;
        views_[i] = 0;
        if (physical != 0) {
            long view = (attribute & 0x04073F00) | 20;
            if ((state_->buffer1013_ & 8) != 0) {
                view |= 8;
            }
            CoreBufCreateOnMemory(table_->LibrarySystem(), CoreBufInquire(source, 1005, nullptr),
                                  CoreBufInquire(source, 1002, nullptr),
                                  CoreBufInquire(source, 1003, nullptr), 8, view,
                                  kLocationPhysicalBytes,
                                  CoreBufInquire(source, 0x08000000, nullptr), &physical,
                                  &views_[i]);
        }
        // All or nothing: one view that cannot be made, also for want of a physical address,
        // undoes those before it and gives up the grab buffer, so callers never meet a partly
        // mapped set.
        if (views_[i] == 0) {
            if (target_ == 0 && grabBuffer_ != 0) {
                CoreBufFree(grabBuffer_);
            }
            grabBuffer_ = 0;
            fields_[0] = fields_[1] = 0;
            for (long& made : views_) {
                if (made != 0) {
                    CoreBufFree(made);
                    made = 0;
                }
            }
            return false;
        }
        // Only memory allocated here is cleared; a borrowed buffer holds the user's image, which
        // clearing through the view would wipe.
        if (target_ == 0) {
            CoreBufClear(views_[i], 0.0);
        }
    }
    return true;
}
