/*
 * Carries out allocate, free, select, deselect and colour-key requests for one head of a board,
 * passing each to a TV output, a VCF display mode or a video scaler as its flags say. What is
 * allocated is kept in the board's record: a state and a shown word for each head, and one TV and
 * one scaler pointer for the whole board. An output has to be allocated before a buffer can be
 * shown on it, and a scaler also needs a VCF mode loaded on its head. DualScreenOutputs offers the
 * same functions through the BoardOutputs interface.
 */
#include "dualhead/outputs/BoardOutputFunctions.h"

#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "dualhead/DualScreen.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/outputs/BoardOutputs.h"
#include "dualhead/scaler/VideoScalerB.h"
#include "dualhead/tv/AuxiliaryDisplay.h"

using namespace board_output;

namespace {

constexpr long kErrShow = 212;
constexpr long kErrConfiguration = 218;
constexpr long kErrEightBitHead1 = 261;
constexpr long kErrCannotAllocate = 265;
constexpr long kErrVcfNotOpened = 268;
constexpr long kErrDisplayNumber = 279;
constexpr long kInquirePhysical = 0x40000000;
constexpr long kInquireSizeX = 1002;
constexpr long kInquireSizeY = 1003;
constexpr long kLibraryDefault = 0x10000000;
// The mode name is copied into a buffer of this size.
constexpr size_t kNameLimit = 255;
// Replaces "Q_DEFAULT" for a VCF mode. It is not a name in the VCF name table and has its
// extension, so it is looked up as a file name unchanged.
constexpr char kDefaultModeName[] = "1024x768x32@60hz.vcf";

bool IsHead(long head) { return head == 0 || head == 1; }

// Only ASCII letters are folded, and both texts must end together to be the same.
bool SameText(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) {
            return false;
        }
    }
    return *a == *b;
}

// An 8-bit mode's name has '8' just before the at sign.
bool NamesEightBitMode(const char* name) {
    // The test against the start keeps at[-1] inside the text. A name without an at sign, such as
    // "640X480X8PP", answers false.
    const char* at = std::strchr(name, '@');
    return at != nullptr && at > name && at[-1] == '8';
}

// The names are compared with their case, and a name in neither list leaves both sizes as they
// were.
void TvSizeOf(const char* name, long* width, long* height) {
    static const char* const kPal[] = {"Q_PAL", "Q_PAL_RGB", "Q_PAL_YC", "Q_CCIR"};
    static const char* const kNtsc[] = {"Q_NTSC", "Q_NTSC_RGB", "Q_NTSC_YC", "Q_RS170",
                                        "Q_DEFAULT"};
    for (const char* pal : kPal) {
        if (std::strcmp(name, pal) == 0) {
            *width = 768;
            *height = 576;
            return;
        }
    }
    for (const char* ntsc : kNtsc) {
        if (std::strcmp(name, ntsc) == 0) {
            *width = 640;
            *height = 480;
            return;
        }
    }
}

long AllocateTv(DualScreen* table, DualScreen::BoardRecord& record, long board, long head,
                const char* name, uint32_t flags) {
    // The second head cannot carry a VCF mode and the TV output together; the first head is not
    // held to this.
    if (head == 1 && (record.state[1] & DualScreen::kVcfLoaded) != 0) {
        return kErrCannotAllocate;
    }
    if (record.outputType == 0) {
        return kErrConfiguration;
    }
    // One TV output a board: a second would take the first's hardware from under it.
    if (record.tv != nullptr) {
        return kErrCannotAllocate;
    }
    uint32_t frameBuffer = 0;
    table->QueryFrameBufferAddress(board, &frameBuffer);
    auto* tv = new (std::nothrow)
        AuxiliaryDisplay(record.outputType, record.heads[head], frameBuffer, kLibraryDefault);
    if (tv == nullptr) {
        return kErrConfiguration;
    }
    // Saved because TvSizeOf overwrites the record before SetStandard has accepted the name.
    const long width = record.tvWidth;
    const long height = record.tvHeight;
    TvSizeOf(name, &record.tvWidth, &record.tvHeight);
    const long result = static_cast<long>(tv->SetStandard(name, flags));
    if (result != 0) {
        // A refused standard leaves the board free for the next allocation.
        tv->Shutdown();
        delete tv;
        record.tvWidth = width;
        record.tvHeight = height;
        return result;
    }
    // Stored once the standard is accepted, so the record does not point to a display that was
    // deleted above. From here on the record owns it and FreeBoardOutput deletes it.
    record.tv = tv;
    record.state[head] |= DualScreen::kTvAllocated;
    return 0;
}

