// The buffer that the live drawing of an extended display works on: the selected buffer's own
// host copy when it may be borrowed, an associated buffer in video memory, a library buffer
// over the selected buffer's memory, or an ordinary library buffer; and its view on the host
// system.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/grab/GrabBuffers.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/system/VgaSettings.h"

namespace {

constexpr long kFormatBits = 0x3F00;
constexpr long kPacked = 0x20000;
constexpr long kPlanar = 0x40000;
constexpr long kBottomUpBit = 0x10000;
constexpr long kTopDown = 0x4000000;
constexpr long kVideoMemory = 0x800000;
constexpr long kGrabBase = 0x34;
constexpr long kPhysicalAttribute = 0x40000000;
// Equals kItemHost and kItemPitch combined; the calls that pass it also hand over a host address
// and a pitch read with those two inquiries.
constexpr long kHostLocation = 0x88000000;
constexpr long kItemPitch = 0x08000000;
// A long has 32 bits on Windows, so this value is written unsigned and cast to keep the same bit
// pattern.
constexpr long kItemHost = static_cast<long>(0x80000000u);
constexpr long kItemPhysical = 0x40000000;
constexpr long kItemWidthPixels = 0x20000000;
constexpr long kItemHostCopy = 5078;
constexpr long kItemCoreBuffer = 5020;
constexpr long kItemWriteMark = 5039;
constexpr long kItemRequested = 1013;
constexpr long kBitFromTable = 0x8;
constexpr long kKeyRgb = 0x40000000;


const AdapterRecord* FirstAdapter() {
    AdapterList* list = GetAdapterList();
    return list != nullptr ? list->GetRecord(0) : nullptr;
}

bool EightBitDesktop() {
    AdapterList* list = GetAdapterList();
    return list != nullptr && list->DepthPresent(8);
}

// A missing adapter list counts as a single adapter, whereas EightBitDesktop answers false in that
// case.
bool SingleAdapter() {
    AdapterList* list = GetAdapterList();
    return list == nullptr || !list->SeveralAdapters();
}

// The attribute of an ordinary grab buffer and its band count, from control 3109 or the
// selected buffer's attribute.
long OrdinaryAttribute(const DisplayState* state, long* bands) {
    const long attribute = state->bufferAttribute_;
    const long format = attribute & kFormatBits;
    const bool packed = (attribute & kPacked) != 0;
    const long control = state->control3109_;
    // An explicit control decides the format by itself: 0x200 gives attribute 0x234 and one band,
    // 0x600 gives 0x634 and three bands. Without a format code in it, the band count and the
    // recognised formats come from the selected buffer.
    if (control != VALUE_DEFAULT) {
        const long code = control & kFormatBits;
        long chosen = control | kGrabBase;
        if (code == 0x100 || code == 0x200 || code == 0x300 || code == 0x400) {
            *bands = 1;
        } else if (code != 0) {
            *bands = 3;
        } else {
            *bands = state->bufferBands_;
            if (packed && (format == 0x600 || format == 0x1000 || format == 0x1100)) {
                chosen |= kPacked | format;
            } else if (format == 0x200) {
                chosen |= 0x200;
            }
        }
        return chosen;
    }
    long chosen = kGrabBase;
    if (packed && format == 0x600) {
        // The literals here are kGrabBase with kPacked and the format code: 0x34, 0x20000 and
        // 0x600 make 0x20634.
        chosen = 0x20634;
    } else if (packed && format == 0x1000) {
        chosen = 0x21034;
    } else if (packed && format == 0x1100) {
        chosen = 0x21134;
    } else if (format == 0x200) {
        chosen = 0x234;
    }
    *bands = state->bufferBands_;
    // The top-down bit is inherited unless a three-band buffer meets an 8-bit desktop. The
    // bottom-up bit below is inherited without that exception.
    if ((attribute & kTopDown) != 0 && !(EightBitDesktop() && state->bufferBands_ == 3)) {
        chosen |= kTopDown;
    }
    if ((attribute & kBottomUpBit) != 0) {
        chosen |= kBottomUpBit;
    }
    return chosen | 0x400000;
}

// Compares the format code and the two row-order bits and ignores the rest, so 0x20634 and 0x634
// agree although one of them is packed.
bool FormatsAgree(long chosen, long attribute) {
    const long mask = kFormatBits | kBottomUpBit | kTopDown;
    return (chosen & mask) == (attribute & mask);
}

}  // namespace

