// What the PvkG and PvkJ boards' DAC adds for the layer, as a register model on the DAC's data
// port: the lock bits of the three PLLs (pixel 0x4C-0x4F, system 0x2C-0x2F, video 0x8C-0x8F)
// following a rule of the test per setting, the analog comparators at 0x3A as a script of
// readings, and the digital clock calibration at 0xA2, whose bit 1 reads set from a chosen
// calibration value (bits 3-5) down. Every other access is left to the board.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "standins/boards/RegisterModel.h"
#include "standins/boards/SimBoard.h"

namespace standin::boards {

enum class PvkGPll : uint32_t { kPixel = 1, kSystem = 2, kVideo = 3 };

struct PvkGPllSetting {
    uint8_t m;
    uint8_t n;
    uint8_t p;
};

class SimPvkGDac : public RegisterModel {
public:
    using LockRule = std::function<bool(PvkGPll pll, const PvkGPllSetting& setting)>;
    static constexpr int kNeverCalibrates = -1;

    // Attaches itself to the board, which must outlive it.
    explicit SimPvkGDac(SimBoard& board);

    // Every PLL locks at every setting until told otherwise.
    void SetLockRule(LockRule rule) { rule_ = std::move(rule); }
    // Readings of DAC 0x3A, one per read, the last repeated.
    void SetComparatorReadings(std::vector<uint8_t> readings);
    void SetCalibrationFrom(int value) { calibration_ = value; }

    PvkGPllSetting Setting(PvkGPll pll) const;
    // The frequency the PLL gives at its registers: VCO 2 x ref x (N + 2) / (M + 1), divided by
    // 2^(P + 1) unless P bit 6 bypasses.
    uint32_t Khz(PvkGPll pll, uint32_t referenceKhz) const;
    uint64_t StatusReads(PvkGPll pll) const { return statusReads_[static_cast<uint32_t>(pll)]; }
    uint64_t ComparatorReads() const { return comparatorReads_; }

    bool Read(uint32_t offset, uint8_t* value) override;
    bool Write(uint32_t offset, uint8_t value) override;

private:
    SimBoard& board_;
    uint8_t index_ = 0;
    LockRule rule_;
    std::vector<uint8_t> comparators_;
    uint64_t comparatorReads_ = 0;
    int calibration_ = kNeverCalibrates;
    uint64_t statusReads_[4] = {};
};

}  // namespace standin::boards
