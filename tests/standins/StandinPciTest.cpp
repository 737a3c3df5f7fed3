// The stand-in core's simulated PCI bus, as the driver reaches it through CorePciAccess: an
// empty bus, the find by vendor, device and instance, configuration reads, and writes with
// the read-only and base-address rules that a size probe relies on.

#include <gtest/gtest.h>

#include <cstdint>

#include "command/CoreApi.h"
#include "standins/core/app/QorApp.h"

namespace {

// The arguments of CorePciAccess that the tests share: kFind and kConfig choose the operation,
// kRead and kWrite the direction of a configuration access.
constexpr long kHost = DEFAULT_HOST_SYSTEM_ID;
// Passed for the parameters that a find does not use. It is not accepted everywhere: as the dword
// count of a configuration read it is an argument error, as the table of bad accesses shows.
constexpr long kDefault = 0x10000000;
constexpr long kFind = 1;
constexpr long kConfig = 0;
constexpr long kRead = 1;
constexpr long kWrite = 2;
constexpr long kVendor = 0x1AB5;
constexpr long kDevice = 0x0525;

long PendingCode() { return CoreErrGetCode(13, 0); }
void ClearPending() { CoreErrReport(0, 0, nullptr, nullptr, 0, 0); }

// Asks whether the given instance is on the bus, 1 or 0. The answer comes back twice, as the
// result and through the pointer, and both must agree. Presence starts at -1, so a call that
// stores nothing cannot pass for either answer.
long Find(long vendor, long device, long instance) {
    long presence = -1;
    const long found = CorePciAccess(kHost, vendor, device, instance, kFind, kDefault, kDefault,
                                     kDefault, &presence);
    EXPECT_EQ(found, presence);
    return presence;
}

// Reads one dword; reg counts dwords, not bytes, so 4 is the first base address at byte 0x10. The
// preset pattern exposes a call that reports success without storing anything. EXPECT is used
// because gtest's ASSERT macros cannot return from a function with a result.
uint32_t Read(long reg, long instance = 0, long device = kDevice) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(CorePciAccess(kHost, kVendor, device, instance, kConfig, kRead, reg, 1, &value), 1)
        << reg;
    return value;
}

void Write(long reg, uint32_t value) {
    EXPECT_EQ(CorePciAccess(kHost, kVendor, kDevice, 0, kConfig, kWrite, reg, 1, &value), 1)
        << reg;
}

// A board of two memory apertures, an I/O range, a ROM and a subsystem.
QorTestPciDevice Board(long device = kDevice, long revision = 3) {
    // Value-initialised, so the base addresses not set below have size 0 and count as
    // unimplemented. The tests of register 7 rely on that.
    QorTestPciDevice board{};
    board.vendor = kVendor;
    board.device = device;
    board.revision = revision;
    // Shares dword 2 with the revision, which takes the low byte: 0x030000 << 8 | 3 reads back as
    // 0x03000003.
    board.classCode = 0x030000;
    board.subsystemVendor = 0x1AB5;
    board.subsystemDevice = 0x2A10;
    board.command = 0x0007;
    // Address, size and the low type bits, which a read returns merged: 0xE0000000 with 0x8 reads
    // as 0xE0000008, and 0xD000 with 1 as 0xD001.
    board.bars[0] = {0xE0000000u, 0x1000000, 0x8};  // 16 MB prefetchable frame buffer
    board.bars[1] = {0xEF000000u, 0x4000, 0};        // 16 KB registers
    board.bars[2] = {0xD000, 0x100, 1};               // I/O
    board.romAddress = 0xEE000000u;
    board.romSize = 0x10000;
    return board;
}

class Pci : public ::testing::Test {
protected:
    // The bus belongs to the core and outlives a fixture, so boards are cleared on both sides of a
    // test.
    void SetUp() override { qor::app::ResetCore(); }
    void TearDown() override { qor::app::ResetCore(); }
};

TEST_F(Pci, AnEmptyBusFindsNothingAndReadsFail) {
    EXPECT_EQ(Find(kVendor, kDevice, 0), 0);
    EXPECT_EQ(Find(0x1078, 1, 0), 0);
    uint32_t value = 7;
    EXPECT_EQ(CorePciAccess(kHost, kVendor, kDevice, 0, kConfig, kRead, 0, 1, &value), -1);
    // A failed read must leave the caller's buffer as it was.
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);

    // A reset takes every device off again.
    const QorTestPciDevice board = Board();
    ASSERT_EQ(QorTestPciAddDevice(&board), 0);
    EXPECT_EQ(Find(kVendor, kDevice, 0), 1);
    qor::app::ResetCore();
    EXPECT_EQ(Find(kVendor, kDevice, 0), 0);
}

