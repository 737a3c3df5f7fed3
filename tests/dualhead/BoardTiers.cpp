/*
 * Sets up a board for the TV output's hardware tests in one of two ways and lets callers look at
 * it through one interface. Make builds the chosen tier, and a tier whose set-up fails is
 * destroyed again and comes back as null. Each set-up resets the core, prepares a chip context,
 * maps the board and clears the logs last, so that a caller sees just its own accesses. The unit
 * tier asks a board object directly, while the hosted tier goes through the core's test calls and
 * parses its text log. The queries at the end work on either tier's write lists. Tear-down resets
 * the core too, so two tiers must not be alive at once.
 */
#include "BoardTiers.h"

#include <cstdio>
#include <string>

#include "chip/SimulatedBoardLink.h"
#include "chip/core/ChipApi.h"
#include "chip/core/ServiceTables.h"
#include "chip/platform/PlatformAccess.h"
#include "standins/boards/SimCrtc2.h"
#include "standins/boards/SimVideoPll.h"
#include "standins/core/app/QorApp.h"

namespace chiptest {
namespace {

using standin::boards::DacWrite;
using standin::boards::RegisterWrite;

// Holds the simulated board itself, so register and DAC queries read its storage without passing
// through the platform slots the code under test uses.
class UnitTier : public BoardTier {
public:
    bool Build() {
        qor::app::ResetCore();
        QorTestSetVirtualTime(1);
        // Taken before the accessors are installed below and released first in the destructor, so
        // the guard spans the whole time the slots are re-pointed.
        tables_ = std::make_unique<ServiceTableGuard>();
        const BoardIdentity identity = Identity(kPvkG, kPvkGRevision);
        if (!AddToPciBus(identity)) {
            return false;
        }
        // The CRTC2 and PLL models are built on a reference to this board, so it has to exist
        // before them and outlive them.
        board_ = std::make_unique<SimBoard>(identity, VirtualNow);
        crtc2_ = std::make_unique<standin::boards::SimCrtc2>(*board_);
        videoPll_ = std::make_unique<standin::boards::SimVideoPll>(*board_);
        SetCurrentBoard(board_.get());
        context_ = std::make_unique<ChipContext>();
        context_->PciLocation = {identity.vendor, identity.device, 0};
        // The variants' operation sets are not there yet: the bind reports the chip
        // unsupported, and the context is otherwise whole.
        ChipInitContext(context_.get());
        context_->Status = kChipOk;
        if (!MapBoard(context_.get(), identity)) {
            return false;
        }
        InstallSimulatedAccessors(context_.get());
        InstallDacLines(context_.get());
        // Set-up has accessed the board by now; without this its accesses would be counted with
        // the caller's.
        board_->ClearLogs();
        // Set last, so chip_ is still null when Build fails part-way. Chip() may be used only on a
        // tier that Make returned.
        chip_ = context_.get();
        return true;
    }
    // The order is written out because the members' own order would release tables_ last and after
    // the core reset. Here the tables go first, then the current board is unset, the context and
    // the two models follow, and the board they refer to goes after them.
    ~UnitTier() override {
        tables_.reset();
        SetCurrentBoard(nullptr);
        context_.reset();
        videoPll_.reset();
        crtc2_.reset();
        board_.reset();
        qor::app::ResetCore();
    }

    uint32_t Register(uint32_t offset) override { return board_->Dword(offset); }
    uint8_t Dac(uint8_t index) override { return board_->Dac(index); }
    void SetDac(uint8_t index, uint8_t value) override { board_->SetDac(index, value); }
    uint8_t Encoder(uint8_t reg) override { return board_->TvEncoder(reg); }
    uint64_t DacReads(uint8_t index) override { return board_->DacReads(index); }
    std::vector<RegisterWrite> RegisterWrites() override { return board_->RegisterWrites(); }
    std::vector<DacWrite> DacWrites() override { return board_->DacWrites(); }
    void ClearLogs() override { board_->ClearLogs(); }
    void SetVideoPllLock(uint32_t reads) override { videoPll_->SetLockAfter(reads); }

private:
    std::unique_ptr<ServiceTableGuard> tables_;
    std::unique_ptr<SimBoard> board_;
    std::unique_ptr<standin::boards::SimCrtc2> crtc2_;
    std::unique_ptr<standin::boards::SimVideoPll> videoPll_;
    std::unique_ptr<ChipContext> context_;
};

constexpr unsigned long kRegisters = 0xEF000000;
constexpr unsigned long kMemory = 0xE0000000;
constexpr uint32_t kMemoryBytes = 32u << 20;

// Keeps no board object of its own: the core hosts the model, and each query names it as board 0.
class HostedTier : public BoardTier {
public:
    bool Build() {
        qor::app::ResetCore();
        tables_ = std::make_unique<ServiceTableGuard>();
        const QorTestHostedBoard board{kMaker, kPvkG, kPvkGRevision, kRegisters, kMemory,
                                       kMemoryBytes};
        if (QorTestHostBoard(&board) != 0 || QorTestBoardAddSecondCrtc(0) != 1) {
            return false;
        }
        context_.PciLocation = {kMaker, kPvkG, 0};
        if (ChipProbeDevice(&context_) != kChipOk) {
            return false;
        }
        ChipInitContext(&context_);
        context_.Status = kChipOk;
        // The layer's own accessors, so that nothing of a unit tier's re-pointing is left.
        const PlatformServiceTable* platform = context_.Services.Platform;
        // Compares two slots with the layer's own functions and fails the set-up if either
        // differs, since results would otherwise not come through the core's register trap.
        if (platform == nullptr || platform->RegReadByte != &RegReadByte ||
            platform->RegWriteDword != &RegWriteDword) {
            return false;
        }
        // 0x4000 bytes reach past the second CRTC's registers, which the tests address from 0x3C10
        // to 0x3C58.
        if (MapRegisterAperture(&context_, kRegisters, 0x4000) != kChipOk ||
            MapFrameBuffer(&context_, kMemory, kMemoryBytes) != kChipOk) {
            return false;
        }
        QorTestBoardClearLog(0);
        chip_ = &context_;
        return true;
    }
    // Runs after a failed Build as well, so the unmap calls can meet a context that was never
    // mapped. Mappings are released before the core is reset.
    ~HostedTier() override {
        UnmapFrameBuffer(&context_);
        UnmapRegisterAperture(&context_);
        tables_.reset();
        qor::app::ResetCore();
    }