long AllocateVcf(DualScreen::BoardRecord& record, long head, const char* name, uint32_t flags) {
    const uint32_t state = record.state[head];
    // The second head takes one mode until it is freed, and none on a board with a single head.
    // The first head may load another mode over its present one, provided the board's capabilities
    // word is not 0.
    if ((head == 1 && (state & DualScreen::kVcfLoaded) != 0) ||
        (head == 0 && (state & DualScreen::kVcfLoaded) != 0 && record.capabilities == 0) ||
        (head == 1 && record.headCount == 1)) {
        return kErrCannotAllocate;
    }
    // Marks the head as loaded without reading a file or touching its context, so neither a name
    // nor a head object is needed.
    if ((flags & kLoadedOnly) != 0) {
        record.state[head] |= DualScreen::kVcfLoaded;
        return 0;
    }
    if (name == nullptr || std::strlen(name) > kNameLimit) {
        return kErrVcfNotOpened;
    }
    const char* file = SameText(name, "Q_DEFAULT") ? kDefaultModeName : name;
    if (record.heads[head] == nullptr ||
        record.heads[head]->LoadVcfMode(file, static_cast<uint32_t>(head)) != 0) {
        return head == 1 && NamesEightBitMode(file) ? kErrEightBitHead1 : kErrVcfNotOpened;
    }
    record.state[head] |= DualScreen::kVcfLoaded;
    return 0;
}

// The scaler works on a head with a loaded mode, so a missing mode is loaded first with the same
// name and flags. A board has one scaler, whichever head asked for it.
long AllocateScaler(DualScreen* table, DualScreen::BoardRecord& record, long board, long head,
                    const char* name, uint32_t flags, long value) {
    if (record.capabilities == 0 || record.scaler != nullptr) {
        return kErrCannotAllocate;
    }
    bool loadedHere = false;
    if ((record.state[head] & DualScreen::kVcfLoaded) == 0) {
        // Without the scaler bit the call cannot come back here by that bit. Its result is not
        // used: the loaded mark tested next decides whether it worked.
        AllocateBoardOutput(table, board, head, name, flags & ~kScaler, value);
        if ((record.state[head] & DualScreen::kVcfLoaded) == 0) {
            return kErrCannotAllocate;
        }
        loadedHere = true;
    }
    long result = 0;
    // An interlaced mode is refused, including one that was loaded just now; the mark is then
    // taken back below.
    if ((record.heads[head]->Mode().TimingFlags & kTimingInterlaced) != 0) {
        result = kErrCannotAllocate;
    } else {
        auto* scaler = new (std::nothrow)
            VideoScalerB(static_cast<long>(record.heads[head]->Chip().RegisterHandle));
        // Covers both a failed allocation and an object that reports itself unusable; deleting a
        // null pointer does nothing.
        if (scaler == nullptr || !scaler->Ok()) {
            delete scaler;
            result = kErrConfiguration;
        } else {
            record.scaler = scaler;
            record.state[head] |= DualScreen::kScalerAllocated;
        }
    }
    // A refusal takes back the head's mode when this call loaded it.
    if (result != 0 && loadedHere) {
        // A mode that was loaded before this call stays marked. Only the marks are taken back, the
        // head's mode record keeps what was read.
        record.state[head] &= ~DualScreen::kVcfLoaded;
        record.shown[head] = 0;
    }
    return result;
}

long ShowOnHead(DualScreen* table, DualScreen::BoardRecord& record, long board, long head,
                long buffer) {
    // The clock setup comes before SelectBuffer, which sets the mode.
    table->UseDualClockSetup(board, head);
    const auto address = static_cast<uint32_t>(CoreBufInquire(buffer, kInquirePhysical, nullptr));
    if (record.heads[head] == nullptr ||
        record.heads[head]->SelectBuffer(address, static_cast<uint32_t>(head)) != 0) {
        return kErrShow;
    }
    // Bit 0 is set only after the head took the buffer. DeselectBoardOutputBuffer and the scaler
    // path rely on it to know whether the head is showing one.
    record.shown[head] |= 1;
    return 0;
}