void FreeGrabBuffers(DisplayState* state, ErrorRecord&) {
    // A borrowed grab buffer is the host copy of the selected buffer, so freeing it here would
    // take it away from its owner. There is no host view to free in this case, because borrowing
    // sets none up.
    if (state->borrowed_ != 0) {
        state->grabBuffer_ = 0;
        state->grabHostView_ = 0;
        state->borrowed_ = 0;
        state->outerGrabBuffer_ = 0;
        return;
    }
    // The view lies over the grab buffer's memory and therefore goes before the buffer itself.
    if (state->grabHostView_ != 0) {
        CoreBufFree(state->grabHostView_);
        state->grabHostView_ = 0;
    }
    if (state->associatedBuffer_ != 0) {
        CoreBufFree(state->associatedBuffer_);
        if (state->outerGrabBuffer_ != 0) {
            CoreBufFree(state->outerGrabBuffer_);
        }
        state->associatedBuffer_ = 0;
        state->outerGrabBuffer_ = 0;
        // The grab buffer is the associated buffer or its host copy, so it is just cleared;
        // another free would release it twice.
        state->grabBuffer_ = 0;
    } else if (state->grabBuffer_ != 0) {
        // Buffers laid over the selected buffer's memory and ordinary allocations both end here.
        CoreBufFree(state->grabBuffer_);
        state->grabBuffer_ = 0;
    }
}

void CopyViewSettings(DisplayState* state, ErrorRecord&) {
    state->activeViewMode_ = state->viewMode_;
    state->activeViewParameter_ = state->viewParameter_;
}

bool IsKeyColorGrey(long libraryDisplay) {
    int32_t value[4] = {0, 0, 0, 0};
    CoreDispInquire(libraryDisplay, 3010, value);
    const uint32_t colour = static_cast<uint32_t>(value[0]);
    // With the RGB bit set, grey means three equal low bytes: 0x40808080 is grey and 0x40FF00FF is
    // not. Without the bit, values up to 255 are palette indexes. An inquiry that writes nothing
    // leaves 0, which counts as grey.
    if ((colour & kKeyRgb) != 0) {
        return (colour & 0xFF) == ((colour >> 8) & 0xFF) && (colour & 0xFF) == ((colour >> 16) & 0xFF);
    }
    return colour < 256;
}

