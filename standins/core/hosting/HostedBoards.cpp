/*
 * Keeps a list of simulated boards and routes register accesses on their host ranges into the
 * matching model. Hosting a board reserves an inaccessible range, maps it and the frame buffer
 * into the physical map, installs the trap, adds the device to the bus and finally appends the
 * board to the list, whose position becomes the index that tests pass back. Trapped instructions
 * arrive through TransferRegisters, whereas the exported test functions look a board up by index
 * and call its model directly. Both paths hold the models' lock while they use the list, and
 * UnhostAll empties it.
 */
#include "standins/core/hosting/HostedBoards.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "standins/boards/SimBoard.h"
#include "standins/boards/SimCrtc2.h"
#include "standins/boards/SimVideoPll.h"
#include "standins/core/CoreState.h"
#include "standins/core/PhysicalMap.h"
#include "standins/core/app/QorTestApi.h"
#include "standins/core/hosting/RegisterTrap.h"

using standin::boards::BoardIdentity;
using standin::boards::SimBoard;

namespace standin::hosting {
namespace {

// Reservation, mapping and bounds checks all use this size, so an offset accepted here always lies
// within the reserved range.
constexpr uint32_t kRegisterBytes = SimBoard::kRegisterApertureSize;

// Members are destroyed in reverse order, so `crtc2` and `videoPll`, both built on `*board`, go
// before it. The board sits on the heap, which keeps their link to it good when the vector grows
// and moves its elements.
struct Hosted {
    std::unique_ptr<SimBoard> board;
    uintptr_t registers;  // PAGE_NOACCESS
    uint32_t registerPhysical;
    uint32_t frameBufferPhysical;
    // The dual-head boards' second CRTC and video PLL, once a test asks for them; their
    // hooks run inside the board's accesses, so under the models' lock as well.
    std::unique_ptr<standin::boards::SimCrtc2> crtc2;
    std::unique_ptr<standin::boards::SimVideoPll> videoPll;
};

// The models' lock: element operations of any thread and the tests' reads take it.
CRITICAL_SECTION& ModelLock() {
    static CRITICAL_SECTION section;
    // The static's initializer runs once, even when several threads arrive first together, so no
    // caller can enter the section before it is initialized.
    static const bool made = (InitializeCriticalSection(&section), true);
    (void)made;
    return section;
}

// Hold one for as long as a pointer from Find or Covering is in use. A critical section may be
// entered again by the thread that owns it.
class ModelGuard {
public:
    ModelGuard() { EnterCriticalSection(&ModelLock()); }
    ~ModelGuard() { LeaveCriticalSection(&ModelLock()); }
    ModelGuard(const ModelGuard&) = delete;
    ModelGuard& operator=(const ModelGuard&) = delete;
};

// Under the model lock.
std::vector<Hosted> g_boards;

// The pointer is good only under the model lock: a later push_back may move the elements, and
// UnhostAll takes them away. Negative and past-the-end indices give null.
Hosted* Find(long index) {
    return index >= 0 && size_t(index) < g_boards.size() ? &g_boards[size_t(index)] : nullptr;
}

// The whole span must fit in one board. The first comparison keeps the subtraction from wrapping;
// with a 0x4000-byte range, 4 bytes at offset 0x3FFE end at 0x4002 and are turned down.
Hosted* Covering(uintptr_t host, uint64_t bytes) {
    for (Hosted& hosted : g_boards) {
        if (host >= hosted.registers && host - hosted.registers + bytes <= kRegisterBytes) {
            return &hosted;
        }
    }
    return nullptr;
}

// Gives the model the tests' virtual time as its clock, in the form SimBoard's constructor takes.
uint64_t VirtualClock() { return QorTestVirtualMicroseconds(); }

// Copies the model's own PCI facts into the bus's structure, so both describe the same device. The
// caller treats a negative result as failure.
long AddToBus(const SimBoard& board) {
    const pci::DeviceFacts facts = board.PciFacts();
    QorTestPciDevice device{};
    device.vendor = facts.vendor;
    device.device = facts.device;
    device.revision = facts.revision;
    device.classCode = static_cast<long>(facts.classCode);
    device.subsystemVendor = facts.subsystemVendor;
    device.subsystemDevice = facts.subsystemDevice;
    device.command = facts.command;
    for (int i = 0; i < pci::kBars; ++i) {
        device.bars[i] = {facts.bars[i].address, facts.bars[i].size,
                          static_cast<long>(facts.bars[i].flags)};
    }
    return QorTestPciAddDevice(&device);
}

}  // namespace

// Any overlap counts, unlike in Covering. Both ends are half-open, so a span that stops exactly at
// a board's first register does not touch it. The trap asks with one byte to tell its own faults
// from others.
bool TouchesRegisters(uintptr_t host, uint64_t bytes) {
    ModelGuard guard;
    for (const Hosted& hosted : g_boards) {
        if (host < hosted.registers + kRegisterBytes && hosted.registers < host + bytes) {
            return true;
        }
    }
    return false;
}

bool TransferRegisters(uintptr_t host, long count, int unitBytes, void* data, bool write) {
    ModelGuard guard;
    // The count is tested before the cast, since a negative one would turn into a huge unsigned
    // size. The full span is checked before the first element moves, so a refused transfer has no
    // effect on the model.
    Hosted* hosted = count > 0 ? Covering(host, uint64_t(count) * uint64_t(unitBytes)) : nullptr;
    if (hosted == nullptr) {
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(data);
    uint32_t offset = static_cast<uint32_t>(host - hosted->registers);
    for (long k = 0; k < count; ++k, offset += uint32_t(unitBytes), bytes += unitBytes) {
        SimBoard& board = *hosted->board;
        // A dword goes through as one access, so the model sees a single 32-bit write and not four
        // byte writes. memcpy is used because `data` need not be aligned.
        if (unitBytes == 4) {
            uint32_t value = 0;
            if (write) {
                std::memcpy(&value, bytes, 4);
                board.RegWrite32(offset, value);
            } else {
                value = board.RegRead32(offset);
                std::memcpy(bytes, &value, 4);
            }
            continue;
        }
        // The model has byte and dword ports; a 16-bit element is its two bytes, low first.
        for (int b = 0; b < unitBytes; ++b) {
            // For example, a 16-bit store of 0x1234 at offset 0x10 writes 0x34 to 0x10, then 0x12
            // to 0x11.
            if (write) {
                board.RegWrite8(offset + uint32_t(b), bytes[b]);
            } else {
                bytes[b] = board.RegRead8(offset + uint32_t(b));
            }
        }
    }
    return true;
}

void UnhostAll() {
    // Element operations take the core's state lock and then the models' lock, so the map is
    // changed only after the models' lock is left.
    std::vector<Hosted> boards;
    {
        ModelGuard guard;
        // From here on lookups find no board, while the models themselves live in the local vector
        // until the function returns.
        boards.swap(g_boards);
    }
    // Called outside the models' lock, because the trap's own lock must not be taken while that
    // one is held.
    RemoveRegisterTrap();
    ClearTrapFailures();
    for (Hosted& hosted : boards) {
        // The mapping goes before the memory under it, so the physical map does not point at a
        // released range.
        UnmapPhysical(hosted.registerPhysical, nullptr);
        UnmapPhysical(hosted.frameBufferPhysical, nullptr);
        VirtualFree(reinterpret_cast<void*>(hosted.registers), 0, MEM_RELEASE);
    }
}

}  // namespace standin::hosting

using standin::hosting::ModelGuard;

// Returns the board's index for the other test functions, or -1. Indices count up from 0 in
// hosting order and start again after UnhostAll.
extern "C" long QOR_CALL QorTestHostBoard(const QorTestHostedBoard* description) {
    if (description == nullptr || description->frameBufferSize == 0) {
        return -1;
    }
    BoardIdentity identity;
    identity.vendor = static_cast<uint16_t>(description->vendor);
    identity.device = static_cast<uint16_t>(description->device);
    identity.revision = static_cast<uint8_t>(description->revision);
    identity.registerPhysical = description->registerPhysical;
    identity.frameBufferPhysical = description->frameBufferPhysical;
    identity.frameBufferSize = description->frameBufferSize;
    auto board = std::make_unique<SimBoard>(identity, standin::hosting::VirtualClock);
    // The pages are committed without access so that every plain load or store in the range faults
    // and reaches the trap; readable pages would let accesses bypass the model.
    void* registers = VirtualAlloc(nullptr, standin::hosting::kRegisterBytes,
                                   MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    if (registers == nullptr) {
        return -1;
    }
    if (standin::MapPhysical(identity.registerPhysical, standin::hosting::kRegisterBytes,
                             registers) == nullptr) {
        VirtualFree(registers, 0, MEM_RELEASE);
        return -1;
    }
    // The chain stops at the first failure, so the device appears on the bus only once both ranges
    // are mapped and the trap is installed.
    if (standin::MapPhysical(identity.frameBufferPhysical, identity.frameBufferSize, nullptr) ==
            nullptr ||
        !standin::hosting::InstallRegisterTrap() || standin::hosting::AddToBus(*board) < 0) {
        standin::UnmapPhysical(identity.frameBufferPhysical, nullptr);
        standin::UnmapPhysical(identity.registerPhysical, nullptr);
        VirtualFree(registers, 0, MEM_RELEASE);
        return -1;
    }
    // Taken this late because mapping and trap installation use locks that must not be acquired
    // under the models' lock.
    ModelGuard guard;
    standin::hosting::g_boards.push_back(standin::hosting::Hosted{
        std::move(board), reinterpret_cast<uintptr_t>(registers), identity.registerPhysical,
        identity.frameBufferPhysical, nullptr, nullptr});
    return static_cast<long>(standin::hosting::g_boards.size() - 1);
}

// The highest accepted offset is four bytes below the end, so the dword stays inside the range.
// `value` is written only on success. The read uses Dword, not the RegRead32 that serves trapped
// loads.
extern "C" long QOR_CALL QorTestBoardRegister(long board, unsigned long offset,
                                              unsigned long* value) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    if (hosted == nullptr || value == nullptr || offset > standin::hosting::kRegisterBytes - 4) {
        return 0;
    }
    *value = hosted->board->Dword(static_cast<uint32_t>(offset));
    return 1;
}

extern "C" long QOR_CALL QorTestBoardSetRegister(long board, unsigned long offset,
                                                 unsigned long value) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    if (hosted == nullptr || offset > standin::hosting::kRegisterBytes - 4) {
        return 0;
    }
    // The same entry point that a trapped dword store uses, so the model handles this write like
    // one from the code under test.
    hosted->board->RegWrite32(static_cast<uint32_t>(offset), static_cast<uint32_t>(value));
    return 1;
}

