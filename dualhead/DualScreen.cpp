#include "dualhead/DualScreen.h"

#include <new>

#include "chip/core/ChipApi.h"
#include "chip/core/ChipContext.h"
#include "command/CoreApi.h"
#include "dualhead/BoardModels.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/scaler/VideoScalerB.h"
#include "dualhead/tv/AuxiliaryDisplay.h"

namespace {

constexpr long kPciConfig = 0;
constexpr long kPciFind = 1;
constexpr long kAccessRead = 1;
constexpr long kAccessWrite = 2;
constexpr long kCommandRegister = 1;  // configuration dword 1, at offset 4
constexpr uint32_t kMemorySpaceEnable = 0x2;

constexpr uint32_t kCapsBasic = 0x18000002;
constexpr uint32_t kCapsFirstGroup = 0x18010002;
constexpr uint32_t kCapsPvkJ = 0x18010000;

uint32_t BiosVersionCode(const ChipContext& chip) { return chip.BiosVersion >> 16; }

bool Excluded(uint32_t device, const ChipContext& chip) {
    const uint32_t code = BiosVersionCode(chip);
    if (device == chip_ids::kPvkA) {
        return code == board_models::kPvkAExcluded[0] || code == board_models::kPvkAExcluded[1];
    }
    if (device == chip_ids::kPvkC) {
        return code == board_models::kPvkCExcluded[0] || code == board_models::kPvkCExcluded[1];
    }
    return false;
}

void FreeMappings(VgaHeadContext* head) {
    ChipContext& chip = head->Chip();
    if (chip.FrameBufferHandle != 0) {
        CoreBufFree(static_cast<long>(chip.FrameBufferHandle));
    }
    if (chip.RegisterHandle != 0) {
        CoreBufFree(static_cast<long>(chip.RegisterHandle));
    }
    chip.FrameBufferHandle = 0;
    chip.RegisterHandle = 0;
    chip.FrameBufferBase = 0;
    chip.RegisterBase = 0;
}

}  // namespace

DualScreen::DualScreen() { boardCount_ = EnumerateBoards(); }

DualScreen::~DualScreen() {
    for (BoardRecord& record : boards_) {
        if (record.present == 0) {
            continue;
        }
        // Outputs still made (a display never freed) stop before their heads go.
        if (record.tv != nullptr) {
            record.tv->Shutdown();
            delete record.tv;
            record.tv = nullptr;
        }
        delete record.scaler;
        record.scaler = nullptr;
        FreeHeads(record);
    }
}

void DualScreen::FreeHeads(BoardRecord& record) {
    // Head 1 holds a copy of head 0's mappings: they are freed once, through head 0.
    if (record.heads[0] != nullptr) {
        FreeMappings(record.heads[0]);
    }
    delete record.heads[0];
    if (record.headCount == 2) {
        delete record.heads[1];
    }
    record.heads[0] = record.heads[1] = nullptr;
}

long DualScreen::IsBoardPresent(long instance, uint32_t deviceId) {
    long present = 0;
    CorePciAccess(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(chip_ids::kMakerVendor),
                  static_cast<long>(deviceId), instance, kPciFind, kAccessRead, 0, 1, &present);
    if (present != 1) {
        return 0;
    }
    uint32_t command = 0;
    if (CorePciAccess(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(chip_ids::kMakerVendor),
                      static_cast<long>(deviceId), instance, kPciConfig, kAccessRead,
                      kCommandRegister, 1, &command) == 1) {
        command |= kMemorySpaceEnable;
        CorePciAccess(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(chip_ids::kMakerVendor),
                      static_cast<long>(deviceId), instance, kPciConfig, kAccessWrite,
                      kCommandRegister, 1, &command);
    }
    return 1;
}

long DualScreen::EnumerateBoards() {
    long n = 0;
    for (const uint32_t* id = board_models::kDeviceList; *id != 0; ++id) {
        if (IsBoardPresent(0, *id) != 1) {
            continue;
        }
        // Each instance found is one board; the table's size bounds the search.
        for (long i = 0; n < kMaxBoards && IsBoardPresent(i, *id) == 1; ++i) {
            auto* head0 = new (std::nothrow) VgaHeadContext(static_cast<uint32_t>(i), *id);
            if (head0 == nullptr) {
                continue;
            }
            if (ChipProbeDevice(&head0->Chip()) != kChipOk) {
                delete head0;
                break;
            }
            // A board whose operation set is not there yet ends its initialisation with
            // "not supported"; it is mapped and probed, which is what the table needs.
            ChipInitContext(&head0->Chip());
            if (EnterBoard(n, head0)) {
                ++n;
            }
        }
        if (n == kMaxBoards) {
            break;
        }
    }
    return n;
}