// Tries the sources in order: the borrowed host copy, an associated buffer, then a mapped or
// ordinary one, each later stage running only while grabBuffer_ is 0. Unless the buffer is
// borrowed, it must also get a host view or it is given up. On failure grabBuffer_ stays 0.
void VgaSystem::SelectForLiveGrab(DisplayState* state, ErrorRecord& rec) {
    if (state == nullptr) {
        return;
    }
    // These handles are cleared, not freed, so buffers of an earlier selection must have gone
    // through FreeGrabBuffers before this call.
    state->grabBuffer_ = 0;
    state->grabHostView_ = 0;
    state->borrowed_ = 0;
    state->associatedBuffer_ = 0;
    state->outerGrabBuffer_ = 0;
    const long library = GetLibrarySystemId();
    const long child = state->noTearing_.ChildDisplay();
    const AdapterRecord* first = FirstAdapter();
    const long firstBits = first != nullptr ? first->BitsPerPixel : 0;

    const long setting = ReadVgaSetting("AssociatedVgaBufferInVideoMemoryEnabled");
    // -1 leaves the choice to the code: yes with a child display, otherwise only for a single
    // 32-bit adapter without a LUT whose system inquiry 2065 is nonzero. Any other setting
    // overrides this, 0 meaning no.
    if (setting == -1) {
        associatedInVideoMemory_ =
            child != 0 || (state->lutSet_ == 0 && firstBits == 32 && SingleAdapter() &&
                           InquireSystemValue(2065, rec) != 0)
                ? 1
                : 0;
    } else {
        associatedInVideoMemory_ = setting != 0 ? 1 : 0;
    }

    // Read before the first attempt, so that forget can tell an error that was already waiting
    // from one caused by a failed try here.
    long pending = CoreErrGetCode(13, 0);
    // A failed attempt that the engine can do without leaves no error behind.
    const auto forget = [&] {
        if (pending == 0) {
            CoreSysControl(library, 2099, VALUE_ENABLE);
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        }
    };
    state->mapped_ = 0;
    const long format = state->bufferAttribute_ & kFormatBits;
    // One band, no child display and a format other than 0x200: such a buffer skips borrowing and
    // the associated buffer and goes straight to the ordinary path.
    const bool special = child == 0 && state->bufferBands_ == 1 && format != 0x200;
    const long libraryBuffer = state->libraryBuffer_;
    const long extra = (state->buffer1013_ & kBitFromTable) != 0 ? kBitFromTable : 0;

    if (!special) {
        // Borrowing the selected buffer's own host copy.
        const auto* record = dynamic_cast<const VgaBufferRecord*>(GetBuffer(state->selectedBuffer_));
        // A child buffer at offset (0, 0) may still borrow, one at (8, 0) may not. A buffer that
        // is not a VgaBufferRecord counts as at the origin.
        const bool atOrigin = record == nullptr || !record->IsChild() ||
                              (record->offsetX_ == 0 && record->offsetY_ == 0);
        const long copy = libraryBuffer != 0 ? CoreBufferValue(libraryBuffer, kItemHostCopy) : 0;
        if (state->viewMode_ == VALUE_DEFAULT && atOrigin && copy != 0) {
            const long attribute = CoreBufferValue(copy, 1010);
            const bool physical = (attribute & kPhysicalAttribute) != 0;
            // A copy with the physical attribute is refused under keying, and in plain mode with a
            // child display. That second case also demands a nonzero physical inquiry from a copy
            // lacking the attribute.
            bool allowed = !(physical && state->keying_ != 0) &&
                           !(physical && state->plain_ != 0 && child != 0);
            if (state->plain_ != 0 && child != 0) {
                allowed = allowed && CoreBufferValue(copy, kItemPhysical) != 0;
            }
            if (allowed && (CoreBufferValue(copy, kItemRequested) & 0x20) != 0) {
                state->borrowed_ = 1;
                state->grabBuffer_ = copy;
                state->grabHostView_ = 0;
                state->mapped_ = 1;
                state->grabBands_ = state->bufferBands_;
                state->grabBufferMark_ = CoreBufferValue(copy, kItemWriteMark) == VALUE_DISABLE ? 1 : 0;
                // The attribute recorded is the selected buffer's, not the copy's. The return
                // skips the memory trial and the host view below, which apply to buffers made
                // here.
                state->grabAttribute_ = state->bufferAttribute_;
                return;
            }
        }

        if (associatedInVideoMemory_ != 0 &&
            !(state->bufferBands_ == 1 && child == 0 && IsKeyColorGrey(state->libraryDisplay_))) {
            long sizeX = state->bufferSizeX_;
            long sizeY = state->bufferSizeY_;
            if (child != 0 && firstBits == 8 && state->bufferBands_ == 3) {
                // Ends the selection with no grab buffer: a three-band buffer on a child display
                // is not tried further when the first adapter runs at 8 bits.
                ReportDisplayError(&pending, 5105);
                return;
            }
            long made = 0;
            const bool bit30 = (InquireDisplayValue(state->displayId_, 1012, rec) & 0x40000000) != 0;
            if (state->bufferBands_ == 1 && child != 0 && (bit30 || firstBits == 8)) {
                int32_t size[2] = {0, 0};
                CoreDispInquire(child, 1002, size);
                // A one-band buffer for a child display takes the size of that display instead of
                // the selected buffer's size.
                sizeX = size[0];
                CoreDispInquire(child, 1003, size);
                sizeY = size[0];
                const long shown = CoreBufferValue(libraryBuffer, 5014);
                // If this test fails, made stays 0 and is handled below like a failed allocation,
                // so no associated buffer is used.
                if (firstBits == 8 || shown == 0 || shown == VALUE_DEFAULT) {
                    CoreBufAllocBands(library, 1, sizeX, sizeY, 8, 0x880034 | extra, &made);
                }
            } else if ((bit30 && child != 0) ||
                       (format >= 0x1500 && format <= 0x2700 && (sizeX & 1) == 0 &&
                        (state->bufferAttribute_ & kPhysicalAttribute) == 0)) {
                // Formats 0x1500 to 0x2700 come here without a child display only at an even
                // width: 640 qualifies, while 641 falls to the last branch.
                CoreBufAllocBands(library, 3, sizeX, sizeY, 8, 0x8A1C34 | extra, &made);
                if (made != 0 && CoreBufInquire(libraryBuffer, 5080, nullptr) == VALUE_ENABLE) {
                    CoreBufControl(made, 5080, static_cast<double>(VALUE_ENABLE));
                }
            } else {
                CoreBufAllocBands(library, 3, sizeX, sizeY, 8, 0x8A1134 | extra, &made);
            }
            if (made == 0) {
                forget();
            } else {
                state->associatedBuffer_ = made;
                state->borrowed_ = 0;
                const long copy = CoreBufferValue(made, kItemHostCopy);
                // Drawing goes to the host copy if there is one. The outer handle stays in
                // associatedBuffer_, through which both are freed.
                state->grabBuffer_ = copy != 0 ? copy : made;
                state->grabHostView_ = 0;
                state->mapped_ = 0;
                state->grabBands_ = CoreBufferValue(made, 1005);
                // Set to 1 so that the memory trial below runs for this buffer when there is no
                // child display; the last line of the function replaces it with the buffer's own
                // value.
                state->grabBufferMark_ = 1;
                state->grabAttribute_ = CoreBufferValue(made, 1010);
            }
        }
    }

    // Enough memory left for the drawing's own buffers of that shape.
    if (state->grabBuffer_ != 0 && state->grabBufferMark_ != 0 && state->borrowed_ == 0 &&
        child == 0) {
        const long bands = CoreBufferValue(state->grabBuffer_, 1005);
        const long sizeX = CoreBufferValue(state->grabBuffer_, 1002);
        const long sizeY = CoreBufferValue(state->grabBuffer_, 1003);
        const long attribute = CoreBufferValue(state->grabBuffer_, 1010) + 0x4;
        long tests[3] = {0, 0, 0};
        bool failed = false;
        // The three test buffers are held at the same time, since the point is whether they fit
        // together. If one fails, the grab buffer is dropped and the ordinary path below gets its
        // turn.
        for (long& test : tests) {
            CoreBufAllocBands(library, bands, sizeX, sizeY, 8, attribute, &test);
            if (test == 0) {
                forget();
                failed = true;
                break;
            }
        }
        if (failed) {
            // The grab buffer may be the associated buffer's host copy, which that buffer owns.
            FreeGrabBuffers(state, rec);
        }
        // Runs after success and failure alike; entries that were not allocated are still 0.
        for (long test : tests) {
            if (test != 0) {
                CoreBufFree(test);
            }
        }
    }

    const long control3162 = state->control3162_;
    if (state->grabBuffer_ == 0 && child == 0) {
        long width = state->bufferSizeX_;
        if (state->viewMode_ == 3 && state->bufferBits_ > 8) {
            // View mode 3 counts the width in bytes, since the grab buffer is 8 bits deep: 12-bit
            // data takes 2 bytes, so 640 pixels become 1280 columns.
            width = (state->bufferBits_ + 7) / 8 * state->bufferSizeX_;
        }
        long bands = 1;
        long attribute = OrdinaryAttribute(state, &bands);
        if (state->surface_ != 0) {
            if (state->bufferBands_ == 3 && SingleAdapter() && EightBitDesktop() &&
                state->keying_ == 0 && surfaces_.GetSharedDisplayBands() == 3 &&
                alternativeDrawing_ != 0) {
                // A three-band buffer is drawn into a one-band buffer of format 0x200 here; the
                // literal also carries the top-down bit.
                attribute = 0x4400234;
                bands = 1;
            } else if (state->bufferBands_ == 1 && state->lutSet_ == 0 && !EightBitDesktop() &&
                       !IsKeyColorGrey(state->libraryDisplay_) && !special) {
                // The reverse case: one band becomes three when the key colour is not grey and
                // neither a LUT nor an 8-bit desktop is involved.
                attribute = 0x400034;
                bands = 3;
            }
        }
        const long bufferAttribute = state->bufferAttribute_;
        bool map = false;
        // 1 demands mapping, so disagreeing formats are an error and no allocation replaces a
        // failed map. VALUE_DEFAULT maps if the conditions below hold, and other values go
        // straight to allocation.
        if (control3162 == 1) {
            if (!FormatsAgree(attribute, bufferAttribute)) {
                CoreErrReport(0, 240, "Allocation error.",
                              "Incompatible data format to map buffer to select as a Vga buffer.",
                              0, 0);
                return;
            }
            map = true;
        } else if (control3162 == VALUE_DEFAULT) {
            // Mapping by default needs 8-bit data with a core buffer, an equal width and matching
            // formats, no surface, and the default view mode, so that the memory can serve without
            // conversion.
            map = state->surface_ == 0 && libraryBuffer != 0 &&
                  CoreBufferValue(libraryBuffer, kItemCoreBuffer) != 0 &&
                  CoreBufferValue(libraryBuffer, kItemWidthPixels) == width &&
                  FormatsAgree(attribute, bufferAttribute) && (attribute & kVideoMemory) == 0 &&
                  (bufferAttribute & 0x4000) == 0 && state->bufferBits_ == 8 &&
                  !(EightBitDesktop() && state->bufferBands_ == 3) &&
                  state->viewMode_ == VALUE_DEFAULT;
        }
        if (map) {
            const long pitch = CoreBufferValue(libraryBuffer, kItemPitch);
            const int32_t host = static_cast<int32_t>(CoreBufferValue(libraryBuffer, kItemHost));
            long made = 0;
            CoreBufCreateOnMemory(library, bands, width, state->bufferSizeY_, 8, attribute,
                                  kHostLocation, pitch, &host, &made);
            if (made != 0) {
                state->grabBuffer_ = made;
                state->mapped_ = 1;
            }
        }
        if (state->grabBuffer_ == 0 && control3162 != 1) {
            forget();
            long allocated = attribute;
            if (bands == 1) {
                // One band needs no colour layout, so the format, packed and planar bits are
                // dropped: 0x400234 becomes 0x400034.
                allocated &= ~(kFormatBits | kPacked | kPlanar);
            }
            long made = 0;
            CoreBufAllocBands(library, bands, width, state->bufferSizeY_, 8, allocated, &made);
            if (made == 0 && state->control3109_ == VALUE_DEFAULT) {
                forget();
                // The second try gives up video memory and top-down order and sets the bottom-up
                // bit: 0x4400034 becomes 0x410034. An explicit control 3109 gets no such
                // substitute.
                allocated = (allocated & ~(kVideoMemory | kTopDown)) | 0x410000;
                CoreBufAllocBands(library, bands, width, state->bufferSizeY_, 8, allocated, &made);
            }
            if (made == 0) {
                forget();
            }
            state->grabBuffer_ = made;
        }
        state->grabBands_ = bands;
    }

    if (state->grabBuffer_ != 0) {
        const int32_t host = static_cast<int32_t>(CoreBufferValue(state->grabBuffer_, kItemHost));
        long view = 0;
        if (host != 0) {
            // Drops the video memory bit among others, because the view is a host-system buffer
            // over existing memory: 0x8A1134 becomes 0x21134.
            const long attribute = (CoreBufferValue(state->grabBuffer_, 1010) & ~0x00F80080) | 0x14;
            CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, state->grabBands_,
                                  CoreBufferValue(state->grabBuffer_, 1002), CoreBufferValue(state->grabBuffer_, 1003),
                                  8, attribute, kHostLocation, CoreBufferValue(state->grabBuffer_, kItemPitch),
                                  &host, &view);
        }
        state->grabHostView_ = view;
        if (view == 0) {
            // Without a host address no creation was attempted, so there is no error to clear, but
            // the grab buffer is given up just the same.
            if (host != 0) {
                forget();
            }
            FreeGrabBuffers(state, rec);
        }
    }

    if (state->grabBuffer_ == 0) {
        // Reported only if control 3109 was left at its default and control 3162 is not 0;
        // otherwise the caller finds just grabBuffer_ at 0.
        if (state->control3109_ == VALUE_DEFAULT && control3162 != 0) {
            ReportDisplayError(&pending, child == 0 ? 5102 : firstBits == 32 ? 5103 : 5104);
        }
        return;
    }
    // Read again from the final buffer, since the values stored for an associated buffer described
    // the outer buffer and not the host copy.
    state->grabAttribute_ = CoreBufferValue(state->grabBuffer_, 1010);
    state->grabBufferMark_ = CoreBufferValue(state->grabBuffer_, kItemWriteMark) == VALUE_DISABLE ? 1 : 0;
}
