// Peripheral detection on bus 1 against the board model's devices: an empty bus, the encoder
// found at its second address after the pause, the D8 and C0 groups with their option bits,
// the second output device as a port or a register chip, the 16-bit-register device and its
// initial registers, the device on pin 6.

#include <string>
#include <vector>

#include "ChipTestBoard.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "standins/boards/Peripherals.h"

namespace chiptest {
namespace {

using standin::boards::CommandRegisterDevice;
using standin::boards::ExternalTvEncoder;
using standin::boards::I2cBus;
using standin::boards::I2cSlave;
using standin::boards::PinSixDevice;
using standin::boards::PortDevice;
using standin::boards::RegisterDevice8;
using standin::boards::SecondOutputChip;

// Device ids for Identity(). Detection records the register chip with id 0x60001 under kPvkD, but
// under kPvkA, which has no second-output table, the same chip leaves no trace.
constexpr uint32_t kPvkA = 0x0510;
constexpr uint32_t kPvkD = 0x0530;

// Notes when its address is taken and refuses it, as an absent device would.
class AddressWitness : public I2cSlave {
public:
    // Takes the 8-bit form of the address, with the read/write bit lowest, and keeps the 7-bit
    // one: 0x36 becomes 0x1B, which a read puts on the bus as 0x37.
    explicit AddressWitness(uint8_t address8) : address_(static_cast<uint8_t>(address8 >> 1)) {}
    uint64_t seenAt = 0;
    uint8_t Address() const override { return address_; }
    bool Begin(bool) override {
        seenAt = VirtualNow();
        // Refusing here is what shows as the "-" after the address in the transcript, as in "S
        // 37-".
        return false;
    }
    bool SendsNext() const override { return false; }
    bool Receive(uint8_t) override { return false; }
    // 0xFF is what a master reads from an I2C bus that nobody pulls low.
    uint8_t Send() override { return 0xFF; }
    void Acknowledged(bool) override {}
    void End() override {}

private:
    uint8_t address_;
};

// A device that notes when a transaction to it begins.
class Timed : public I2cSlave {
public:
    // Keeps only a reference, so the inner device must outlive the wrapper. The wrapper answers at
    // the inner address, so it is attached in place of the inner device, not beside it.
    explicit Timed(I2cSlave& inner) : inner_(inner) {}
    uint64_t seenAt = 0;
    uint8_t Address() const override { return inner_.Address(); }
    bool Begin(bool read) override {
        // Zero means not seen yet. Only the first transaction is kept, so later ones to the same
        // device, such as further register reads, do not move the time.
        if (seenAt == 0) {
            seenAt = VirtualNow();
        }
        return inner_.Begin(read);
    }
    bool SendsNext() const override { return inner_.SendsNext(); }
    bool Receive(uint8_t byte) override { return inner_.Receive(byte); }
    uint8_t Send() override { return inner_.Send(); }
    void Acknowledged(bool more) override { inner_.Acknowledged(more); }
    void End() override { inner_.End(); }

private:
    I2cSlave& inner_;
};

// The address byte of every transaction, in order.
std::vector<std::string> Addresses(const std::string& transcript) {
    // Splits the transcript at its spaces and takes the two hex digits that follow each start "S"
    // or repeated start "Sr", leaving out the acknowledge mark: "S 37- P S 35+ " gives "37" and
    // "35". An empty transcript gives an empty list.
    std::vector<std::string> addresses;
    for (size_t at = 0; at < transcript.size();) {
        const size_t next = transcript.find(' ', at);
        const std::string word = transcript.substr(at, next - at);
        // A start that is the last word has no address behind it. Without the npos test, next + 1
        // would wrap to 0 and the first two characters would be taken as an address.
        if ((word == "S" || word == "Sr") && next != std::string::npos) {
            addresses.push_back(transcript.substr(next + 1, 2));
        }
        // Moves on by one word only. The address word is looked at next and passed over, as it is
        // neither "S" nor "Sr".
        at = next == std::string::npos ? transcript.size() : next + 1;
    }
    return addresses;
}

class PeripheralDetect : public ChipBoardTest {
protected:
    // Loops call this once per case and count on a bus without the previous case's devices: the D8
    // group is probed upwards from D8, so a device left at 0xDA would hide the one at 0xDC.
    ChipContext& Chip(uint32_t device = kPvkD, uint8_t options = 0) {
        ChipContext& chip = Bind(Identity(device));
        chip.BoardOptions = options;
        return chip;
    }
    I2cBus& Bus1() { return board().PinBus(1); }
};

TEST_F(PeripheralDetect, AnEmptyBusLeavesEverythingClear) {
    // 0x57 has bit 0 set, the option that moves the encoder to its other found bit. Options choose
    // which bit a found device gets, so on an empty bus they must set nothing.
    ChipContext& chip = Chip(kPvkD, 0x57);
    EXPECT_EQ(DetectPeripherals(&chip), kChipOk);
    EXPECT_EQ(chip.FoundDevices, 0u);
    const uint8_t addresses[] = {chip.EncoderAddress,      chip.EncoderVersion,
                                 chip.D8DeviceAddress,     chip.D8DeviceFlag,
                                 chip.SecondDeviceAddress, chip.IdDeviceAddress,
                                 chip.C0DeviceAddress,     chip.PortDeviceAddress};
    for (uint8_t address : addresses) {
        EXPECT_EQ(address, 0);
    }
    EXPECT_EQ(chip.IdDeviceId, 0u);
    EXPECT_EQ(chip.SecondDeviceId, 0u);
    // Every address of every probe, in the boards' order; the id device twice per address.
    const std::vector<std::string> expected = {"37", "35", "D8", "DA", "DC", "DE", "45",
                                               "75", "4D", "4F", "70", "80", "80", "84",
                                               "84", "88", "88", "C0", "C2", "C4", "C6"};
    // Comparing the whole list also catches an extra or reordered probe. The lowest bit is the
    // direction: the encoder (37, 35) and the ports (45 to 4F) are read at once, while the other
    // devices are first addressed for writing. No 41 appears, so the port at 0x40 is left to
    // Detect40Device.
    EXPECT_EQ(Addresses(Bus1().Transcript()), expected) << Bus1().Transcript();
}

TEST_F(PeripheralDetect, TheEncoderIsFoundAtItsSecondAddressAfterThePause) {
    const struct {
        uint8_t options;
        uint32_t bit;
    } cases[] = {{.options = 0, .bit = kFoundEncoder}, {.options = 1, .bit = kFoundEncoderOption}};
    // Bit 0 of the options only changes the found bit. The address, version and pause are the same
    // in both cases.
    for (const auto& c : cases) {
        ChipContext& chip = Chip(kPvkD, c.options);
        auto& absent = board().AddDevice<AddressWitness>(Bus1(), uint8_t{0x36});
        // Given the 7-bit address 0x1A, while chip.EncoderAddress holds the 8-bit form 0x34.
        ExternalTvEncoder encoder(0x34 >> 1, 0x27);
        Timed timed(encoder);
        Bus1().Attach(&timed);
        EXPECT_EQ(DetectTvEncoder(&chip, &chip.TvState), kChipOk);
        EXPECT_EQ(chip.TvState, 1);
        EXPECT_EQ(chip.EncoderAddress, 0x34);
        EXPECT_EQ(chip.EncoderVersion, 0x27);
        EXPECT_EQ(chip.FoundDevices, c.bit);
        // Stops here if 0x36 was never tried, since the gap would then be measured from 0 and mean
        // nothing.
        ASSERT_NE(absent.seenAt, 0u);
        // Runs from the refused start at 0x36 to the first start at 0x34, so it holds the pause
        // and the bus time between the two. The upper bound leaves room for that time but not for
        // a second pause of 500.
        const uint64_t gap = timed.seenAt - absent.seenAt;
        EXPECT_GE(gap, 500u);
        EXPECT_LT(gap, 1000u);
        // The 14 characters cover the refused read at 0x36, its stop, and the accepted read at
        // 0x34.
        EXPECT_EQ(Bus1().Transcript().substr(0, 14), "S 37- P S 35+ ");
        // The bus was given the address of a local object, so it must let go of it before timed
        // and encoder are destroyed at the end of the pass.
        Bus1().Detach(&timed);
    }
}

TEST_F(PeripheralDetect, D8GroupDeviceSetsItsBits) {
    const struct {
        uint8_t address;
        uint8_t options;
        // 1 for the devices at 0xDA and 0xDC, 0 for those at 0xD8 and 0xDE. It decides between the
        // flagged and the plain pair of found bits.
        uint8_t flag;
        // kBoardOptionD8 takes the High bit away from a flagged device only: 0xDA has both bits
        // without the option and one with it, while 0xDE keeps both even with the option set.
        uint32_t bits;
    } cases[] = {
        {.address = 0xDA, .options = 0, .flag = 1, .bits = kFoundD8Flagged | kFoundD8FlaggedHigh},
        {.address = 0xDA, .options = kBoardOptionD8, .flag = 1, .bits = kFoundD8Flagged},
        {.address = 0xDC, .options = 0, .flag = 1, .bits = kFoundD8Flagged | kFoundD8FlaggedHigh},
        {.address = 0xD8, .options = 0, .flag = 0, .bits = kFoundD8Plain | kFoundD8PlainHigh},
        {.address = 0xDE, .options = kBoardOptionD8, .flag = 0,
         .bits = kFoundD8Plain | kFoundD8PlainHigh},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Chip(kPvkD, c.options);
        // RegisterDevice8 takes the 8-bit address as it is, unlike PortDevice and
        // ExternalTvEncoder, which are given the address shifted right by one.
        board().AddDevice<RegisterDevice8>(Bus1(), c.address);
        EXPECT_EQ(DetectPeripherals(&chip), kChipOk);
        EXPECT_EQ(chip.D8DeviceAddress, c.address);
        EXPECT_EQ(chip.D8DeviceFlag, c.flag);
        // Equality, not a mask test, so a bit set by one of the other probe groups fails the case
        // too.
        EXPECT_EQ(chip.FoundDevices, c.bits) << std::hex << int{c.address};
    }
}

TEST_F(PeripheralDetect, SecondOutputDeviceAsPortOrRegisterChip) {
    const struct {
        const char* name;
        // In 8-bit form, as detection records it. The device itself is created with the 7-bit
        // half, 0x3A for 0x74.
        uint8_t port;  // 0: none
        uint32_t chipId;  // 0: no chip
        uint32_t device;
        uint8_t options;
        uint8_t address;
        // A port has no id register to read, so finding one leaves 0 here, even with a register
        // chip on the same bus.
        uint32_t id;
        uint32_t bits;
    } cases[] = {
        {.name = "port wins", .port = 0x74, .chipId = 0x60001, .device = kPvkD, .options = 0,
         .address = 0x74, .id = 0, .bits = kFoundSecondDevice},
        {.name = "port, option", .port = 0x4E, .chipId = 0, .device = kPvkA,
         .options = kBoardOptionSecondDevice, .address = 0x4E, .id = 0,
         .bits = kFoundSecondDeviceOption},
        {.name = "chip", .port = 0, .chipId = 0x60001, .device = kPvkD, .options = 0,
         .address = 0x70, .id = 0x60001, .bits = kFoundSecondDevice},
        {.name = "chip, option", .port = 0, .chipId = 0x40001, .device = kPvkD,
         .options = kBoardOptionSecondDevice, .address = 0x70, .id = 0x40001,
         .bits = kFoundSecondDeviceOption},
        {.name = "unknown chip", .port = 0, .chipId = 0x50001, .device = kPvkD, .options = 0,
         .address = 0, .id = 0, .bits = 0},
        {.name = "no second-output table", .port = 0, .chipId = 0x60001, .device = kPvkA,
         .options = 0, .address = 0, .id = 0, .bits = 0},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Chip(c.device, c.options);
        if (c.port != 0) {
            board().AddDevice<PortDevice>(Bus1(), static_cast<uint8_t>(c.port >> 1), VirtualNow);
        }
        // In the first case both devices are present, which shows the order of preference: the
        // port is taken and the chip is not even addressed.
        if (c.chipId != 0) {
            board().AddDevice<SecondOutputChip>(Bus1(), c.chipId);
        }
        // A stale id from an earlier detection. It must be replaced in every case, by 0 where a
        // port or nothing is found.
        chip.SecondDeviceId = 0xDEAD;
        EXPECT_EQ(DetectPeripherals(&chip), kChipOk) << c.name;
        EXPECT_EQ(chip.SecondDeviceAddress, c.address) << c.name;
        EXPECT_EQ(chip.SecondDeviceId, c.id) << c.name;
        EXPECT_EQ(chip.FoundDevices, c.bits) << c.name;
        const std::string transcript = Bus1().Transcript();
        // "S 70" is the chip addressed for writing. A port at 0x74 is read as "S 75", so the two
        // cannot be confused.
        const bool chipProbed = transcript.find("S 70") != std::string::npos;
        // The chip is probed exactly when no port answered. That holds for kPvkA too: the bus is
        // tried there, but no address, id or found bit is recorded.
        EXPECT_EQ(chipProbed, c.port == 0) << c.name << ": " << transcript;
    }
}

TEST_F(PeripheralDetect, SixteenBitDeviceIsInitialisedByTheD8Device) {
    using Access = CommandRegisterDevice::Access;
    // The reset is a pair of control writes, 0x8000 and then 0, and it comes before the register
    // writes of both lists.
    const std::vector<Access> resetThen = {{.control = true, .reg = 0, .value = 0x8000},
                                           {.control = true, .reg = 0, .value = 0}};
    const struct {
        // Whether a device of the D8 group is present, which selects the register list. The lists
        // differ in length, values and order, and the order is checked as well.
        bool d8;
        std::vector<std::pair<uint16_t, uint16_t>> registers;
    } cases[] = {
        {.d8 = false, .registers = {{10, 0x0220}, {13, 0x1900}, {7, 0x7301}, {19, 0x0C00}}},
        {.d8 = true,
         .registers = {{7, 1}, {13, 0x1900}, {19, 0x0400}, {8, 0x0220}, {0, 0x7300}}},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Chip();
        // Placed at the second address of its group, so the scan has to get past a refused 0x80
        // first.
        auto& device = board().AddDevice<CommandRegisterDevice>(Bus1(), uint8_t{0x84}, 0x12345678u);
        if (c.d8) {
            // The D8 group is probed before the id device, so its result is already known when the
            // initial registers are chosen.
            board().AddDevice<RegisterDevice8>(Bus1(), uint8_t{0xDA});
        }
        EXPECT_EQ(DetectPeripherals(&chip), kChipOk);
        EXPECT_EQ(chip.IdDeviceAddress, 0x84);
        EXPECT_EQ(chip.IdDeviceId, 0x12345678u);
        const std::string transcript = Bus1().Transcript();
        // find returns npos, the largest size_t, for text that is not there, so this also fails if
        // 0x80 was never tried.
        EXPECT_LT(transcript.find("S 80-"), transcript.find("S 84+"));

        const std::vector<Access>& seen = device.Accesses();
        // Must stop the test on a mismatch, because the loops below index into seen. The expected
        // sizes are 2 + 4 = 6 and 2 + 5 = 7.
        ASSERT_EQ(seen.size(), resetThen.size() + c.registers.size()) << c.d8;
        for (size_t i = 0; i < resetThen.size(); ++i) {
            EXPECT_TRUE(seen[i].control);
            EXPECT_EQ(seen[i].value, resetThen[i].value);
        }
        for (size_t i = 0; i < c.registers.size(); ++i) {
            // The register writes follow the two reset accesses, hence the offset into the log.
            const Access& write = seen[resetThen.size() + i];
            EXPECT_FALSE(write.control);
            EXPECT_EQ(write.reg, c.registers[i].first) << i;
            EXPECT_EQ(write.value, c.registers[i].second) << i;
        }
    }
}

TEST_F(PeripheralDetect, PinSixDeviceAnswersOnlyWhenAsked) {
    const struct {
        bool present;
        uint8_t options;
        // Serves both as the expected result and as the expected number of answers. In the last
        // case the device is there but, without the option, is never asked.
        uint8_t found;
    } cases[] = {
        {.present = true, .options = kBoardOptionPinSix, .found = 1},
        {.present = false, .options = kBoardOptionPinSix, .found = 0},
        {.present = true, .options = 0, .found = 0},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Chip(kPvkD, c.options);
        // Held by pointer because one case has no device. It is destroyed at the end of the pass,
        // before the next Chip() call.
        std::unique_ptr<PinSixDevice> device;
        if (c.present) {
            device = std::make_unique<PinSixDevice>(board());
        }
        // Both bits start out set, as if left by an earlier detection, so a miss has to clear them
        // and not merely leave them unset.
        chip.FoundDevices = kFoundPinSixCleared | kFoundPinSix;
        // Neither 0 nor 1, so a result that was never written would show.
        uint8_t found = 9;
        EXPECT_EQ(Detect3E40Device(&chip, &found), kChipOk);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(chip.FoundDevices, c.found != 0 ? kFoundPinSixCleared | kFoundPinSix : 0u);
        if (device) {
            EXPECT_EQ(device->Answers(), c.found);
            EXPECT_FALSE(device->Answering());  // let go again
        }
    }
}

TEST_F(PeripheralDetect, C0GroupAndThePortAt40) {
    const struct {
        uint8_t c0;
        uint8_t options;
        // kBoardOptionC0 replaces kFoundC0 by kFoundC0Option; the two are not set together.
        uint32_t bits;
    } cases[] = {
        {.c0 = 0xC4, .options = 0, .bits = kFoundC0},
        {.c0 = 0xC6, .options = kBoardOptionC0, .bits = kFoundC0Option},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Chip(kPvkD, c.options);
        board().AddDevice<RegisterDevice8>(Bus1(), c.c0);
        EXPECT_EQ(DetectPeripherals(&chip), kChipOk);
        EXPECT_EQ(chip.C0DeviceAddress, c.c0);
        EXPECT_EQ(chip.FoundDevices, c.bits);
    }

    ChipContext& chip = Chip();
    uint8_t found = 9;
    // Again stale results from an earlier run: with nobody at 0x40, both the found bit and the
    // recorded address must be cleared.
    chip.FoundDevices = kFoundPort40;
    chip.PortDeviceAddress = 0x40;
    EXPECT_EQ(Detect40Device(&chip, &found), kChipOk);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(chip.FoundDevices, 0u);
    EXPECT_EQ(chip.PortDeviceAddress, 0);
    // 0x20 is the 7-bit form of 0x40. The chip is not bound again, so the second call has to turn
    // the cleared state back into a found one.
    board().AddDevice<PortDevice>(Bus1(), uint8_t{0x20}, VirtualNow);
    EXPECT_EQ(Detect40Device(&chip, &found), kChipOk);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(chip.FoundDevices, kFoundPort40);
    EXPECT_EQ(chip.PortDeviceAddress, 0x40);
}

}  // namespace
}  // namespace chiptest
