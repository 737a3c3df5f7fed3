// Displays shown on an output of one of the maker's dual-head boards (a TV output, a VCF mode
// on a head, or the board's video scaler on such a head): the base display operations pass
// them to the board-output functions that the driver holds beside its board table.
#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "dualhead/outputs/BoardOutputs.h"
#include "vga/adapters/AdapterList.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/VgaDriver.h"
#include "vga/system/VgaSystemBase.h"

namespace {

// Carries a display's allocation, selection, controls, inquiries and colour key to one
// BoardOutputs object, which is fetched from the owner on each call together with its table. The
// adapter entry is turned into a board number, and the display's init flags, masked to suit each
// call, tell the board which output is meant. Selecting an image may first run the
// conversion-buffer code, which calls back here to put its buffer on the head. The display record
// remembers what the head was given, so that it can be deselected before it is freed.
constexpr uint32_t kBoardOutputFlags = 0x40200;
constexpr uint32_t kAllocationFlags = 0x40C40200;
constexpr uint32_t kOutputFlags = 0x40040200;
constexpr uint32_t kScalerFlag = 0x40000000;
constexpr uint32_t kVcfFlag = 0x40000;
constexpr uint32_t kKeepHeadFlag = 0x80000;
constexpr long kBgr32 = 0x1100;
constexpr uint32_t kMonoHeadAttribute = 0x8C0224;
constexpr uint32_t kColourHeadAttribute = 0x8A1124;
constexpr long kKeyedByDisplay = -9997;
// Keeps bit 0x20000 beside the format field 0x3F00, so an attribute carrying 0x21100 does not
// compare equal to kBgr32 (0x1100).
constexpr long kFormatBits = 0x23F00;
constexpr long kInquirePhysical = 0x40000000;
constexpr long kLineLength = 0x20000000;

constexpr long kErrDesktopDepth = 249;
constexpr long kErrCannotAllocate = 265;
constexpr long kErrOutsideFrameBuffer = 281;

void Put(void* result, long value) {
    if (result != nullptr) {
        const auto word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

}  // namespace

// True when bit 0x200 or 0x40000 is set. The scaler bit alone does not count: 0x40000000 gives 0,
// while 0x40040000 gives 0x40000.
bool IsBoardOutputDisplay(long initFlags) {
    return (static_cast<uint32_t>(initFlags) & kBoardOutputFlags) != 0;
}

BoardOutputs* VgaSystemBase::Outputs() const {
    return Owner() != nullptr ? Owner()->GetBoardOutputs() : nullptr;
}

DualScreen* VgaSystemBase::OutputTable() const {
    return Owner() != nullptr ? Owner()->GetDualScreen() : nullptr;
}

// Finds the board, checks that the head may be used, then has the board reserve it. Returns the
// board number, where 0 is valid, or -1 with the reason in rec.
long VgaSystemBase::AllocBoardOutput(const char* format, long displayNumber, long initFlags,
                                     ErrorRecord& rec) {
    const auto flags = static_cast<uint32_t>(initFlags);
    long device = ExtraBoardOfEntry(AdapterIndex());
    // Only an entry without an extra board has to pass these checks. Display 0 is refused there
    // unless the scaler bit is set: flags 0x40000 fail, flags 0x40040000 go on.
    if (device == -1) {
        if (displayNumber <= 0 && (flags & kScalerFlag) == 0) {
            rec.SetError(kErrCannotAllocate, 1);
            return -1;
        }
        AdapterList* list = GetAdapterList();
        const AdapterRecord* adapter =
            list != nullptr && AdapterIndex() >= 0 && AdapterIndex() < list->RecordCount()
                ? list->GetRecord(AdapterIndex())
                : nullptr;
        if (adapter == nullptr) {
            rec.SetError(kErrCannotAllocate, 1);
            return -1;
        }
        // The 32-bit desktop is demanded for display numbers above 0 only; a scaler display on
        // head 0 passes at another depth.
        if (displayNumber > 0 && adapter->BitsPerPixel != 32) {
            rec.SetError(kErrDesktopDepth);
            return -1;
        }
        device = BoardOfEntry(AdapterIndex());
        if (list->SecondHeadAddsNoDesktop() || device == -1) {
            rec.SetError(kErrCannotAllocate, 1);
            return -1;
        }
    }
    BoardOutputs* outputs = Outputs();
    // A missing BoardOutputs is folded into result 1, which becomes the general allocation error.
    // Other non-zero results are error codes themselves and are reported unchanged.
    const long result =
        outputs != nullptr
            ? outputs->AllocateBoardOutput(OutputTable(), device, displayNumber, format,
                                           flags & kAllocationFlags, 0)
            : 1;
    if (result == 1) {
        rec.SetError(kErrCannotAllocate, 1);
        return -1;
    }
    if (result != 0) {
        rec.SetError(result);
        return -1;
    }
    return device;
}

void VgaSystemBase::FreeBoardOutputOf(long adapterIndex, long displayNumber, long initFlags) {
    BoardOutputs* outputs = Outputs();
    if (!IsBoardOutputDisplay(initFlags) || outputs == nullptr) {
        return;
    }
    const long device = BoardOfEntry(adapterIndex);
    if (device >= 0) {
        outputs->FreeBoardOutput(OutputTable(), device, displayNumber,
                                 static_cast<uint32_t>(initFlags) & kOutputFlags);
    }
}

// Buffer 0 takes the image off; another id is checked and then shown. The rejections return before
// the ids are stored at the end, so a refused buffer leaves the former selection recorded.
void VgaSystemBase::SelectOnBoardOutput(VgaDisplay* record, long buffer, long option,
                                        ErrorRecord& rec) {
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    const auto initFlags = static_cast<uint32_t>(record->initFlags_);
    const long head = record->displayNumber_;
    uint32_t flags = initFlags & kOutputFlags;
    // On head 0 of an entry without an extra board, this flag goes along with the select and key
    // calls, and it keeps the code below from putting a blank buffer on that head.
    if ((initFlags & kScalerFlag) != 0 && head == 0 &&
        ExtraBoardOfEntry(record->adapterIndex_) == -1) {
        flags |= kKeepHeadFlag;
    }
    if (outputs == nullptr || device < 0) {
        rec.SetError(kErrCannotAllocate, 1);
        return;
    }
    DualScreen* table = OutputTable();
    if (buffer == 0) {
        // Bit 0 of option decides whether the board gets deselect calls. The head's own buffer
        // goes first, in a call without the scaler bit, and the scaler's image after it.
        if ((option & 1) != 0) {
            long shown = 0;
            outputs->InquireBoardOutput(table, device, head, initFlags & kBoardOutputFlags, 3006,
                                        &shown);
            if (shown != 0) {
                outputs->DeselectBoardOutputBuffer(table, device, head,
                                                   initFlags & kBoardOutputFlags,
                                                   record->libraryBufferIdOfSelected_);
            }
            outputs->DeselectBoardOutputBuffer(table, device, head, initFlags & kOutputFlags,
                                               record->libraryBufferIdOfSelected_);
            record->conversionOnHead_ = 0;
        }
        if (record->headColorBuffer_ != 0) {
            CoreBufFree(record->headColorBuffer_);
            record->headColorBuffer_ = 0;
        }
        record->selectedBuffer_ = 0;
        record->libraryBufferIdOfSelected_ = 0;
        return;
    }
    auto* target = static_cast<VgaBufferRecord*>(GetBuffer(buffer));
    if (target == nullptr) {
        rec.SetError(263);
        return;
    }
    if (target->libraryBufferId_ == 0) {
        target->libraryBufferId_ = CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA,
                                                    target->OwnerSystemNumber(),
                                                    CORE_KIND_BUFFER, target->Id());
    }
    const long library = target->libraryBufferId_;
    const auto physical = static_cast<uint32_t>(CoreBufInquire(library, kInquirePhysical, nullptr));
    // The words start at zero, so an inquiry that fills nothing in gives size 0 and each buffer is
    // refused.
    int32_t words[2] = {0, 0};
    InquireSystem(2288, words, rec);
    const auto base = static_cast<uint32_t>(FrameBufferAddress());
    const auto size = static_cast<uint32_t>(words[0]);
    // The subtraction avoids base + size, which can wrap at 32 bits: base 0xF0000000 and size
    // 0x10000000 add up to 0, yet physical 0xF1000000 gives offset 0x1000000 and passes.
    if (physical < base || physical - base >= size) {
        rec.SetError(kErrOutsideFrameBuffer, 1);
        return;
    }
    const long format = CoreBufInquire(library, 1010, nullptr) & kFormatBits;
    // The conversion buffer goes onto the head first: a head that shows it needs no colour
    // buffer of its own, and the scaler's key then lets the image through its key pixels.
    if (record->window_ != nullptr && record->window_->boardHeadConversion_ != 0) {
        FollowSelectedBuffer(record, library, rec);
    }
    long capabilities = 0;
    outputs->InquireBoardOutput(table, device, head, kVcfFlag | kScalerFlag, 1010, &capabilities);
    long result = 0;
    // With capability bit 0 clear, a 0x1100 image goes straight onto the head without the scaler
    // bit. It displaces a conversion buffer put there just before, so conversionOnHead_ is reset;
    // otherwise FollowSelectedBuffer would believe that buffer is still shown.
    if ((initFlags & kScalerFlag) != 0 && format == kBgr32 && (capabilities & 1) == 0) {
        result = outputs->SelectBoardOutputBuffer(table, device, head, flags & ~kScalerFlag,
                                                  library);
        record->conversionOnHead_ = 0;
        outputs->SetBoardOutputColorKey(table, device, head, flags, 2, 0x10000000);
    } else {
        // The scaler needs a head that already shows something. If inquiry 3006 answers 0, a
        // cleared buffer of the head's own size is selected first and kept in the record. If that
        // allocation fails, the scaler select is still tried.
        if ((initFlags & kScalerFlag) != 0 && (flags & kKeepHeadFlag) == 0) {
            long shown = 0;
            outputs->InquireBoardOutput(table, device, head, kVcfFlag, 3006, &shown);
            if (shown == 0 && record->headColorBuffer_ == 0) {
                long depth = 0, width = 0, height = 0;
                outputs->InquireBoardOutput(table, device, head, kVcfFlag, 3032, &depth);
                outputs->InquireBoardOutput(table, device, head, kVcfFlag, 1002, &width);
                outputs->InquireBoardOutput(table, device, head, kVcfFlag, 1003, &height);
                const long bands = depth == 8 ? 1 : 3;
                long colour = 0;
                if (CoreBufAllocBands(GetLibrarySystemId(), bands, width, height, 8,
                                      static_cast<long>(bands == 1 ? kMonoHeadAttribute
                                                                   : kColourHeadAttribute),
                                      &colour) != 0 &&
                    colour != 0) {
                    CoreBufClear(colour, 0.0);
                    outputs->SelectBoardOutputBuffer(table, device, head, kVcfFlag, colour);
                    record->headColorBuffer_ = colour;
                    record->conversionOnHead_ = 0;
                }
            }
        }
        result = outputs->SelectBoardOutputBuffer(table, device, head, flags, library);
    }
    if (result != 0) {
        rec.SetError(result);
    }
    record->selectedBuffer_ = buffer;
    record->libraryBufferIdOfSelected_ = library;
}

// Returns whether the item belongs to the board, not whether it worked: after a board error the
// result is still true and rec holds the code.
bool VgaSystemBase::ControlBoardOutputOf(VgaDisplay* record, long item, long value,
                                         ErrorRecord& rec) {
    if (!IsBoardOutputDisplay(record->initFlags_) || item < 1026 || item > 1099) {
        return false;
    }
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    const long result =
        outputs != nullptr && device >= 0
            ? outputs->ControlBoardOutput(OutputTable(), device, record->displayNumber_,
                                          static_cast<uint32_t>(record->initFlags_) &
                                              kAllocationFlags,
                                          item, value)
            : 218;
    if (result != 0) {
        rec.SetError(result);
    }
    return true;
}

// Items 1026 to 1099 are answered by the board alone. For the sizes and the line length, false
// without an error sends the caller on to the window.
bool VgaSystemBase::InquireBoardOutputOf(VgaDisplay* record, long item, void* result,
                                         ErrorRecord& rec) {
    if (!IsBoardOutputDisplay(record->initFlags_)) {
        return false;
    }
    const bool routed = item >= 1026 && item <= 1099;
    const bool size = item == 1002 || item == 1003 || item == kLineLength;
    if (!routed && !size) {
        return false;
    }
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    int32_t answer[2] = {0, 0};
    const long code =
        outputs != nullptr && device >= 0
            ? outputs->InquireBoardOutput(OutputTable(), device, record->displayNumber_,
                                          static_cast<uint32_t>(record->initFlags_) &
                                              kAllocationFlags,
                                          item, answer)
            : 218;
    if (routed) {
        Put(result, answer[0]);
        if (code != 0) {
            rec.SetError(code);
        }
        return true;
    }
    // The board's size when it knows one; the window's answer otherwise.
    if (code == 0 && answer[0] != 0) {
        Put(result, answer[0]);
        return true;
    }
    return false;
}

// Keying needs both the VCF bit and the scaler bit; without them, or without a board, nothing is
// done or reported.
void VgaSystemBase::KeyBoardOutputOf(VgaDisplay* record, long keyMode, long keyColour) {
    const auto flags = static_cast<uint32_t>(record->initFlags_);
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    if ((flags & kVcfFlag) == 0 || (flags & kScalerFlag) == 0 || outputs == nullptr ||
        device < 0) {
        return;
    }
    outputs->SetBoardOutputColorKey(OutputTable(), device, record->displayNumber_,
                                    flags & kOutputFlags, keyMode, keyColour);
}

// ControlConversionMode stores this answer in the window, where it decides whether the conversion
// buffer goes onto the head or gets a repaint hook.
bool VgaSystemBase::IsBoardHead(const VgaDisplay* record) const {
    const auto flags = static_cast<uint32_t>(record->initFlags_);
    return (flags & kVcfFlag) != 0 && (flags & kScalerFlag) != 0 &&
           ExtraBoardOfEntry(record->adapterIndex_) != -1;
}

// Gives the attribute bits that AllocBufferLike merges in. For depth 8, 0x8C0224 carries format
// 0x200 and leads to one band; otherwise 0x8A1124 carries 0x1100 and leads to three. Without a
// board, depth stays 0 and the colour attribute is returned.
uint32_t VgaSystemBase::BoardHeadConversionRequest(VgaDisplay* record) {
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    long depth = 0;
    if (outputs != nullptr && device >= 0) {
        outputs->InquireBoardOutput(OutputTable(), device, record->displayNumber_, kVcfFlag, 3032,
                                    &depth);
    }
    return depth == 8 ? kMonoHeadAttribute : kColourHeadAttribute;
}

// Shows the buffer named by conversionBuffer_, so that field must be set, and window_ must exist,
// before the call.
void VgaSystemBase::ShowConversionOnBoardHead(VgaDisplay* record, ErrorRecord& rec) {
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    if (outputs == nullptr || device < 0) {
        rec.SetError(kErrCannotAllocate, 1);
        return;
    }
    const long result = outputs->SelectBoardOutputBuffer(OutputTable(), device,
                                                         record->displayNumber_, kVcfFlag,
                                                         record->conversionBuffer_);
    if (result != 0) {
        rec.SetError(result);
        // The head may still show a conversion buffer that is about to be freed.
        TakeConversionOffBoardHead(record);
    } else {
        record->conversionOnHead_ = record->conversionBuffer_;
    }
    // The key is set again whether or not the select worked. Answer -9997 to item 3092 takes the
    // record's own key mode, another answer takes mode 3.
    long keyed = 0;
    record->window_->Inquire(3092, &keyed);
    KeyBoardOutputOf(record, keyed == kKeyedByDisplay ? record->keyMode_ : 3,
                     record->keyColor_);
}

// Works from conversionOnHead_, not conversionBuffer_, because FollowSelectedBuffer may have
// replaced the latter while the head still shows the old buffer. The field is cleared first, so a
// second call does nothing.
void VgaSystemBase::TakeConversionOffBoardHead(VgaDisplay* record) {
    const long shown = record->conversionOnHead_;
    if (shown == 0) {
        return;
    }
    record->conversionOnHead_ = 0;
    BoardOutputs* outputs = Outputs();
    const long device = BoardOfEntry(record->adapterIndex_);
    if (outputs != nullptr && device >= 0) {
        outputs->DeselectBoardOutputBuffer(OutputTable(), device, record->displayNumber_,
                                           kVcfFlag, shown);
    }
}
