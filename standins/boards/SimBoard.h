// A register-level model of one of the maker's graphics boards, for what the machine lacks:
// its PCI identity, the 16 KB register aperture (status and retrace, the VGA registers, the
// DAC with its palette, PLL status, monitor sense, the integrated TV encoder and the general-
// purpose pins that carry I2C buses 0, 1 and 5) and the frame buffer as plain memory. The
// owner routes the driver's register and frame-buffer accesses here by offset and reads back
// every write, every poll count and every I2C transaction. An access outside an aperture is
// refused and counted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "standins/boards/FrameBufferModel.h"
#include "standins/boards/I2cBus.h"
#include "standins/boards/I2cSlaves.h"
#include "standins/boards/PciBus.h"
#include "standins/boards/RegisterModel.h"

namespace standin::boards {

struct BoardIdentity {
    uint16_t vendor = 0x1E3D;
    uint16_t device = 0;
    uint8_t revision = 0;
    uint32_t classCode = 0x030000;
    uint16_t subsystemVendor = 0;
    uint16_t subsystemDevice = 0;
    uint32_t registerPhysical = 0xEF000000u;
    uint8_t registerBar = 1;  // BAR index of the register aperture; the frame buffer the other
    uint32_t frameBufferPhysical = 0xE0000000u;
    uint32_t frameBufferSize = 0x100000;
    uint32_t romSize = 0;
};

struct RegisterWrite {
    uint32_t offset;
    uint32_t value;
    uint8_t bytes;    // 1 or 4
    uint64_t at = 0;  // the owner's clock, in microseconds
};

struct DacWrite {
    uint8_t index;
    uint8_t value;
};

class SimBoard {
public:
    static constexpr uint32_t kRegisterApertureSize = 0x4000;
    static constexpr uint32_t kNever = 0xFFFFFFFF;

    SimBoard(const BoardIdentity& identity, MicrosecondClock clock);

    const BoardIdentity& Identity() const { return identity_; }
    // The configuration space as the board answers it, for a PCI bus.
    pci::DeviceFacts PciFacts() const;

    // ---- Accesses by offset (as the driver's accessors make them)
    uint8_t RegRead8(uint32_t offset);
    uint32_t RegRead32(uint32_t offset);
    void RegWrite8(uint32_t offset, uint8_t value);
    void RegWrite32(uint32_t offset, uint32_t value);
    uint8_t FbRead8(uint32_t offset);
    uint32_t FbRead32(uint32_t offset);
    void FbWrite8(uint32_t offset, uint8_t value);
    void FbWrite32(uint32_t offset, uint32_t value);

    // ---- What the tests set
    // Vertical retrace: bit 3 of status 0x1E14 is set for the last `active` reads of every
    // `period` reads of it; a period of 0 never shows it, active == period always does.
    void SetRetrace(uint32_t period, uint32_t active);
    // A PLL's lock bit (6 of DAC 0x2F or 0x4F) reads set from this many status reads after its
    // dividers were last written (or from this call); kNever: it never locks.
    void SetSystemPllLock(uint32_t reads) { systemPll_ = Pll{reads, 0}; }
    void SetPixelPllLock(uint32_t reads) { pixelPll_ = Pll{reads, 0}; }
    // The monitor-sense comparators (bits 0-2 of DAC 0x3A).
    void SetSenseComparators(uint8_t bits) { sense_ = bits & 7; }
    // Bits of an integrated-encoder register that read back inverted.
    void SetTvEncoderFault(uint8_t reg, uint8_t flipMask) { tvFaults_[reg] = flipMask; }
    // Register storage as the hardware holds it, past the side effects.
    void SetDac(uint8_t index, uint8_t value) { dac_[index] = value; }
    void SetCrtc(uint8_t index, uint8_t value) { crtc_[index] = value; }
    void SetCrtcExt(uint8_t index, uint8_t value) { crtcExt_[index] = value; }
    void SetSequencer(uint8_t index, uint8_t value) { sequencer_[index] = value; }
    void SetMiscOutput(uint8_t value) { miscOutput_ = value; }
    // A dword of the aperture's plain registers, without a write.
    void SetDword(uint32_t offset, uint32_t value);
    // Two general-purpose pins wired together: each reads low when either is low.
    void TiePins(uint8_t first, uint8_t second) { tiedPins_ = {first, second}; }

    // A model of the status dword's other bits: it gets each read's value (the stored dword
    // with the retrace bit) and gives what the read returns.
    void SetStatusModel(std::function<uint32_t(uint32_t status)> model) {
        statusModel_ = std::move(model);
    }

    // Hooks for the behaviour of later models: called after a write of that register
    // (aperture offset) or DAC index has been stored.
    void OnRegisterWrite(uint32_t offset, std::function<void(uint32_t value)> hook);
    void OnDacWrite(uint8_t index, std::function<void(uint8_t value)> hook);
    // A model's answer to a dword read of that register (aperture offset) or to a read of a
    // plain DAC index, given what the storage holds there.
    void OnRegisterRead(uint32_t offset, std::function<uint32_t(uint32_t stored)> hook);
    void OnDacRead(uint8_t index, std::function<uint8_t(uint8_t stored)> hook);
    // A model that answers frame-buffer accesses first (the owner keeps it alive); the first
    // attached answers first.
    void AttachFrameBufferModel(FrameBufferModel* model) { frameBufferModels_.push_back(model); }
    // Likewise for byte accesses of the register aperture; writes are logged either way.
    void AttachRegisterModel(RegisterModel* model) { registerModels_.push_back(model); }