// The range is tested before the cast to a byte, where 256 would otherwise become index 0. -1
// cannot be mistaken for a register value, which is never negative as a byte.
extern "C" long QOR_CALL QorTestBoardDac(long board, long index) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    return hosted != nullptr && index >= 0 && index <= 255
               ? hosted->board->Dac(static_cast<uint8_t>(index))
               : -1;
}

// Only the index is range-checked; of `value` the low byte is kept, so 0x1FF stores 0xFF.
extern "C" long QOR_CALL QorTestBoardSetDac(long board, long index, long value) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    if (hosted == nullptr || index < 0 || index > 255) {
        return 0;
    }
    hosted->board->SetDac(static_cast<uint8_t>(index), static_cast<uint8_t>(value));
    return 1;
}

// Lists all register writes first and all DAC writes after them, so the text does not show how the
// two kinds interleaved. An unknown board gives -1 and leaves `buffer` alone.
extern "C" long QOR_CALL QorTestBoardLog(long board, char* buffer, long size) {
    std::string text;
    {
        ModelGuard guard;
        standin::hosting::Hosted* hosted = standin::hosting::Find(board);
        if (hosted == nullptr) {
            return -1;
        }
        for (const auto& write : hosted->board->RegisterWrites()) {
            text += standin::Printf("reg %04X := %08X/%u\n", write.offset, write.value,
                                    unsigned(write.bytes));
        }
        for (const auto& write : hosted->board->DacWrites()) {
            text += standin::Printf("dac %02X := %02X\n", write.index, write.value);
        }
    }
    // Copies what fits and always terminates it, yet returns the full length without the
    // terminator. A 23-character log with size 10 yields 9 characters and a NUL, and returns 23; a
    // null buffer just asks for the length.
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<long>(text.size());
}

