// The external RAMDAC of the older boards, on the DAC's index (0x3C00) and data (0x3C0A)
// ports: indexed registers, the identification register 0x3F (0x26, 0x30 or 0x33) and the
// revision register 1; three PLLs (pixel, memory, loop) whose registers the data registers
// 0x2D, 0x2E and 0x2F reach at the 2-bit indices that PLL address 0x2C holds in its bits
// 0-1, 2-3 and 4-5 (a write advances its PLL's index, index 3 reads the PLL's status); the
// pins 0x2A (direction: a set bit drives its pin) and 0x2B (data) with a DDC bus on pins 4
// (clock) and 2 (data). The 0x33 kind also decodes the chip's bytes 0x3E02 (index) and
// 0x3E08 (data), and carries the DDC bus on bytes 0x3F80 (clock) and 0x3FC0 (data) instead
// of the pins. The palette and read-mask ports stay the board's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "standins/boards/I2cBus.h"
#include "standins/boards/RegisterModel.h"
#include "standins/boards/SimBoard.h"

namespace standin::boards {

class SimRamdac : public RegisterModel {
public:
    enum Pll { kPixel = 0, kMemory = 1, kLoop = 2 };
    static constexpr uint32_t kNever = 0xFFFFFFFF;
    static constexpr uint32_t kReferenceKhz = 14318;

    SimRamdac(uint8_t id, uint8_t revision, MicrosecondClock clock);

    // A PLL's status reads locked from this many status reads after its registers were last
    // written; kNever: it never locks.
    void SetLockAfter(Pll pll, uint32_t reads) { lockAfter_[pll] = reads; }
    void SetRegister(uint8_t index, uint8_t value) { registers_[index] = value; }

    uint8_t Register(uint8_t index) const { return registers_[index]; }
    // A PLL's three registers (0-2) as last written.
    uint8_t PllRegister(Pll pll, int at) const { return pll_[pll][at]; }
    // What the pixel PLL's registers give, in kHz.
    uint32_t PixelPllKhz() const;
    uint8_t ApertureIndexed(uint8_t index) const { return aperture_[index]; }
    // Every write of a data register (0x2D-0x2F included), in order.
    const std::vector<DacWrite>& Writes() const { return writes_; }
    uint64_t StatusReads(Pll pll) const { return statusReads_[pll]; }
    I2cBus& DdcBus() { return bus_; }

    bool Read(uint32_t offset, uint8_t* value) override;
    bool Write(uint32_t offset, uint8_t value) override;

private:
    uint8_t ReadIndexed(uint8_t index);
    void WriteIndexed(uint8_t index, uint8_t value);
    int IndexOf(Pll pll) const { return (registers_[0x2C] >> (2 * pll)) & 3; }
    void DriveBus();

    uint8_t id_;
    uint8_t index_ = 0;
    std::array<uint8_t, 256> registers_{};
    std::array<std::array<uint8_t, 3>, 3> pll_{};
    std::array<uint32_t, 3> lockAfter_{};
    std::array<uint64_t, 3> readsSinceWrite_{};
    std::array<uint64_t, 3> statusReads_{};
    std::array<uint8_t, 256> aperture_{};
    uint8_t apertureIndex_ = 0;
    bool mmioClockLow_ = false;
    bool mmioDataLow_ = false;
    std::vector<DacWrite> writes_;
    I2cBus bus_;
};

}  // namespace standin::boards