bool DualScreen::EnterBoard(long n, VgaHeadContext* head0) {
    BoardRecord& record = boards_[n];
    record = BoardRecord{};
    const ChipContext& chip = head0->Chip();
    const uint32_t device = chip.PciLocation.Device;
    if (Excluded(device, chip)) {
        FreeMappings(head0);
        delete head0;
        return false;
    }
    record.headCount = 1;
    switch (device) {
    case chip_ids::kPvkD:
    case chip_ids::kPvkD2:
        record.capabilities = kCapsBasic;
        break;
    case chip_ids::kPvkJ:
        record.headCount = 2;
        record.capabilities = kCapsPvkJ;
        record.outputType = 2;
        break;
    case chip_ids::kPvkF: {
        record.headCount = 2;
        const int first = board_models::FirstGroupIndex(chip.SubsystemIds);
        if (first >= 0) {
            record.capabilities = kCapsFirstGroup;
            record.outputType = first < board_models::kFirstGroupType5 ? 5 : 2;
        } else if (board_models::InSecondGroup(chip.SubsystemIds)) {
            record.capabilities = kCapsBasic;
            record.outputType = 3;
            record.state[1] = kVcfLoaded;
        } else if (board_models::InThirdGroup(chip.SubsystemIds)) {
            record.capabilities = kCapsBasic;
            record.outputType = 4;
            record.state[1] = kVcfLoaded;
        } else {
            record.capabilities = kCapsBasic;
            record.outputType = 1;
        }
        break;
    }
    default:
        break;
    }
    record.heads[0] = head0;
    if (record.headCount == 2) {
        auto* head1 = new (std::nothrow)
            VgaHeadContext(chip.PciLocation.Instance, chip.PciLocation.Device);
        if (head1 == nullptr) {
            FreeMappings(head0);
            delete head0;
            record = BoardRecord{};
            return false;
        }
        head1->Chip() = head0->Chip();
        record.heads[1] = head1;
    }
    record.present = 1;
    return true;
}

long DualScreen::FreeBoard(long board) {
    BoardRecord* record = Board(board);
    if (record == nullptr || record->present == 0) {
        return 0;
    }
    FreeHeads(*record);
    record->present = 0;
    return 1;
}

const DualScreen::BoardRecord* DualScreen::Board(long index) const {
    if (index < 0 || index >= boardCount_ || index >= kMaxBoards ||
        boards_[index].present == 0) {
        return nullptr;
    }
    return &boards_[index];
}

DualScreen::BoardRecord* DualScreen::Board(long index) {
    return const_cast<BoardRecord*>(static_cast<const DualScreen*>(this)->Board(index));
}

uint32_t DualScreen::VideoMemorySize(long board) const {
    const BoardRecord* record = Board(board);
    return record != nullptr && record->heads[0] != nullptr ? record->heads[0]->Chip().MemorySize
                                                            : 0;
}

uint32_t DualScreen::QueryFrameBufferAddress(long board, uint32_t* address) const {
    const BoardRecord* record = Board(board);
    if (record == nullptr || record->heads[0] == nullptr) {
        return 1;
    }
    return record->heads[0]->GetBufferAddress(address);
}

uint32_t DualScreen::GetFrameBufferAddress(long board) const {
    uint32_t address = 0;
    return QueryFrameBufferAddress(board, &address) == 0 ? address : 0;
}

void DualScreen::UseDualClockSetup(long board, long head) {
    BoardRecord* record = Board(board);
    if (record == nullptr || head != 1 || record->headCount != 2 || record->heads[1] == nullptr) {
        return;
    }
    const bool firstGroup =
        board_models::FirstGroupIndex(record->heads[0]->Chip().SubsystemIds) >= 0 &&
        record->heads[0]->Chip().PciLocation.Device == chip_ids::kPvkF;
    ChipContext& chip = record->heads[1]->Chip();
    if (firstGroup || chip.PciLocation.Device == chip_ids::kPvkJ) {
        chip.ClockSetupCurrent = chip.ClockSetupDual;
    }
}

uint32_t DualScreen::LoadHeadPalette(long board, long head, const uint32_t* colour,
                                     uint32_t index) {
    BoardRecord* record = Board(board);
    if (record == nullptr || head < 0 || head >= record->headCount ||
        record->heads[head] == nullptr) {
        return 1;
    }
    return record->heads[head]->LoadPalette(colour, index);
}
