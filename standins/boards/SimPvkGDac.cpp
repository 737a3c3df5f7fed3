/*
 * Answers reads of the DAC data port according to the index last written, which Write notes while
 * returning false so that the board takes it too. For PLL status and calibration the stored byte
 * is kept and one bit replaced, while comparator readings come whole from the script. Setting and
 * Khz work from the registers the board holds.
 */
#include "standins/boards/SimPvkGDac.h"

namespace standin::boards {
namespace {

constexpr uint32_t kDacIndex = 0x3C00;
constexpr uint32_t kDacData = 0x3C0A;
constexpr uint8_t kLocked = 1u << 6;
constexpr uint8_t kComparators = 0x3A;
constexpr uint8_t kCalibration = 0xA2;
constexpr uint8_t kCalibrated = 1u << 1;

struct PllRegs {
    uint8_t m;
    uint8_t n;
    uint8_t p;
    uint8_t status;
};

PllRegs RegsOf(PvkGPll pll) {
    switch (pll) {
    case PvkGPll::kSystem: return {0x2C, 0x2D, 0x2E, 0x2F};
    // The video PLL's registers lie in another order than the other two: status, P, M, N from 0x8C
    // up.
    case PvkGPll::kVideo: return {0x8E, 0x8F, 0x8D, 0x8C};
    default: return {0x4C, 0x4D, 0x4E, 0x4F};
    }
}

}  // namespace

SimPvkGDac::SimPvkGDac(SimBoard& board) : board_(board) { board_.AttachRegisterModel(this); }

void SimPvkGDac::SetComparatorReadings(std::vector<uint8_t> readings) {
    comparators_ = std::move(readings);
    comparatorReads_ = 0;
}

PvkGPllSetting SimPvkGDac::Setting(PvkGPll pll) const {
    const PllRegs regs = RegsOf(pll);
    return {board_.Dac(regs.m), board_.Dac(regs.n), board_.Dac(regs.p)};
}

uint32_t SimPvkGDac::Khz(PvkGPll pll, uint32_t referenceKhz) const {
    const PvkGPllSetting s = Setting(pll);
    // M = 1, N = 48 at 27000 kHz give a VCO of 1350000 kHz; P = 1 shifts it by 2, to 337500.
    const uint64_t vco = 2ull * referenceKhz * (s.n + 2u) / (s.m + 1u);
    return static_cast<uint32_t>((s.p & 0x40) != 0 ? vco : vco >> ((s.p & 3u) + 1));
}

bool SimPvkGDac::Write(uint32_t offset, uint8_t value) {
    if (offset == kDacIndex) {
        index_ = value;
    }
    return false;
}

bool SimPvkGDac::Read(uint32_t offset, uint8_t* value) {
    if (offset != kDacData) {
        return false;
    }
    for (PvkGPll pll : {PvkGPll::kPixel, PvkGPll::kSystem, PvkGPll::kVideo}) {
        if (index_ == RegsOf(pll).status) {
            ++statusReads_[static_cast<uint32_t>(pll)];
            // An empty rule means locked. The rule is asked on each status read, so it sees the
            // setting as it is then.
            const bool locked = !rule_ || rule_(pll, Setting(pll));
            *value = static_cast<uint8_t>((board_.Dac(index_) & ~kLocked) | (locked ? kLocked : 0));
            return true;
        }
    }
    if (index_ == kComparators && !comparators_.empty()) {
        // Readings 5, 9 read as 5, 9, 9; the counter still runs on past the script's end.
        const uint64_t at = comparatorReads_ < comparators_.size() ? comparatorReads_
                                                                   : comparators_.size() - 1;
        ++comparatorReads_;
        *value = comparators_[at];
        return true;
    }
    if (index_ == kCalibration) {
        const uint8_t stored = board_.Dac(kCalibration);
        const int c = (stored >> 3) & 7;
        // With calibration_ at 3, values 0 to 3 read calibrated and 4 to 7 do not.
        const bool set = calibration_ != kNeverCalibrates && c <= calibration_;
        *value = static_cast<uint8_t>((stored & ~kCalibrated) | (set ? kCalibrated : 0));
        return true;
    }
    return false;
}

}  // namespace standin::boards