// Null stands for a missing table, a head other than 0 or 1, or a board for which the table has no
// record; callers need the one test before they index by head.
DualScreen::BoardRecord* RecordOf(DualScreen* table, long board, long head) {
    if (table == nullptr || !IsHead(head)) {
        return nullptr;
    }
    return table->Board(board);
}

// Holds no state: the calls go to the functions of this file or to the table. The leading :: is
// needed, because inside the class the plain name would find the member itself and recurse without
// end.
class DualScreenOutputs : public BoardOutputs {
public:
    long AllocateBoardOutput(DualScreen* table, long board, long head, const char* format,
                             uint32_t flags, long value) override {
        return ::AllocateBoardOutput(table, board, head, format, flags, value);
    }
    void FreeBoardOutput(DualScreen* table, long board, long head, uint32_t flags) override {
        ::FreeBoardOutput(table, board, head, flags);
    }
    long SelectBoardOutputBuffer(DualScreen* table, long board, long head, uint32_t flags,
                                 long buffer) override {
        return ::SelectBoardOutputBuffer(table, board, head, flags, buffer);
    }
    void DeselectBoardOutputBuffer(DualScreen* table, long board, long head, uint32_t flags,
                                   long buffer) override {
        ::DeselectBoardOutputBuffer(table, board, head, flags, buffer);
    }
    long SetBoardOutputColorKey(DualScreen* table, long board, long head, uint32_t flags,
                                long keyMode, long keyColour) override {
        return ::SetBoardOutputColorKey(table, board, head, flags, keyMode, keyColour);
    }
    long ControlBoardOutput(DualScreen* table, long board, long head, uint32_t flags, long type,
                            long value) override {
        // Control and inquiry have no function of their own in this file, so the null table is
        // caught here.
        return table != nullptr ? table->ControlBoardOutput(board, head, flags, type, value)
                                : kErrConfiguration;
    }
    long InquireBoardOutput(DualScreen* table, long board, long head, uint32_t flags, long type,
                            void* result) override {
        if (table == nullptr) {
            if (result != nullptr) {
                // Clears the first four bytes of the result, so a caller reading a 32-bit answer
                // finds 0 and not leftover memory.
                std::memset(result, 0, sizeof(int32_t));
            }
            return kErrConfiguration;
        }
        return table->InquireBoardOutput(board, head, flags, type, result);
    }
};

}  // namespace

// Answers null when memory runs out. No pointer to the object is kept here.
BoardOutputs* CreateBoardOutputs() { return new (std::nothrow) DualScreenOutputs(); }

long AllocateBoardOutput(DualScreen* table, long board, long head, const char* format,
                         uint32_t flags, long value) {
    // The head indexes the record's two head words: another number would reach past them.
    if (!IsHead(head)) {
        return kErrDisplayNumber;
    }
    DualScreen::BoardRecord* record = table != nullptr ? table->Board(board) : nullptr;
    if (record == nullptr) {
        return kErrCannotAllocate;
    }
    if (IsTv(flags)) {
        // The TV and scaler paths use the head's context without testing it, so it is tested
        // before them. AllocateVcf makes its own test, since its mark-only request works without a
        // context.
        if (record->heads[head] == nullptr) {
            return kErrCannotAllocate;
        }
        return AllocateTv(table, *record, board, head, format, flags);
    }
    if (IsVcf(flags)) {
        return AllocateVcf(*record, head, format, flags);
    }
    if (IsScaler(flags)) {
        if (record->heads[head] == nullptr) {
            return kErrCannotAllocate;
        }
        return AllocateScaler(table, *record, board, head, format, flags, value);
    }
    return kErrCannotAllocate;
}

// Freeing something that is not allocated does nothing, so a repeated call is harmless to the
// record.
void FreeBoardOutput(DualScreen* table, long board, long head, uint32_t flags) {
    DualScreen::BoardRecord* record = RecordOf(table, board, head);
    if (record == nullptr) {
        return;
    }
    if (IsTv(flags)) {
        if (record->tv != nullptr) {
            record->tv->Shutdown();
            delete record->tv;
            record->tv = nullptr;
        }
        // The board's one TV output may be freed through the other head: neither keeps the
        // mark of an output that is gone.
        record->state[0] &= ~DualScreen::kTvAllocated;
        record->state[1] &= ~DualScreen::kTvAllocated;
    } else if (IsVcf(flags) && (record->state[head] & DualScreen::kVcfLoaded) != 0) {
        // The head is not blanked here. DeselectBoardOutputBuffer has to come first if it should
        // be, because once shown is cleared that function leaves the head alone.
        record->state[head] &= ~DualScreen::kVcfLoaded;
        record->shown[head] = 0;
    } else if (IsScaler(flags) && (record->state[head] & DualScreen::kScalerAllocated) != 0) {
        // Works only through the head that allocated the scaler, since that head alone carries the
        // mark.
        delete record->scaler;
        record->scaler = nullptr;
        record->state[head] &= ~DualScreen::kScalerAllocated;
    }
}