TEST_F(Pci, DevicesAreFoundByVendorDeviceAndInstanceInTheOrderAdded) {
    const QorTestPciDevice first = Board(kDevice, 1);
    const QorTestPciDevice other = Board(0x0520, 2);
    const QorTestPciDevice second = Board(kDevice, 5);
    // The result is the instance number among boards of the same vendor and device, so the 0x0520
    // board between the two others starts again at 0.
    EXPECT_EQ(QorTestPciAddDevice(&first), 0);
    EXPECT_EQ(QorTestPciAddDevice(&other), 0);
    EXPECT_EQ(QorTestPciAddDevice(&second), 1);
    EXPECT_EQ(Find(kVendor, kDevice, 0), 1);
    EXPECT_EQ(Find(kVendor, kDevice, 1), 1);
    EXPECT_EQ(Find(kVendor, kDevice, 2), 0);
    EXPECT_EQ(Find(kVendor, 0x0520, 0), 1);
    EXPECT_EQ(Find(kVendor, 0x0520, 1), 0);
    EXPECT_EQ(Find(0x1078, kDevice, 0), 0);
    EXPECT_EQ(Find(kVendor, kDevice, -1), 0);
    // The revision in the low byte of dword 2 tells the boards apart: 1 and 5 for the two equal
    // ones, 2 for the other.
    EXPECT_EQ(Read(2, 0) & 0xFF, 1u);
    EXPECT_EQ(Read(2, 1) & 0xFF, 5u);
    EXPECT_EQ(Read(2, 0, 0x0520) & 0xFF, 2u);
    EXPECT_EQ(PendingCode(), 0);  // a search that finds nothing is no error
}

TEST_F(Pci, ConfigurationSpaceReadsAsTheHeaderHoldsIt) {
    const QorTestPciDevice board = Board();
    ASSERT_EQ(QorTestPciAddDevice(&board), 0);
    uint32_t header[16] = {};
    // One call fetches the 64 bytes of the standard header, which also covers reads of more than
    // one dword.
    ASSERT_EQ(CorePciAccess(kHost, kVendor, kDevice, 0, kConfig, kRead, 0, 16, header), 1);
    EXPECT_EQ(header[0], uint32_t(kDevice) << 16 | kVendor);
    EXPECT_EQ(header[1] & 0xFFFF, 0x0007u);
    EXPECT_EQ(header[2], 0x03000003u);
    EXPECT_EQ(header[4], 0xE0000008u);
    EXPECT_EQ(header[5], 0xEF000000u);
    EXPECT_EQ(header[6], 0xD001u);
    EXPECT_EQ(header[7], 0u);  // no register implemented there
    EXPECT_EQ(header[11], 0x2A101AB5u);
    EXPECT_EQ(header[12], 0xEE000000u);
    // A device-specific dword (the option word), as the hardware holds it.
    ASSERT_EQ(QorTestPciSetConfig(kVendor, kDevice, 0, 16, 0x100), 1);
    EXPECT_EQ(Read(16), 0x100u);
    unsigned long raw = 0;
    EXPECT_EQ(QorTestPciGetConfig(kVendor, kDevice, 0, 16, &raw), 1);
    EXPECT_EQ(raw, 0x100u);
    // The test accessors answer 0 for an instance that is not there and for dword 64, since the
    // space ends at dword 63.
    EXPECT_EQ(QorTestPciGetConfig(kVendor, kDevice, 1, 16, &raw), 0);
    EXPECT_EQ(QorTestPciSetConfig(kVendor, kDevice, 0, 64, 1), 0);
}