extern "C" void QOR_CALL QorTestBoardClearLog(long board) {
    ModelGuard guard;
    if (standin::hosting::Hosted* hosted = standin::hosting::Find(board)) {
        hosted->board->ClearLogs();
    }
}

// A `reg` outside 0 to 255 is refused, whereas `flipMask` is silently cut to its low byte.
extern "C" long QOR_CALL QorTestBoardTvEncoderFault(long board, long reg, long flipMask) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    if (hosted == nullptr || reg < 0 || reg > 255) {
        return 0;
    }
    hosted->board->SetTvEncoderFault(static_cast<uint8_t>(reg), static_cast<uint8_t>(flipMask));
    return 1;
}

extern "C" long QOR_CALL QorTestBoardAddSecondCrtc(long board) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    if (hosted == nullptr) {
        return 0;
    }
    // Calling again changes nothing and still reports success. Both parts are created together, so
    // testing one is enough.
    if (hosted->crtc2 == nullptr) {
        hosted->crtc2 = std::make_unique<standin::boards::SimCrtc2>(*hosted->board);
        hosted->videoPll = std::make_unique<standin::boards::SimVideoPll>(*hosted->board);
    }
    return 1;
}

// Returns 0 until QorTestBoardAddSecondCrtc has given the board its video PLL.
extern "C" long QOR_CALL QorTestBoardVideoPllLock(long board, unsigned long reads) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    if (hosted == nullptr || hosted->videoPll == nullptr) {
        return 0;
    }
    hosted->videoPll->SetLockAfter(static_cast<uint32_t>(reads));
    return 1;
}

// Unlike a count of 0, -1 means that the board or the index does not exist.
extern "C" long QOR_CALL QorTestBoardDacReads(long board, long index) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    return hosted != nullptr && index >= 0 && index <= 255
               ? static_cast<long>(hosted->board->DacReads(static_cast<uint8_t>(index)))
               : -1;
}

extern "C" long QOR_CALL QorTestBoardTvEncoder(long board, long reg) {
    ModelGuard guard;
    standin::hosting::Hosted* hosted = standin::hosting::Find(board);
    return hosted != nullptr && reg >= 0 && reg <= 255
               ? hosted->board->TvEncoder(static_cast<uint8_t>(reg))
               : -1;
}

// Works on a copy that TrapFailures makes under the trap's lock, so the models' lock is not
// needed. Truncation and return value follow QorTestBoardLog, and 0 means nothing was recorded.
// UnhostAll clears the record, so read it before then.
extern "C" long QOR_CALL QorTestTrapFailures(char* buffer, long size) {
    const std::string text = standin::hosting::TrapFailures();
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<long>(text.size());
}