    uint32_t Register(uint32_t offset) override {
        unsigned long value = 0;
        QorTestBoardRegister(0, offset, &value);
        return static_cast<uint32_t>(value);
    }
    uint8_t Dac(uint8_t index) override { return static_cast<uint8_t>(QorTestBoardDac(0, index)); }
    void SetDac(uint8_t index, uint8_t value) override { QorTestBoardSetDac(0, index, value); }
    uint8_t Encoder(uint8_t reg) override {
        return static_cast<uint8_t>(QorTestBoardTvEncoder(0, reg));
    }
    uint64_t DacReads(uint8_t index) override {
        return static_cast<uint64_t>(QorTestBoardDacReads(0, index));
    }
    std::vector<RegisterWrite> RegisterWrites() override {
        std::vector<RegisterWrite> writes;
        for (const std::string& line : Log()) {
            unsigned offset = 0, value = 0, bytes = 0;
            // The line "reg 3c40 := 1400/4" becomes offset 0x3C40, value 0x1400 and 4 bytes; the
            // width is decimal, the rest hexadecimal. Other kinds of line convert fewer than three
            // numbers and are passed over.
            if (std::sscanf(line.c_str(), "reg %x := %x/%u", &offset, &value, &bytes) == 3) {
                writes.push_back({offset, value, static_cast<uint8_t>(bytes)});
            }
        }
        return writes;
    }
    std::vector<DacWrite> DacWrites() override {
        std::vector<DacWrite> writes;
        for (const std::string& line : Log()) {
            unsigned index = 0, value = 0;
            if (std::sscanf(line.c_str(), "dac %x := %x", &index, &value) == 2) {
                writes.push_back({static_cast<uint8_t>(index), static_cast<uint8_t>(value)});
            }
        }
        return writes;
    }
    void ClearLogs() override { QorTestBoardClearLog(0); }
    void SetVideoPllLock(uint32_t reads) override { QorTestBoardVideoPllLock(0, reads); }

private:
    // Asks for the length first, then fetches the text into a string with one byte more for the
    // terminator and cuts it to the length returned. A line counts once its newline is there; text
    // after the last newline is left out.
    std::vector<std::string> Log() {
        std::string text(size_t(QorTestBoardLog(0, nullptr, 0)) + 1, '\0');
        text.resize(size_t(QorTestBoardLog(0, &text[0], long(text.size()))));
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            lines.push_back(text.substr(from, end - from));
        }
        return lines;
    }

    std::unique_ptr<ServiceTableGuard> tables_;
    ChipContext context_{};
};

// Takes the concrete type because Build is not part of BoardTier. On failure the tier is destroyed
// on return, and its destructor undoes whatever was set up.
template <typename Made>
std::unique_ptr<BoardTier> Built(std::unique_ptr<Made> tier, const char* name) {
    if (!tier->Build()) {
        std::fprintf(stderr, "the %s tier's board could not be set up\n", name);
        return nullptr;
    }
    return tier;
}

}  // namespace

const char* TierName(Tier tier) { return tier == Tier::kUnit ? "Unit" : "Hosted"; }

std::unique_ptr<BoardTier> BoardTier::Make(Tier tier) {
    if (tier == Tier::kUnit) {
        return Built(std::make_unique<UnitTier>(), TierName(tier));
    }
    return Built(std::make_unique<HostedTier>(), TierName(tier));
}

// Values come in the order written, repeats included. The offset must match exactly, so a narrower
// write inside the same register is not found under the register's own offset.
std::vector<uint32_t> BoardTier::WritesTo(uint32_t offset) {
    std::vector<uint32_t> values;
    for (const auto& write : RegisterWrites()) {
        if (write.offset == offset) {
            values.push_back(write.value);
        }
    }
    return values;
}

// Replays the DAC log as an index and data pair. With 0x87 := 5, 0x88 := 0x10, 0x88 := 0x20,
// register 5 yields 0x10 and 0x20, because the selection holds until the next write to 0x87. Data
// logged before any selection counts for register 0.
std::vector<uint8_t> BoardTier::EncoderWritesTo(uint8_t reg) {
    std::vector<uint8_t> values;
    uint8_t selected = 0;
    for (const auto& write : DacWrites()) {
        if (write.index == 0x87) {
            selected = write.value;
        } else if (write.index == 0x88 && selected == reg) {
            values.push_back(write.value);
        }
    }
    return values;
}

// offset is in bytes while the core counts in 32-bit words, so offset 84 is word 21.
uint32_t BoardTier::PciConfig(uint32_t offset) {
    unsigned long value = 0;
    QorTestPciGetConfig(kMaker, kPvkG, 0, long(offset / 4), &value);
    return static_cast<uint32_t>(value);
}

void BoardTier::SetPciConfig(uint32_t offset, uint32_t value) {
    QorTestPciSetConfig(kMaker, kPvkG, 0, long(offset / 4), value);
}

}  // namespace chiptest