TEST_F(Pci, WritesKeepReadOnlyBitsAndBaseAddressesAnswerTheSizeProbe) {
    const QorTestPciDevice board = Board();
    ASSERT_EQ(QorTestPciAddDevice(&board), 0);
    struct Case {
        const char* name;
        long reg;
        uint32_t written;
        uint32_t readBack;
    };
    // The rows run in order on one board and their writes stay. A base address keeps the bits
    // above its size and its type bits: for 16 MB, 0xFFFFFFFF becomes 0xFF000000 | 8, and
    // 0xD1234567 becomes 0xD1000008. The I/O range of 0x100 bytes answers 0xFFFFFF00 | 1.
    const Case cases[] = {
        {"ids stay", 0, 0x12345678u, uint32_t(kDevice) << 16 | kVendor},
        {"command takes its half, status stays", 1, 0xFFFF0000u, 0x00000000u},
        {"class and revision stay", 2, 0, 0x03000003u},
        {"memory BAR size probe", 4, 0xFFFFFFFFu, 0xFF000008u},
        {"memory BAR moved", 4, 0xD1234567u, 0xD1000008u},
        {"register BAR size probe", 5, 0xFFFFFFFFu, 0xFFFFC000u},
        {"I/O BAR size probe", 6, 0xFFFFFFFFu, 0xFFFFFF01u},
        {"unimplemented BAR", 7, 0xFFFFFFFFu, 0},
        {"subsystem stays", 11, 0, 0x2A101AB5u},
        {"ROM size probe keeps its enable bit", 12, 0xFFFFFFFFu, 0xFFFF0001u},
        {"interrupt line only", 15, 0xFFFFFFFFu, 0x000000FFu},
        {"device dwords are plain", 16, 0x40000120u, 0x40000120u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.reg, c.written);
        EXPECT_EQ(Read(c.reg), c.readBack);
    }
    // Byte lanes through dwords, as the hardware layer writes option bytes.
    uint32_t option = Read(16);
    // Dword 16 still holds 0x40000120 from the last row. Clearing its second byte gives
    // 0x40000020, and 0x5A00 put there gives 0x40005A20.
    option = (option & ~0xFF00u) | 0x5A00u;
    Write(16, option);
    EXPECT_EQ(Read(16), 0x40005A20u);
    // The write to dword 0 changed no ids, so the board is still found under them.
    EXPECT_EQ(Find(kVendor, kDevice, 0), 1);
}

TEST_F(Pci, BadAccessesReportAndImpossibleDevicesAreRefused) {
    const QorTestPciDevice board = Board();
    ASSERT_EQ(QorTestPciAddDevice(&board), 0);
    uint32_t words[4] = {};
    struct Case {
        const char* name;
        long system, operation, access, reg, count;
        void* data;
        long code;
    };
    // Each row spoils one argument of an otherwise good access. The row at 62 starts inside the
    // space, but its 4 dwords would end at 66, past the 64 there are.
    const Case cases[] = {
        {"a VGA system", 0x1D010001, kConfig, kRead, 0, 1, words, QOR_STANDIN_ERROR_INVALID_ID},
        {"an unknown operation", kHost, 3, kRead, 0, 1, words, QOR_STANDIN_ERROR_NOT_SUPPORTED},
        {"an unknown access", kHost, kConfig, 3, 0, 1, words, QOR_STANDIN_ERROR_ARGUMENT},
        {"no data", kHost, kConfig, kRead, 0, 1, nullptr, QOR_STANDIN_ERROR_ARGUMENT},
        {"past the space", kHost, kConfig, kRead, 64, 1, words, QOR_STANDIN_ERROR_ARGUMENT},
        {"running past the space", kHost, kConfig, kWrite, 62, 4, words, QOR_STANDIN_ERROR_ARGUMENT},
        {"no dwords", kHost, kConfig, kRead, 0, 0, words, QOR_STANDIN_ERROR_ARGUMENT},
        {"a default count", kHost, kConfig, kRead, 0, kDefault, words, QOR_STANDIN_ERROR_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the code left by the row before could satisfy the check of this one.
        ClearPending();
        EXPECT_EQ(CorePciAccess(c.system, kVendor, kDevice, 0, c.operation, c.access, c.reg,
                                c.count, c.data),
                  -1);
        EXPECT_EQ(PendingCode(), c.code);
    }
    EXPECT_EQ(Read(63), 0u);  // the last dword is there

    struct Impossible {
        const char* name;
        void (*change)(QorTestPciDevice&);
    };
    // Each row alters a board that is otherwise accepted. 0xE0800000 is no multiple of 16 MB; the
    // 8-byte range is a power of two and aligned, so just its smallness is left to refuse it.
    const Impossible impossible[] = {
        {"vendor 0", [](QorTestPciDevice& d) { d.vendor = 0; }},
        {"vendor 0xFFFF", [](QorTestPciDevice& d) { d.vendor = 0xFFFF; }},
        {"a size not a power of two", [](QorTestPciDevice& d) { d.bars[1].size = 0x6000; }},
        {"an address off its size", [](QorTestPciDevice& d) { d.bars[0].address = 0xE0800000u; }},
        {"memory smaller than 16 bytes", [](QorTestPciDevice& d) { d.bars[1] = {0x1000, 8, 0}; }},
        {"a ROM below 2 KB", [](QorTestPciDevice& d) { d.romSize = 1024; }},
    };
    for (const Impossible& i : impossible) {
        QorTestPciDevice device = Board();
        i.change(device);
        EXPECT_EQ(QorTestPciAddDevice(&device), -1) << i.name;
    }
    EXPECT_EQ(QorTestPciAddDevice(nullptr), -1);
    // A refused board must not have joined the bus: those that kept their ids would show up as
    // instance 1.
    EXPECT_EQ(Find(kVendor, kDevice, 1), 0);
}

}  // namespace