long SelectBoardOutputBuffer(DualScreen* table, long board, long head, uint32_t flags,
                             long buffer) {
    DualScreen::BoardRecord* record = RecordOf(table, board, head);
    if (record == nullptr) {
        return kErrConfiguration;
    }
    if (IsTv(flags)) {
        return record->tv != nullptr ? static_cast<long>(record->tv->SelectBuffer(buffer, 0))
                                     : kErrConfiguration;
    }
    if (IsVcf(flags)) {
        return ShowOnHead(table, *record, board, head, buffer);
    }
    // A scaler request without a scaler, or flags of no known kind, counts as done and answers 0.
    if (!IsScaler(flags) || record->scaler == nullptr) {
        return 0;
    }
    bool headSelected = false;
    // The scaler's picture needs a head that is displaying, so an idle head is first given the
    // same buffer, unless kKeepHead forbids it. If that fails the scaler is not touched.
    if ((flags & kKeepHead) == 0 && (record->shown[head] & 1) == 0) {
        const long shown = ShowOnHead(table, *record, board, head, buffer);
        if (shown != 0) {
            return shown;
        }
        headSelected = true;
    }
    uint32_t frameBuffer = 0;
    table->QueryFrameBufferAddress(board, &frameBuffer);
    const auto address = static_cast<uint32_t>(CoreBufInquire(buffer, kInquirePhysical, nullptr));
    const long sizeX = CoreBufInquire(buffer, kInquireSizeX, nullptr);
    const long sizeY = CoreBufInquire(buffer, kInquireSizeY, nullptr);
    const RECT source{0, 0, sizeX, sizeY};
    // Same size as the source, only moved: a 320 by 240 buffer at position 100, 50 covers 100, 50
    // to 420, 290.
    const RECT destination{record->scalerX, record->scalerY, record->scalerX + sizeX,
                           record->scalerY + sizeY};
    // The scaler takes the address relative to the frame buffer: 0xE0200000 with the frame buffer
    // at 0xE0000000 becomes 0x200000.
    record->scaler->UpdateFrame(&source, buffer, &destination, address - frameBuffer);
    // Set only when this call put the buffer on the head. On a head already showing one, or with
    // kKeepHead, the key is not changed here.
    if (headSelected) {
        record->scaler->SetColorKey(3, 0);
    }
    return 0;
}

void DeselectBoardOutputBuffer(DualScreen* table, long board, long head, uint32_t flags, long) {
    DualScreen::BoardRecord* record = RecordOf(table, board, head);
    if (record == nullptr) {
        return;
    }
    if (IsVcf(flags)) {
        // A head that is not showing is skipped, which keeps DeselectBuffer from being called
        // twice in a row and saving the blanked routing.
        if ((record->shown[head] & 1) != 0) {
            record->shown[head] &= ~1u;
            if (record->heads[head] != nullptr) {
                record->heads[head]->DeselectBuffer(static_cast<uint32_t>(head));
            }
        }
    } else if (IsScaler(flags) && head == 0 && record->scaler != nullptr) {
        // The scaler stays allocated, so a later selection can use it without another allocation.
        record->scaler->Disable();
    }
}

// Answers 0 in every case, also when there is no record or scaler to set the key on, so the result
// does not tell whether a key was set.
long SetBoardOutputColorKey(DualScreen* table, long board, long head, uint32_t flags,
                            long keyMode, long keyColour) {
    DualScreen::BoardRecord* record = RecordOf(table, board, head);
    if (record == nullptr || !IsScaler(flags) || record->scaler == nullptr) {
        return 0;
    }
    record->scaler->SetColorKey(keyMode, static_cast<uint32_t>(keyColour));
    return 0;
}
