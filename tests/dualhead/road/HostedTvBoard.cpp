/*
 * Builds a simulated board in steps and undoes just the steps that were reached. Host records the
 * old desktop address, writes the new one, hosts the board, adds its second CRTC and last fills in
 * the ROM, and two flags tell the destructor what to take back after a success or a failure
 * halfway. The reading methods ask the core for board 0 and have something to read only once Host
 * has returned true. WritesTo works on the core's text log, which ClearLog empties to mark the
 * start of a new stretch.
 */
#include "HostedTvBoard.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "standins/core/app/QorTestApi.h"
#include "vga/adapters/ChipIds.h"

namespace roadtest {
namespace {

constexpr uint32_t kRomBlockAt = 0x1000;
constexpr uint32_t kRomBlockLength = 128;
constexpr uint8_t kStructureVersion[2] = {0x01, 0x05};
constexpr uint8_t kMemory32Mb = 3;

// A signed ROM whose block pointer leads to a layout-4 parameter block, as the chip shows it at
// the start of the frame buffer (plain memory on a hosted board, so it is simply there).
void WriteRom(uint8_t* image) {
    // 0x55 0xAA is the signature at the start of a PC expansion ROM. The block's address follows
    // at 0x7FFC with the low byte first: 0x00, then 0x10.
    image[0] = 0x55;
    image[1] = 0xAA;
    image[0x7FFC] = kRomBlockAt & 0xFF;
    image[0x7FFD] = kRomBlockAt >> 8;
    uint8_t* block = image + kRomBlockAt;
    std::memset(block, 0, kRomBlockLength);
    block[0] = 0x2E;
    block[1] = 0x41;
    block[2] = kRomBlockLength;
    block[4] = kStructureVersion[0];
    block[5] = kStructureVersion[1];
    block[114] = kMemory32Mb;
    // The last byte makes all 128 bytes add up to 0 modulo 256, so it must be computed after every
    // other field is in place. Here the fields add up to 0xF8 and the last byte becomes 0x08. A
    // changed field needs no further care as long as it is written above this loop.
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < kRomBlockLength; ++i) {
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    block[kRomBlockLength - 1] = static_cast<uint8_t>(-sum);
}

// The Windows directory's qor.ini, which VGA identification reads as text lines.
std::string IniPath() {
    char directory[MAX_PATH] = {};
    GetWindowsDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\qor.ini";
}

// Gives an empty string both for a missing key and for an empty one; the destructor treats the two
// alike.
std::string DesktopAddress() {
    char value[64] = "";
    GetPrivateProfileStringA("Vga", "VgaPhysicalAddress", "", value, sizeof value,
                             IniPath().c_str());
    return value;
}

// A null value removes the key. Only the write of the key decides the result, not the flush after
// it.
bool SetDesktopAddress(const char* value) {
    const std::string path = IniPath();
    const BOOL written = WritePrivateProfileStringA("Vga", "VgaPhysicalAddress", value, path.c_str());
    // The documented flush, so that the driver's own reads see the file as it now is.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    return written != FALSE;
}

}  // namespace

bool HostedTvBoard::Fail(const char* why) {
    why_ = why;
    return false;
}

// To be called once per object: a second call would record the test's own address as the value to
// restore.
bool HostedTvBoard::Host() {
    char address[16];
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(kDesktopMemory));
    before_ = DesktopAddress();
    if (!SetDesktopAddress(address)) {
        return Fail("qor.ini could not be written");
    }
    // Set only after the write succeeded, so that a failed one leaves the destructor nothing to
    // restore.
    named_ = true;
    const QorTestHostedBoard board{static_cast<long>(chip_ids::kMakerVendor),
                                   static_cast<long>(chip_ids::kPvkJ), 1, kBoardRegisters,
                                   kBoardMemory, kBoardBytes};
    if (QorTestHostBoard(&board) != 0) {
        return Fail("the board could not be hosted");
    }
    // Set before the remaining steps, so that the core is reset even if one of them fails.
    hosted_ = true;
    if (QorTestBoardAddSecondCrtc(0) != 1) {
        return Fail("the board's second CRTC could not be added");
    }
    auto* memory = static_cast<uint8_t*>(QorTestPhysicalToHost(kBoardMemory));
    if (memory == nullptr) {
        return Fail("the board's frame buffer is not in the physical map");
    }
    WriteRom(memory);
    return true;
}

HostedTvBoard::~HostedTvBoard() {
    if (hosted_) {
        QorTestReset();
    }
    if (named_) {
        // An empty old value becomes null, which deletes the key instead of leaving it there
        // empty.
        SetDesktopAddress(before_.empty() ? nullptr : before_.c_str());
    }
}

uint32_t HostedTvBoard::Register(uint32_t offset) const {
    unsigned long value = 0;
    QorTestBoardRegister(0, offset, &value);
    return static_cast<uint32_t>(value);
}

uint8_t HostedTvBoard::Dac(uint8_t index) const {
    return static_cast<uint8_t>(QorTestBoardDac(0, index));
}

uint8_t HostedTvBoard::Encoder(uint8_t reg) const {
    return static_cast<uint8_t>(QorTestBoardTvEncoder(0, reg));
}

// Takes a byte offset, while the core counts in 32-bit words: 0x54 becomes word 21.
uint32_t HostedTvBoard::PciConfig(uint32_t offset) const {
    unsigned long value = 0;
    QorTestPciGetConfig(static_cast<long>(chip_ids::kMakerVendor),
                        static_cast<long>(chip_ids::kPvkJ), 0, static_cast<long>(offset / 4),
                        &value);
    return static_cast<uint32_t>(value);
}

std::vector<uint32_t> HostedTvBoard::WritesTo(uint32_t offset) const {
    std::string text(static_cast<size_t>(QorTestBoardLog(0, nullptr, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(QorTestBoardLog(0, &text[0], static_cast<long>(text.size()))));
    std::vector<uint32_t> values;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        unsigned at = 0, value = 0, bytes = 0;
        // Only register lines yield all three values; other log lines are skipped. A line "reg
        // 3C10 := 1/4" gives offset 0x3C10, value 1 and 4 bytes. The values are returned in the
        // order of the log.
        if (std::sscanf(text.c_str() + from, "reg %x := %x/%u", &at, &value, &bytes) == 3 &&
            at == offset) {
            values.push_back(value);
        }
    }
    return values;
}

void HostedTvBoard::ClearLog() const { QorTestBoardClearLog(0); }

}  // namespace roadtest
