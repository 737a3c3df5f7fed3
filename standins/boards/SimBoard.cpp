/*
 * Simulates a graphics board in memory, answering register and frame-buffer accesses by offset. A
 * byte access to the registers is checked against the aperture, counted or logged, offered to the
 * attached models in order, and then decoded by ReadByte or WriteByte. Those two keep the index
 * latches, so an index write decides what the next data access reaches, and DAC data goes on to
 * DacRead and DacStore. Dword accesses skip the models and that decoding and work on plain byte
 * storage and hooks. DAC writes also move the I2C pins and restart the PLL lock counts.
 */
#include "standins/boards/SimBoard.h"

namespace standin::boards {
namespace {

// The aperture as the board decodes it.
constexpr uint32_t kStatus = 0x1E14;
constexpr uint32_t kStatusRetrace = 1u << 3;
constexpr uint32_t kAttributeWrite = 0x1FC0;
constexpr uint32_t kAttributeRead = 0x1FC1;
constexpr uint32_t kMiscWrite = 0x1FC2;
constexpr uint32_t kSequencerIndex = 0x1FC4;
constexpr uint32_t kSequencerData = 0x1FC5;
constexpr uint32_t kMiscRead = 0x1FCC;
constexpr uint32_t kGraphicsIndex = 0x1FCE;
constexpr uint32_t kGraphicsData = 0x1FCF;
constexpr uint32_t kCrtcIndex = 0x1FD4;
constexpr uint32_t kCrtcData = 0x1FD5;
constexpr uint32_t kInputStatus1 = 0x1FDA;
constexpr uint32_t kCrtcExtIndex = 0x1FDE;
constexpr uint32_t kCrtcExtData = 0x1FDF;
constexpr uint32_t kDacIndex = 0x3C00;
constexpr uint32_t kPaletteData = 0x3C01;
constexpr uint32_t kPixelMask = 0x3C02;
constexpr uint32_t kDacData = 0x3C0A;

// CRTC write protection.
constexpr uint8_t kCrtcLastProtected = 0x07;
constexpr uint8_t kCrtcOverflow = 0x07;
constexpr uint8_t kCrtcVRetraceEnd = 0x11;
constexpr uint8_t kCrtcProtect = 0x80;

// DAC indices with side effects.
constexpr uint8_t kPinDirection = 0x2A;
constexpr uint8_t kPinData = 0x2B;
constexpr uint8_t kSystemPllFirst = 0x2C;
constexpr uint8_t kSystemPllLast = 0x2E;
constexpr uint8_t kSystemPllStatus = 0x2F;
constexpr uint8_t kSense = 0x3A;
constexpr uint8_t kPixelPllFirst = 0x4C;
constexpr uint8_t kPixelPllLast = 0x4E;
constexpr uint8_t kPixelPllStatus = 0x4F;
constexpr uint8_t kTvIndex = 0x87;
constexpr uint8_t kTvData = 0x88;
// Both PLL status registers carry their lock flag in this same bit.
constexpr uint8_t kPllLocked = 1u << 6;

// Pins of buses 0, 1 and 5.
struct PinPairs {
    // The bus number callers pass to PinBus, not a position in pinBuses_.
    int bus;
    uint8_t clockBit;
    uint8_t dataBit;
};
// The order must match pinBuses_, since DrivePins and PinLevels use one index for both: entry 2 is
// bus 5, with its clock on bit 2 and its data on bit 0.
constexpr PinPairs kPinPairs[3] = {{0, 3, 1}, {1, 5, 4}, {5, 2, 0}};

}  // namespace

SimBoard::SimBoard(const BoardIdentity& identity, MicrosecondClock clock)
    : identity_(identity),
      clock_(std::move(clock)),
      storage_(kRegisterApertureSize, 0),
      frameBuffer_(identity.frameBufferSize, 0),
      reads_(kRegisterApertureSize, 0) {
    // This uses the member clock_, because the parameter has already been moved from. The buses
    // must all exist before the first DAC pin write, as DrivePins dereferences them without a
    // test.
    for (auto& bus : pinBuses_) {
        bus = std::make_unique<I2cBus>(clock_);
    }
}

pci::DeviceFacts SimBoard::PciFacts() const {
    pci::DeviceFacts facts{};
    facts.vendor = identity_.vendor;
    facts.device = identity_.device;
    facts.revision = identity_.revision;
    facts.classCode = identity_.classCode;
    facts.subsystemVendor = identity_.subsystemVendor;
    facts.subsystemDevice = identity_.subsystemDevice;
    facts.command = 0x0007;
    const int registers = identity_.registerBar;
    // The frame buffer gets BAR 1 when the registers sit in BAR 0, and BAR 0 otherwise.
    const int frameBuffer = registers == 0 ? 1 : 0;
    facts.bars[registers] = {identity_.registerPhysical, kRegisterApertureSize, 0};
    facts.bars[frameBuffer] = {identity_.frameBufferPhysical, identity_.frameBufferSize,
                               pci::kBarPrefetchable};
    facts.romAddress = 0;
    facts.romSize = identity_.romSize;
    return facts;
}

// Testing the offset first keeps size - offset from wrapping, and no sum is formed that could
// overflow. In the 0x4000 aperture, 4 bytes at 0x3FFC pass, while 4 bytes at 0x3FFE fail because
// just 2 remain. A refusal adds one to the fault count.
bool SimBoard::InAperture(uint32_t offset, uint32_t bytes, uint32_t size) {
    if (offset < size && bytes <= size - offset) {
        return true;
    }
    ++faults_;
    return false;
}

// ---- Register aperture

uint8_t SimBoard::RegRead8(uint32_t offset) {
    if (!InAperture(offset, 1, kRegisterApertureSize)) {
        return 0;
    }
    // Counting comes before the models, so a read that a model answers is counted too.
    ++reads_[offset];
    for (RegisterModel* model : registerModels_) {
        uint8_t value = 0;
        if (model->Read(offset, &value)) {
            return value;
        }
    }
    return ReadByte(offset);
}

uint32_t SimBoard::RegRead32(uint32_t offset) {
    if (!InAperture(offset, 4, kRegisterApertureSize)) {
        return 0;
    }
    ++reads_[offset];
    const uint32_t value = offset == kStatus ? StatusRead() : Dword(offset);
    // Hooks match the exact starting offset. At the status offset the hook receives the value
    // after the retrace bit and the status model have been applied.
    auto hook = registerReadHooks_.find(offset);
    return hook != registerReadHooks_.end() ? hook->second(value) : value;
}

void SimBoard::RegWrite8(uint32_t offset, uint8_t value) {
    if (!InAperture(offset, 1, kRegisterApertureSize)) {
        return;
    }
    // The DAC's ports are logged by what they reach (DacWrites, PaletteWrites), so that a
    // poll of millions of indexed reads does not fill the log with its index writes.
    if (offset != kDacIndex && offset != kDacData && offset != kPaletteData) {
        writes_.push_back({offset, value, 1, clock_()});
    }
    for (RegisterModel* model : registerModels_) {
        // A model that takes the write ends it here: the board's registers stay as they were and
        // the hook for this offset is not called.
        if (model->Write(offset, value)) {
            return;
        }
    }
    WriteByte(offset, value);
    auto hook = registerHooks_.find(offset);
    if (hook != registerHooks_.end()) {
        hook->second(value);
    }
}

void SimBoard::RegWrite32(uint32_t offset, uint32_t value) {
    if (!InAperture(offset, 4, kRegisterApertureSize)) {
        return;
    }
    writes_.push_back({offset, value, 4, clock_()});
    for (uint32_t i = 0; i < 4; ++i) {
        // The low byte goes to the lowest offset: 0x11223344 leaves 0x44 at offset and 0x11 at
        // offset + 3. Dword puts them together in the same order.
        storage_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    auto hook = registerHooks_.find(offset);
    if (hook != registerHooks_.end()) {
        hook->second(value);
    }
}

uint32_t SimBoard::Dword(uint32_t offset) const {
    // An offset past 0x3FFC yields 0 without counting a fault, unlike a driver access through
    // RegRead32.
    if (offset > kRegisterApertureSize - 4) {
        return 0;
    }
    return uint32_t{storage_[offset]} | uint32_t{storage_[offset + 1]} << 8 |
           uint32_t{storage_[offset + 2]} << 16 | uint32_t{storage_[offset + 3]} << 24;
}

uint64_t SimBoard::RegisterReads(uint32_t offset) const {
    return offset < kRegisterApertureSize ? reads_[offset] : 0;
}

void SimBoard::SetRetrace(uint32_t period, uint32_t active) {
    retracePeriod_ = period;
    // Capping active at period keeps the subtraction in StatusRead from going below zero.
    retraceActive_ = active > period ? period : active;
    statusReads_ = 0;
}

uint32_t SimBoard::StatusRead() {
    // The stored copy of the retrace bit is dropped, so before any status model runs the bit
    // depends on the read count alone.
    uint32_t status = Dword(kStatus) & ~kStatusRetrace;
    if (retracePeriod_ != 0) {
        // With a period of 10 and 3 active reads, phases 0 to 6 leave the bit clear and 7 to 9 set
        // it. The period is tested first because a modulo by 0 is undefined.
        const uint64_t phase = statusReads_++ % retracePeriod_;
        if (phase >= retracePeriod_ - retraceActive_) {
            status |= kStatusRetrace;
        }
    }
    return statusModel_ ? statusModel_(status) : status;
}

uint8_t SimBoard::ReadByte(uint32_t offset) {
    switch (offset) {
    case kMiscRead: return miscOutput_;
    case kSequencerIndex: return sequencerIndex_;
    // An 8-bit index cannot leave a 256-entry array, so these cases need no range check. The
    // attribute array has 32 entries, hence its mask.
    case kSequencerData: return sequencer_[sequencerIndex_];
    case kGraphicsIndex: return graphicsIndex_;
    case kGraphicsData: return graphics_[graphicsIndex_];
    case kCrtcIndex: return crtcIndex_;
    case kCrtcData: return crtc_[crtcIndex_];
    case kCrtcExtIndex: return crtcExtIndex_;
    case kCrtcExtData: return crtcExt_[crtcExtIndex_];
    case kAttributeRead: return attribute_[attributeIndex_ & 0x1F];
    case kInputStatus1:
        attributeIndexNext_ = true;  // reading it resets the attribute flip-flop
        return storage_[offset];
    case kDacIndex: return dacIndex_;
    case kPixelMask: return pixelMask_;
    case kPaletteData: {
        // Reads and writes of the palette share one position. Each access moves to the next
        // component, the third moves to the next entry, and entry 255 wraps to 0.
        const uint8_t value = palette_[paletteIndex_][paletteComponent_];
        if (++paletteComponent_ == 3) {
            paletteComponent_ = 0;
            ++paletteIndex_;
        }
        return value;
    }
    case kDacData: return DacRead(dacIndex_);
    default: return storage_[offset];
    }
}

void SimBoard::WriteByte(uint32_t offset, uint8_t value) {
    switch (offset) {
    case kMiscWrite: miscOutput_ = value; break;
    case kSequencerIndex: sequencerIndex_ = value; break;
    case kSequencerData: sequencer_[sequencerIndex_] = value; break;
    case kGraphicsIndex: graphicsIndex_ = value; break;
    case kGraphicsData: graphics_[graphicsIndex_] = value; break;
    case kCrtcIndex: crtcIndex_ = value; break;
    case kCrtcData:
        // Bit 7 of register 0x11 protects registers 0-7, all but the line compare's bit 8.
        if (crtcIndex_ <= kCrtcLastProtected && (crtc_[kCrtcVRetraceEnd] & kCrtcProtect) != 0) {
            if (crtcIndex_ == kCrtcOverflow) {
                crtc_[kCrtcOverflow] = static_cast<uint8_t>((crtc_[kCrtcOverflow] & ~0x10) |
                                                            (value & 0x10));
            }
            break;
        }
        crtc_[crtcIndex_] = value;
        break;
    case kCrtcExtIndex: crtcExtIndex_ = value; break;
    case kCrtcExtData: crtcExt_[crtcExtIndex_] = value; break;
    case kAttributeWrite:
        // One port takes index and data in turn: 0x05 followed by 0x3F stores 0x3F in attribute
        // register 5. A driver that has lost its place reads input status 1 first, which makes the
        // next write an index.
        if (attributeIndexNext_) {
            attributeIndex_ = value;
        } else {
            attribute_[attributeIndex_ & 0x1F] = value;
        }
        attributeIndexNext_ = !attributeIndexNext_;
        break;
    case kDacIndex:
        dacIndex_ = value;
        // The DAC index doubles as the palette address. Writing 5 and then three palette bytes
        // fills entry 5 and leaves the position at entry 6; a new index write abandons a
        // half-written entry.
        paletteIndex_ = value;
        paletteComponent_ = 0;
        break;
    case kPixelMask: pixelMask_ = value; break;
    case kPaletteData:
        palette_[paletteIndex_][paletteComponent_] = value;
        ++paletteWrites_;
        if (++paletteComponent_ == 3) {
            paletteComponent_ = 0;
            ++paletteIndex_;
        }
        break;
    case kDacData: DacStore(dacIndex_, value); break;
    default: storage_[offset] = value; break;
    }
}

std::array<uint8_t, 3> SimBoard::Palette(uint8_t entry) const { return palette_[entry]; }

// ---- The DAC's indexed registers

uint8_t SimBoard::DacRead(uint8_t index) {
    // Counts reads made through the data port; the Dac accessor leaves this count alone.
    ++dacReads_[index];
    switch (index) {
    case kPinData: return PinLevels();
    case kSystemPllStatus:
    case kPixelPllStatus: {
        Pll& pll = index == kSystemPllStatus ? systemPll_ : pixelPll_;
        ++pll.readsSinceProgram;
        // A lockAfter of 2 gives two unlocked reads and a locked third; 0 locks on the first. The
        // counter is 64 bits wide and could pass kNever, so that value is tested separately.
        const bool locked = pll.lockAfter != kNever && pll.readsSinceProgram > pll.lockAfter;
        return static_cast<uint8_t>((dac_[index] & ~kPllLocked) | (locked ? kPllLocked : 0));
    }
    case kSense: return static_cast<uint8_t>((dac_[index] & ~7u) | sense_);
    // The register is chosen by what DAC index 0x87 holds. The fault mask alters the answer and
    // not the stored value: 0x5A with mask 0x0F reads as 0x55.
    case kTvData: return tvEncoder_[dac_[kTvIndex]] ^ tvFaults_[dac_[kTvIndex]];
    default: return dacReadHooks_[index] ? dacReadHooks_[index](dac_[index]) : dac_[index];
    }
}

void SimBoard::DacStore(uint8_t index, uint8_t value) {
    dacWrites_.push_back({index, value});
    // The value has to be stored before the branches below, because DrivePins works from the
    // stored direction and data registers.
    dac_[index] = value;
    if (index == kPinDirection || index == kPinData) {
        DrivePins();
    } else if (index >= kSystemPllFirst && index <= kSystemPllLast) {
        // Restarts the count but keeps lockAfter, so the PLL needs the same number of status reads
        // again after each divider write.
        systemPll_.readsSinceProgram = 0;
    } else if (index >= kPixelPllFirst && index <= kPixelPllLast) {
        pixelPll_.readsSinceProgram = 0;
    } else if (index == kTvData) {
        tvEncoder_[dac_[kTvIndex]] = value;
    }
    if (dacHooks_[index]) {
        dacHooks_[index](value);
    }
}

// A pin pulls its line low while it is driven with a 0.
void SimBoard::DrivePins() {
    // Direction 0x0A with data 0x08 gives 0x02: bus 0 has its data line on bit 1 pulled low and
    // its clock on bit 3 released.
    const uint8_t pulled = static_cast<uint8_t>(dac_[kPinDirection] & ~dac_[kPinData]);
    for (int i = 0; i < 3; ++i) {
        pinBuses_[i]->Drive(((pulled >> kPinPairs[i].clockBit) & 1) != 0,
                            ((pulled >> kPinPairs[i].dataBit) & 1) != 0);
    }
}

// Open drain: a pin reads high unless the DAC drives it low or something on it pulls it.
uint8_t SimBoard::PinLevels() {
    const uint8_t driven = static_cast<uint8_t>(dac_[kPinDirection] & ~dac_[kPinData]);
    uint8_t levels = static_cast<uint8_t>(~(driven | pulledPins_));
    for (int i = 0; i < 3; ++i) {
        const PinPairs& pins = kPinPairs[i];
        const uint8_t clock = static_cast<uint8_t>(1u << pins.clockBit);
        const uint8_t data = static_cast<uint8_t>(1u << pins.dataBit);
        // The bus's own level replaces the pin's bit, so a line that another device on the bus
        // holds low reads low even when the DAC has released it.
        levels = static_cast<uint8_t>(pinBuses_[i]->Clock() ? levels | clock : levels & ~clock);
        levels = static_cast<uint8_t>(pinBuses_[i]->Data() ? levels | data : levels & ~data);
    }
    // This comes last so that it sees the final levels, including those from the buses. The list
    // is empty until TiePins is called.
    if (tiedPins_.size() == 2) {
        const uint8_t tied = static_cast<uint8_t>(1u << tiedPins_[0] | 1u << tiedPins_[1]);
        if ((levels & tied) != tied) {
            levels = static_cast<uint8_t>(levels & ~tied);
        }
    }
    return levels;
}

void SimBoard::SetDword(uint32_t offset, uint32_t value) {
    if (offset > kRegisterApertureSize - 4) {
        return;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        storage_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void SimBoard::SetPinPull(uint8_t pin, bool low) {
    // The mask keeps the shift within the byte, so pin 9 means pin 1.
    const uint8_t bit = static_cast<uint8_t>(1u << (pin & 7));
    pulledPins_ = static_cast<uint8_t>(low ? pulledPins_ | bit : pulledPins_ & ~bit);
}

void SimBoard::OnRegisterWrite(uint32_t offset, std::function<void(uint32_t)> hook) {
    // Each offset has one hook, shared by byte and dword writes, and a later call replaces the
    // earlier one. The hook must be callable, since the write paths look for the entry and do not
    // test the function.
    registerHooks_[offset] = std::move(hook);
}

void SimBoard::OnDacWrite(uint8_t index, std::function<void(uint8_t)> hook) {
    // DacStore tests the function before calling it, so passing an empty one removes the hook.
    dacHooks_[index] = std::move(hook);
}

void SimBoard::OnRegisterRead(uint32_t offset, std::function<uint32_t(uint32_t)> hook) {
    registerReadHooks_[offset] = std::move(hook);
}

void SimBoard::OnDacRead(uint8_t index, std::function<uint8_t(uint8_t)> hook) {
    dacReadHooks_[index] = std::move(hook);
}

// Clears the records but not the behaviour: register contents, the fault count, the retrace phase
// and the PLL lock counts carry on.
void SimBoard::ClearLogs() {
    writes_.clear();
    dacWrites_.clear();
    std::fill(reads_.begin(), reads_.end(), 0);
    dacReads_.fill(0);
    paletteWrites_ = 0;
    for (auto& bus : pinBuses_) {
        bus->ClearLog();
    }
}

// ---- Frame buffer

uint8_t SimBoard::FbRead8(uint32_t offset) {
    if (!InAperture(offset, 1, identity_.frameBufferSize)) {
        return 0;
    }
    uint32_t value = 0;
    for (FrameBufferModel* model : frameBufferModels_) {
        // The first model to return true decides the value, and the board's own memory is then not
        // consulted.
        if (model->Read(offset, 1, &value)) {
            return static_cast<uint8_t>(value);
        }
    }
    return frameBuffer_[offset];
}

uint32_t SimBoard::FbRead32(uint32_t offset) {
    if (!InAperture(offset, 4, identity_.frameBufferSize)) {
        return 0;
    }
    uint32_t value = 0;
    for (FrameBufferModel* model : frameBufferModels_) {
        // A model sees one 4-byte access at the starting offset, not four single bytes.
        if (model->Read(offset, 4, &value)) {
            return value;
        }
    }
    return uint32_t{frameBuffer_[offset]} | uint32_t{frameBuffer_[offset + 1]} << 8 |
           uint32_t{frameBuffer_[offset + 2]} << 16 | uint32_t{frameBuffer_[offset + 3]} << 24;
}

void SimBoard::FbWrite8(uint32_t offset, uint8_t value) {
    if (!InAperture(offset, 1, identity_.frameBufferSize)) {
        return;
    }
    for (FrameBufferModel* model : frameBufferModels_) {
        // When a model takes the write, frameBuffer_ keeps its old contents at this offset.
        if (model->Write(offset, 1, value)) {
            return;
        }
    }
    frameBuffer_[offset] = value;
}

void SimBoard::FbWrite32(uint32_t offset, uint32_t value) {
    if (!InAperture(offset, 4, identity_.frameBufferSize)) {
        return;
    }
    for (FrameBufferModel* model : frameBufferModels_) {
        if (model->Write(offset, 4, value)) {
            return;
        }
    }
    for (uint32_t i = 0; i < 4; ++i) {
        frameBuffer_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// ---- I2C

I2cBus& SimBoard::PinBus(int bus) {
    for (int i = 0; i < 3; ++i) {
        if (kPinPairs[i].bus == bus) {
            return *pinBuses_[i];
        }
    }
    // A number other than 0, 1 or 5 ends up on bus 0.
    return *pinBuses_[0];
}

PortDevice& SimBoard::AddPortDevice(uint8_t address8, uint8_t clockBit, uint8_t dataBit) {
    // The shift drops the read/write bit of the 8-bit form: 0x36 becomes the 7-bit address 0x1B.
    auto device = std::make_unique<PortDevice>(static_cast<uint8_t>(address8 >> 1), clock_);
    device->CarryBus(clockBit, dataBit);
    // The reference is taken before the pointer moves into slaves_. It stays valid as that vector
    // grows, because the device itself does not move.
    PortDevice& added = *device;
    PinBus(1).Attach(device.get());
    slaves_.push_back(std::move(device));
    return added;
}

Eeprom24C02& SimBoard::AddEeprom(I2cBus& bus, uint8_t address7) {
    // The address is already in 7-bit form here, so it is not shifted as in AddPortDevice.
    auto device = std::make_unique<Eeprom24C02>(address7);
    Eeprom24C02& added = *device;
    bus.Attach(device.get());
    slaves_.push_back(std::move(device));
    return added;
}

ExternalTvEncoder& SimBoard::AddExternalTvEncoder(uint8_t address8, uint8_t version) {
    auto device = std::make_unique<ExternalTvEncoder>(static_cast<uint8_t>(address8 >> 1),
                                                      version);
    ExternalTvEncoder& added = *device;
    PinBus(1).Attach(device.get());
    slaves_.push_back(std::move(device));
    return added;
}

std::vector<uint32_t> SimBoard::ValuesWrittenTo(uint32_t offset) const {
    std::vector<uint32_t> values;
    for (const RegisterWrite& write : writes_) {
        // Matches the starting offset of a write: a dword written at 0x1000 is not found under
        // 0x1001. Byte values come back widened to 32 bits.
        if (write.offset == offset) {
            values.push_back(write.value);
        }
    }
    return values;
}

std::vector<uint8_t> SimBoard::DacValuesWrittenTo(uint8_t index) const {
    std::vector<uint8_t> values;
    // The log is filled by DacStore, so values placed with SetDac do not appear.
    for (const DacWrite& write : dacWrites_) {
        if (write.index == index) {
            values.push_back(write.value);
        }
    }
    return values;
}

}  // namespace standin::boards