    // ---- What the tests read
    uint8_t Dac(uint8_t index) const { return dac_[index]; }
    uint8_t Crtc(uint8_t index) const { return crtc_[index]; }
    uint8_t CrtcExt(uint8_t index) const { return crtcExt_[index]; }
    uint8_t Sequencer(uint8_t index) const { return sequencer_[index]; }
    uint8_t MiscOutput() const { return miscOutput_; }
    uint8_t PixelMask() const { return pixelMask_; }
    uint32_t Dword(uint32_t offset) const;
    // Palette entry: red, green, blue.
    std::array<uint8_t, 3> Palette(uint8_t entry) const;
    uint32_t PaletteWrites() const { return paletteWrites_; }
    uint8_t TvEncoder(uint8_t reg) const { return tvEncoder_[reg]; }
    std::array<uint8_t, 256>& TvEncoderRegisters() { return tvEncoder_; }

    // Every write but those to the DAC's index, data and palette ports, which DacWrites and
    // PaletteWrites record.
    const std::vector<RegisterWrite>& RegisterWrites() const { return writes_; }
    const std::vector<DacWrite>& DacWrites() const { return dacWrites_; }
    // The values written, in order, to one register offset or one indexed DAC register.
    std::vector<uint32_t> ValuesWrittenTo(uint32_t offset) const;
    std::vector<uint8_t> DacValuesWrittenTo(uint8_t index) const;
    uint64_t RegisterReads(uint32_t offset) const;
    uint64_t DacReads(uint8_t index) const { return dacReads_[index]; }
    uint64_t Faults() const { return faults_; }
    void ClearLogs();

    // ---- I2C: buses 0, 1 and 5 on the pins; port devices on bus 1 carry the others.
    I2cBus& PinBus(int bus);
    // A port device at the 8-bit (write form) address on bus 1, carrying a bus on two pins.
    PortDevice& AddPortDevice(uint8_t address8, uint8_t clockBit, uint8_t dataBit);
    Eeprom24C02& AddEeprom(I2cBus& bus, uint8_t address7 = 0x50);
    ExternalTvEncoder& AddExternalTvEncoder(uint8_t address8, uint8_t version);
    // Any other device on a bus, kept by the board.
    template <typename Device, typename... Args>
    Device& AddDevice(I2cBus& bus, Args&&... args) {
        auto device = std::make_unique<Device>(std::forward<Args>(args)...);
        Device& added = *device;
        bus.Attach(device.get());
        slaves_.push_back(std::move(device));
        return added;
    }

    // A device on a general-purpose pin (bit number) holds it low or lets it go. Pins are open
    // drain: one reads high unless the DAC drives it low or a device or bus pulls it.
    void SetPinPull(uint8_t pin, bool low);

private:
    struct Pll {
        uint32_t lockAfter = 0;
        uint64_t readsSinceProgram = 0;
    };
    struct PinPair {
        uint8_t clockBit;
        uint8_t dataBit;
    };

    bool InAperture(uint32_t offset, uint32_t bytes, uint32_t size);
    uint8_t ReadByte(uint32_t offset);
    void WriteByte(uint32_t offset, uint8_t value);
    uint8_t DacRead(uint8_t index);
    void DacStore(uint8_t index, uint8_t value);
    void DrivePins();
    uint8_t PinLevels();
    uint32_t StatusRead();

    BoardIdentity identity_;
    MicrosecondClock clock_;
    std::vector<uint8_t> storage_;      // the aperture's plain registers
    std::vector<uint8_t> frameBuffer_;
    std::vector<uint64_t> reads_;       // per aperture offset

    std::array<uint8_t, 256> dac_{};
    std::array<uint64_t, 256> dacReads_{};
    uint8_t dacIndex_ = 0;
    uint8_t paletteIndex_ = 0;
    uint8_t paletteComponent_ = 0;
    std::array<std::array<uint8_t, 3>, 256> palette_{};
    uint32_t paletteWrites_ = 0;
    uint8_t pixelMask_ = 0xFF;
    Pll systemPll_;
    Pll pixelPll_;
    uint8_t sense_ = 0;
    uint8_t pulledPins_ = 0;
    std::vector<uint8_t> tiedPins_;
    std::array<uint8_t, 256> tvEncoder_{};
    std::array<uint8_t, 256> tvFaults_{};

    uint8_t miscOutput_ = 0;
    uint8_t sequencerIndex_ = 0;
    std::array<uint8_t, 256> sequencer_{};
    uint8_t crtcIndex_ = 0;
    std::array<uint8_t, 256> crtc_{};
    uint8_t crtcExtIndex_ = 0;
    std::array<uint8_t, 256> crtcExt_{};
    uint8_t graphicsIndex_ = 0;
    std::array<uint8_t, 256> graphics_{};
    bool attributeIndexNext_ = true;
    uint8_t attributeIndex_ = 0;
    std::array<uint8_t, 32> attribute_{};

    uint32_t retracePeriod_ = 0;
    uint32_t retraceActive_ = 0;
    uint64_t statusReads_ = 0;

    std::function<uint32_t(uint32_t)> statusModel_;
    std::map<uint32_t, std::function<void(uint32_t)>> registerHooks_;
    std::array<std::function<void(uint8_t)>, 256> dacHooks_{};
    std::map<uint32_t, std::function<uint32_t(uint32_t)>> registerReadHooks_;
    std::array<std::function<uint8_t(uint8_t)>, 256> dacReadHooks_{};

    std::vector<FrameBufferModel*> frameBufferModels_;
    std::vector<RegisterModel*> registerModels_;
    std::vector<RegisterWrite> writes_;
    std::vector<DacWrite> dacWrites_;
    uint64_t faults_ = 0;

    std::unique_ptr<I2cBus> pinBuses_[3];  // 0, 1, 5
    std::vector<std::unique_ptr<I2cSlave>> slaves_;
};

}  // namespace standin::boards
