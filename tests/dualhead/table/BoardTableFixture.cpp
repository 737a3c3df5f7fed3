/*
 * Puts simulated boards on the core's PCI bus and builds the board table over them. A running
 * count gives each added board its own frame-buffer and register addresses, and the accessors
 * recompute those addresses from the same number. Boards must be added before MakeTable, which
 * builds the table from what is then on the bus. The buffer count taken in SetUp is the baseline
 * against which tests look for leaked mappings.
 */
#include "BoardTableFixture.h"

#include <cstring>

#include "standins/core/app/QorApp.h"
#include "vga/adapters/ChipIds.h"

namespace boardtable {
namespace {

constexpr uint32_t kMb = 1u << 20;
constexpr uint32_t kRegisterBytes = 0x4000;
constexpr uint32_t kFrameBufferBase = 0x80000000u;
constexpr uint32_t kRegisterBase = 0xF0000000u;
constexpr uint32_t kRomBlockAt = 0x1000;
constexpr uint32_t kRomBlockLength = 64;

uint32_t FrameBufferBytes(uint32_t device) { return device == chip_ids::kPvkA ? 8 * kMb : 16 * kMb; }

// The frame buffer of each board sits in a 16 MB slot of its own, its registers in a 16 KB one.
uint32_t FrameBufferOf(int slot) { return kFrameBufferBase + uint32_t(slot) * 16 * kMb; }
uint32_t RegistersOf(int slot) { return kRegisterBase + uint32_t(slot) * kRegisterBytes; }

// PvkA has its registers in BAR 0; the others their frame buffer.
bool RegistersFirst(uint32_t device) { return device == chip_ids::kPvkA; }

// A signed ROM with a parameter block whose bytes 34 and 35 carry the version code.
void WriteRom(uint8_t* image, uint32_t code) {
    image[0] = 0x55;
    image[1] = 0xAA;
    // The block's address is stored low byte first near the end of the 32 KB image: 0x1000 becomes
    // 0x00, 0x10.
    image[0x7FFC] = kRomBlockAt & 0xFF;
    image[0x7FFD] = kRomBlockAt >> 8;
    uint8_t* block = image + kRomBlockAt;
    std::memset(block, 0, kRomBlockLength);
    block[0] = 0x2E;
    block[1] = 0x41;
    block[2] = kRomBlockLength;
    // The code's lowest hex digit goes to the top of byte 34 and the two above it to byte 35:
    // 0x494 is stored as 0x40, 0x49.
    block[34] = static_cast<uint8_t>((code & 0xF) << 4);
    block[35] = static_cast<uint8_t>(code >> 4);
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < kRomBlockLength; ++i) {
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    // The last byte is chosen so that all 64 bytes sum to 0 modulo 256.
    block[kRomBlockLength - 1] = static_cast<uint8_t>(-sum);
}

}  // namespace

void BoardTableTest::SetUp() {
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);
    tables_ = std::make_unique<chiptest::ServiceTableGuard>();
    baselineBuffers_ = BufferCount();
}

void BoardTableTest::TearDown() {
    // The table goes first because destroying it frees buffers in the core, which must still hold
    // them.
    table_.reset();
    tables_.reset();
    qor::app::ResetCore();
}

long BoardTableTest::AddBoard(const BoardSpec& spec) {
    // Not reset by SetUp, so a test that calls SetUp again goes on to fresh slots.
    const int slot = added_++;
    QorTestPciDevice device{};
    device.vendor = static_cast<long>(chip_ids::kMakerVendor);
    device.device = static_cast<long>(spec.device);
    device.classCode = 0x030000;
    device.subsystemVendor = static_cast<long>(chip_ids::kMakerVendor);
    device.subsystemDevice = spec.model;
    const QorTestPciBar frameBuffer{FrameBufferOf(slot), FrameBufferBytes(spec.device), 8};
    const QorTestPciBar registers{RegistersOf(slot), kRegisterBytes, 0};
    device.bars[0] = RegistersFirst(spec.device) ? registers : frameBuffer;
    device.bars[1] = RegistersFirst(spec.device) ? frameBuffer : registers;
    const long instance = QorTestPciAddDevice(&device);
    EXPECT_GE(instance, 0);
    if (spec.mapped) {
        auto* memory = static_cast<uint8_t*>(
            QorTestMapPhysical(FrameBufferOf(slot), FrameBufferBytes(spec.device), nullptr));
        EXPECT_NE(nullptr, memory);
        EXPECT_NE(nullptr, QorTestMapPhysical(RegistersOf(slot), kRegisterBytes, nullptr));
        // The ROM image overlays the start of the frame buffer, so only a mapped board can have
        // one.
        if (memory != nullptr && spec.biosCode != 0) {
            WriteRom(memory, spec.biosCode);
        }
    }
    return instance;
}

DualScreen& BoardTableTest::MakeTable() {
    table_ = std::make_unique<DualScreen>();
    return *table_;
}

uint32_t BoardTableTest::Command(uint32_t device, long instance) const {
    // Configuration dword 1 holds the command register in its low half and the status in its high
    // half; the mask drops the status.
    unsigned long value = 0;
    QorTestPciGetConfig(static_cast<long>(chip_ids::kMakerVendor), static_cast<long>(device),
                        instance, 1, &value);
    return static_cast<uint32_t>(value) & 0xFFFF;
}

uint8_t* BoardTableTest::Registers(int board) const {
    return static_cast<uint8_t*>(QorTestPhysicalToHost(RegistersOf(board)));
}

uint32_t BoardTableTest::FrameBuffer(int board) const { return FrameBufferOf(board); }

long BoardTableTest::BufferCount() { return QorTestBufferCount(); }

}  // namespace boardtable
