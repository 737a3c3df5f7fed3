// The maker's dual-head boards as system items see them: the driver's video-memory map pairs
// the boards with map entries by frame-buffer address (the adapters first, then a board whose
// frame buffer is no adapter's as an extra device); the board table describes each board.
#include <cstdint>

#include "dualhead/DualScreen.h"
#include "vga/driver/VgaDriver.h"
#include "vga/system/VgaSystemBase.h"
#include "vga/buffers/VideoMemoryMap.h"

namespace {

const DualScreen* BoardsOf(const VgaDriver* owner) {
    return owner != nullptr ? owner->GetDualScreen() : nullptr;
}

const DualScreen::BoardRecord* RecordOf(const VgaDriver* owner, long board) {
    const DualScreen* boards = BoardsOf(owner);
    return boards != nullptr ? boards->Board(board) : nullptr;
}

const VideoMemoryMap* MapOf(const VgaDriver* owner) {
    return owner != nullptr ? owner->GetVideoMemoryMap() : nullptr;
}

}  // namespace

long VgaSystemBase::VideoMemoryMapEntries() const {
    const VideoMemoryMap* map = MapOf(Owner());
    return map != nullptr ? map->EntryCount() : 0;
}

long VgaSystemBase::BoardOfEntry(long entry) const {
    const VideoMemoryMap* map = MapOf(Owner());
    return map != nullptr ? map->GetDevice(entry) : -1;
}

long VgaSystemBase::ExtraBoardOfEntry(long entry) const {
    const VideoMemoryMap* map = MapOf(Owner());
    return map != nullptr ? map->GetExtraDevice(entry) : -1;
}

long VgaSystemBase::BoardHeadCount(long board) const {
    const DualScreen::BoardRecord* record = RecordOf(Owner(), board);
    return record != nullptr ? record->headCount : 1;
}

bool VgaSystemBase::BoardHasCapabilities(long board) const {
    const DualScreen::BoardRecord* record = RecordOf(Owner(), board);
    return record != nullptr && record->capabilities != 0;
}

long VgaSystemBase::BoardFrameBufferAddress(long board) const {
    // As the map was made: a map given directly (tests) describes boards the table lacks.
    const VideoMemoryMap* map = MapOf(Owner());
    return map != nullptr ? static_cast<long>(map->BoardFrameBuffer(board)) : 0;
}

long VgaSystemBase::BoardVideoMemorySize(long board) const {
    const VideoMemoryMap* map = MapOf(Owner());
    return map != nullptr ? static_cast<long>(map->BoardVideoMemory(board)) : 0;
}
