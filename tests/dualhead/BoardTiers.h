// The two tiers the TV output's hardware objects run in, without a test framework (the tests
// and the benchmark share them). The unit tier: a simulated PvkG board behind re-pointed
// platform slots, on the core's virtual time, so counts are exact and polls cost nothing. The
// hosted tier: the same model hosted by the stand-in core, reached through the layer's own
// platform slots and the core's register trap (some microseconds an access), on real time.
// Both give a context bound to the board, its second CRTC and video PLL, and what reached it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chip/core/ChipContext.h"
#include "standins/boards/SimBoard.h"

namespace chiptest {

constexpr uint32_t kPvkG = 0x0540;
constexpr uint8_t kPvkGRevision = 0x80;

enum class Tier { kUnit, kHosted };
const char* TierName(Tier tier);

class BoardTier {
public:
    // Null when the board could not be set up (the reason on stderr). One tier at a time:
    // each starts from a fresh core.
    static std::unique_ptr<BoardTier> Make(Tier tier);
    virtual ~BoardTier() = default;

    ChipContext& Chip() { return *chip_; }

    // The model's storage, past what its reads answer (write-only registers read back a value
    // of their own).
    virtual uint32_t Register(uint32_t offset) = 0;
    virtual uint8_t Dac(uint8_t index) = 0;
    // Past the side effects of a write.
    virtual void SetDac(uint8_t index, uint8_t value) = 0;
    virtual uint8_t Encoder(uint8_t reg) = 0;
    // Since the logs were last cleared.
    virtual uint64_t DacReads(uint8_t index) = 0;
    virtual std::vector<standin::boards::RegisterWrite> RegisterWrites() = 0;
    virtual std::vector<standin::boards::DacWrite> DacWrites() = 0;
    virtual void ClearLogs() = 0;
    // SimBoard::kNever: the video PLL never locks.
    virtual void SetVideoPllLock(uint32_t reads) = 0;

    std::vector<uint32_t> WritesTo(uint32_t offset);
    // Values written to an integrated-encoder register (DAC 0x88 after 0x87).
    std::vector<uint8_t> EncoderWritesTo(uint8_t reg);
    uint32_t PciConfig(uint32_t offset);
    void SetPciConfig(uint32_t offset, uint32_t value);

protected:
    ChipContext* chip_ = nullptr;
};

}  // namespace chiptest
