// The maker's dual-head boards as system items see them: the video-memory map's pairing of
// boards with map entries by frame-buffer address. The adapters come first; a board whose
// frame buffer is no adapter's gets an entry of its own after them (an extra device).
#include <cstdint>

#include "dualhead/DualScreen.h"
#include "vga/AdapterList.h"
#include "vga/VgaDriver.h"
#include "vga/VgaSystemBase.h"

namespace {

// Worst case: no board matches an adapter, so each of them needs an entry.
constexpr int kMaxEntries = AdapterList::kMaxRecords + DualScreen::kMaxBoards;

// Frame buffers are the same when they agree above their low 16 bits.
bool SameFrameBuffer(uint32_t a, uint32_t b) { return (a ^ b) < 0x10000; }

// The pointer goes through uintptr_t because a direct cast to a narrower integer does not compile
// where pointers are wider than 32 bits; the low 32 bits are kept.
uint32_t BoardAddress(const DualScreen* boards, long board) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(boards->GetFrameBufferAddress(board)));
}

// The pairing is worked out whole in the constructor, and the VgaSystemBase methods that need it
// build a new one per call. With adapters at frame buffers A and B and boards at B and C, entry 0
// has no board, entry 1 has board 0 and entry 2, an extra, has board 1. A null list or board table
// gives no entries.
class Pairing {
public:
    Pairing(AdapterList* list, const DualScreen* boards) : list_(list), boards_(boards) {
        if (list_ == nullptr || boards_ == nullptr) {
            return;
        }
        adapters_ = list_->RecordCount();
        // Both counts are capped so that the entries, at most adapters plus boards, fit
        // boardOfEntry_.
        if (adapters_ > AdapterList::kMaxRecords) {
            adapters_ = AdapterList::kMaxRecords;
        }
        boardCount_ = boards_->BoardCount();
        if (boardCount_ > DualScreen::kMaxBoards) {
            boardCount_ = DualScreen::kMaxBoards;
        }
        long extras = 0;
        // Needs adapters_ to be final already, since AdapterOfBoard searches that many records.
        for (long b = 0; b < boardCount_; ++b) {
            if (AdapterOfBoard(b) < 0) {
                ++extras;
            }
        }
        entries_ = adapters_ + extras;
        // Entries are filled in rising order because TakenBefore reads the ones already settled.
        for (long e = 0; e < entries_; ++e) {
            boardOfEntry_[e] = -1;
            for (long b = 0; b < boardCount_; ++b) {
                if (TakenBefore(e, b)) {
                    continue;
                }
                const long adapter = AdapterOfBoard(b);
                // An adapter's entry takes the first free board at its address; an entry after the
                // adapters takes the first free board that matches none of them.
                if (e < adapters_ ? Matches(b, e) : adapter < 0) {
                    boardOfEntry_[e] = b;
                    break;
                }
            }
        }
    }

    long Entries() const { return entries_; }
    long Adapters() const { return adapters_; }
    long BoardOf(long entry) const {
        return entry >= 0 && entry < entries_ ? boardOfEntry_[entry] : -1;
    }

private:
    // A board at 0xE0001000 matches an adapter at 0xE000F000 but not one at 0xE0010000. A missing
    // record matches nothing.
    bool Matches(long board, long adapter) const {
        const AdapterRecord* record = list_->GetRecord(adapter);
        return record != nullptr &&
               SameFrameBuffer(BoardAddress(boards_, board), record->FrameBufferAddress);
    }
    long AdapterOfBoard(long board) const {
        for (long a = 0; a < adapters_; ++a) {
            if (Matches(board, a)) {
                return a;
            }
        }
        return -1;
    }
    // An earlier entry holds a board with the same frame buffer.
    bool TakenBefore(long entry, long board) const {
        for (long e = 0; e < entry; ++e) {
            const long other = boardOfEntry_[e];
            if (other >= 0 &&
                SameFrameBuffer(BoardAddress(boards_, other), BoardAddress(boards_, board))) {
                return true;
            }
        }
        return false;
    }

    AdapterList* list_;
    const DualScreen* boards_;
    long adapters_ = 0;
    long boardCount_ = 0;
    long entries_ = 0;
    long boardOfEntry_[kMaxEntries] = {};
};

const DualScreen* BoardsOf(const VgaDriver* owner) {
    return owner != nullptr ? owner->GetDualScreen() : nullptr;
}

}  // namespace

long VgaSystemBase::VideoMemoryMapEntries() const {
    return Pairing(GetAdapterList(), BoardsOf(Owner())).Entries();
}

long VgaSystemBase::BoardOfEntry(long entry) const {
    return Pairing(GetAdapterList(), BoardsOf(Owner())).BoardOf(entry);
}

// Gives -1 for an adapter's entry even when BoardOfEntry finds a board there, so a result of 0 or
// more marks an extra device.
long VgaSystemBase::ExtraBoardOfEntry(long entry) const {
    const Pairing pairing(GetAdapterList(), BoardsOf(Owner()));
    return entry < pairing.Adapters() ? -1 : pairing.BoardOf(entry);
}

// Falls back to one head when there is no board table or no record for the board.
long VgaSystemBase::BoardHeadCount(long board) const {
    const DualScreen* boards = BoardsOf(Owner());
    const DualScreen::BoardRecord* record = boards != nullptr ? boards->Board(board) : nullptr;
    return record != nullptr ? record->headCount : 1;
}

bool VgaSystemBase::BoardHasCapabilities(long board) const {
    const DualScreen* boards = BoardsOf(Owner());
    const DualScreen::BoardRecord* record = boards != nullptr ? boards->Board(board) : nullptr;
    return record != nullptr && record->capabilities != 0;
}

// With a 32-bit long, addresses from 0x80000000 up come back negative: 0xD0000000 becomes
// -805306368, so convert to uint32_t before comparing.
long VgaSystemBase::BoardFrameBufferAddress(long board) const {
    const DualScreen* boards = BoardsOf(Owner());
    return boards != nullptr ? static_cast<long>(BoardAddress(boards, board)) : 0;
}

long VgaSystemBase::BoardVideoMemorySize(long board) const {
    const DualScreen* boards = BoardsOf(Owner());
    const DualScreen::BoardRecord* record = boards != nullptr ? boards->Board(board) : nullptr;
    return record != nullptr ? static_cast<long>(record->head0VideoMemory) : 0;
}
