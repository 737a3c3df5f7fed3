// Platform access: configuration space through the core's PCI access, the two mappings
// through buffers over physical memory, the accessors on them, and the timed wait.

#include <cstring>
#include <sstream>

#include "ChipTestBoard.h"
#include "chip/platform/ApertureRegs.h"

namespace chiptest {
namespace {

// The log lines of one core function, each without its trailing address argument.
std::vector<std::string> CallsOf(const std::string& function) {
    std::vector<std::string> calls;
    std::istringstream log(qor::app::CoreLog());
    std::string line;
    while (std::getline(log, line)) {
        // rfind with position 0 is a prefix test. The opening bracket ends the name, so a longer
        // function name with the same beginning does not match.
        if (line.rfind(function + "(", 0) == 0) {
            // Cuts at the last comma and puts the bracket back: "F(1, 2, 0x5000)" becomes "F(1,
            // 2)". The address dropped this way is no use in a comparison with fixed text.
            calls.push_back(line.substr(0, line.rfind(',')) + ")");
        }
    }
    return calls;
}

class Platform : public ChipBoardTest {};

TEST_F(Platform, ConfigurationBytesAreLanesOfTheirDword) {
    ChipContext& chip = InitOnly(Identity(0x0520, 0x12, 0x038001));
    chip.Status = kChipOk;
    // Little-endian lanes: revision 0x12 and class 0x038001 form the dword 0x03800112 at offset 8,
    // so its bytes from 0x08 up are 12, 01, 80, 03. At offset 0, 0x3D is the low byte of the
    // vendor id 0x1E3D and 0x05 at offset 3 the high byte of device id 0x0520.
    const struct {
        uint32_t offset;
        uint8_t byte;
    } cases[] = {{0x08, 0x12}, {0x09, 0x01}, {0x0A, 0x80},
                 {0x0B, 0x03}, {0x00, 0x3D}, {0x03, 0x05}};
    for (const auto& c : cases) {
        uint8_t byte = 0;
        EXPECT_EQ(PciConfigReadByte(&chip, c.offset, &byte), kChipOk);
        EXPECT_EQ(byte, c.byte) << std::hex << c.offset;
    }
}

TEST_F(Platform, AByteWriteMergesIntoItsDwordThroughTheCore) {
    ChipContext& chip = InitOnly(Identity(0x0520));
    chip.Status = kChipOk;
    // The test API counts in dwords: index 0x10 is byte offset 0x40.
    ASSERT_EQ(QorTestPciSetConfig(kMaker, 0x0520, 0, 0x10, 0x12345678), 1);
    qor::app::ClearCoreLog();
    // Offset 0x41 is lane 1 of that dword, so 0x12345678 must become 0x1234AB78 with the other
    // three bytes kept.
    EXPECT_EQ(PciConfigWriteByte(&chip, 0x41, 0xAB), kChipOk);
    unsigned long option = 0;
    ASSERT_EQ(QorTestPciGetConfig(kMaker, 0x0520, 0, 0x10, &option), 1);
    EXPECT_EQ(option, 0x1234AB78u);
    // The merge takes two core calls on dword 16, a read (1) and then a write (2). The ids appear
    // in decimal: 7741 is 0x1E3D and 1312 is 0x0520.
    const std::vector<std::string> expected = {
        "CorePciAccess(0x10000001, 7741, 1312, 0, 0, 1, 16, 1)",
        "CorePciAccess(0x10000001, 7741, 1312, 0, 0, 2, 16, 1)",
    };
    EXPECT_EQ(CallsOf("CorePciAccess"), expected);
}

TEST_F(Platform, AnErrorHeldStopsConfigurationAccess) {
    ChipContext& chip = InitOnly(Identity(0x0520));
    chip.Status = kChipNotSupported;
    qor::app::ClearCoreLog();
    // Must still be 7 afterwards: a refused read does not touch the caller's variable.
    uint32_t value = 7;
    EXPECT_EQ(PciConfigReadDword(&chip, 0, &value), kChipNotSupported);
    EXPECT_EQ(PciConfigWriteDword(&chip, 0x40, 1), kChipNotSupported);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(CallsOf("CorePciAccess").empty());
}

TEST_F(Platform, MappingGoesThroughABufferOverPhysicalMemory) {
    ChipContext& chip = InitOnly(Identity(0x0520));
    chip.Status = kChipOk;
    const BoardIdentity& id = board().Identity();
    // The core refuses a buffer over addresses that are not in its physical map, so the range has
    // to be entered first.
    ASSERT_NE(QorTestMapPhysical(id.registerPhysical, 0x4000, nullptr), nullptr);
    // Counted before the mapping, so that the count after unmapping shows whether the buffer was
    // given back.
    const long buffersBefore = QorTestBufferCount();
    qor::app::ClearCoreLog();
    EXPECT_EQ(MapRegisterAperture(&chip, id.registerPhysical, 0x4000), kChipOk);
    EXPECT_NE(chip.RegisterHandle, 0u);
    EXPECT_EQ(chip.RegisterBase,
              reinterpret_cast<uintptr_t>(QorTestPhysicalToHost(id.registerPhysical)));
    // 16384 is the mapped size 0x4000, and the last argument kept is the physical address of the
    // registers.
    const std::vector<std::string> create = {
        "CoreBufCreateOnPhysical(0x10000001, 16384, 1, 8, 32772, 0x48000000, 16384, "
        "0xEF000000)"};
    EXPECT_EQ(CallsOf("CoreBufCreateOnPhysical"), create);
    std::ostringstream inquire;
    inquire << "CoreBufInquire(0x" << std::hex << std::uppercase;
    // The handle is known only at run time, so this line is built here. A stream width applies to
    // the next insertion only, which is why it is set after the opening text and directly before
    // the handle; fill, hex and uppercase stay in force.
    inquire.width(8);
    inquire.fill('0');
    inquire << chip.RegisterHandle << ", 0x80000000)";
    EXPECT_EQ(CallsOf("CoreBufInquire"), std::vector<std::string>{inquire.str()});

    // The real accessors are plain loads and stores at base + offset.
    EXPECT_EQ(RegWriteDword(&chip, kRegControl, 0xCAFEF00D), kChipOk);
    uint8_t byte = 0;
    // In little-endian order 0xCAFEF00D is stored as 0D F0 FE CA, so the byte at offset 1 is 0xF0.
    EXPECT_EQ(RegReadByte(&chip, kRegControl + 1, &byte), kChipOk);
    EXPECT_EQ(byte, 0xF0);
    uint32_t host = 0;
    // Looks at the memory behind the mapping without the accessors, so a mistake shared by the
    // read and write paths could not hide.
    std::memcpy(&host, QorTestPhysicalToHost(id.registerPhysical + kRegControl), 4);
    EXPECT_EQ(host, 0xCAFEF00Du);

    EXPECT_EQ(UnmapRegisterAperture(&chip), kChipOk);
    EXPECT_EQ(chip.RegisterHandle, 0u);
    EXPECT_EQ(chip.RegisterBase, 0u);
    EXPECT_EQ(QorTestBufferCount(), buffersBefore);
}

TEST_F(Platform, AFailedMappingLeavesNothingToDereference) {
    ChipContext& chip = InitOnly(Identity(0x0520));
    chip.Status = kChipOk;
    // Nothing in the physical map: the core refuses the buffer.
    EXPECT_EQ(MapRegisterAperture(&chip, 0xEF000000u, 0x4000), kChipRegisterMapFailed);
    EXPECT_EQ(chip.RegisterHandle, 0u);
    EXPECT_EQ(chip.RegisterBase, 0u);
    // The failed mapping leaves its error held, which would stop the next one before it reached
    // the core.
    chip.Status = kChipOk;
    EXPECT_EQ(MapFrameBuffer(&chip, 0xE0000000u, 0x100000), kChipFrameBufferMapFailed);
    EXPECT_EQ(chip.FrameBufferBase, 0u);

    // The core gives a buffer but no address for it.
    chip.Status = kChipOk;
    ASSERT_NE(QorTestMapPhysical(0xEF000000u, 0x4000, nullptr), nullptr);
    const long buffersBefore = QorTestBufferCount();
    // The range is mapped now, so creating the buffer succeeds and only the request for its
    // address fails.
    QorTestInjectFailure("CoreBufInquire", 1, 0);
    EXPECT_EQ(MapRegisterAperture(&chip, 0xEF000000u, 0x4000), kChipRegisterMapFailed);
    EXPECT_EQ(chip.RegisterHandle, 0u);
    // The buffer was created before the failure, so the error path has to destroy it; otherwise
    // the count would be one higher.
    EXPECT_EQ(QorTestBufferCount(), buffersBefore);

    // Unmapped accessors read 0 and drop writes.
    uint8_t byte = 0x55;
    uint32_t dword = 0x55;
    // With a base of 0 these would otherwise access memory at the bare register offset. They
    // return kChipOk even though the mapping just failed.
    EXPECT_EQ(RegWriteByte(&chip, kRegDacIndex, 1), kChipOk);
    EXPECT_EQ(RegWriteDword(&chip, kRegControl, 1), kChipOk);
    EXPECT_EQ(RegReadByte(&chip, kRegDacData, &byte), kChipOk);
    EXPECT_EQ(RegReadDword(&chip, kRegStatus, &dword), kChipOk);
    EXPECT_EQ(FrameBufferWriteDword(&chip, 0, 1), kChipOk);
    EXPECT_EQ(FrameBufferReadByte(&chip, 0, &byte), kChipOk);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(dword, 0u);
}

TEST_F(Platform, EveryWaitGoesToTheCoreTimer) {
    // An empty context is enough, as the wait needs no board or mapping.
    ChipContext chip{};
    chip.Status = kChipNotSupported;  // the wait does not look at it
    qor::app::ClearCoreLog();
    // Even a wait of 0 is passed on to the timer and not skipped.
    EXPECT_EQ(WaitMicroseconds(&chip, 0), kChipOk);
    EXPECT_EQ(WaitMicroseconds(&chip, 250), kChipOk);
    std::istringstream log(qor::app::CoreLog());
    std::string first;
    std::string second;
    std::getline(log, first);
    std::getline(log, second);
    EXPECT_EQ(first, "CoreAppTimer(6, 0)");
    // The timer takes seconds: 250 microseconds are 0.00025.
    EXPECT_EQ(second, "CoreAppTimer(6, 0.00025)");
    // Exact only because the virtual clock stands at 0 when the test begins.
    EXPECT_EQ(QorTestVirtualMicroseconds(), 250u);
}

}  // namespace
}  // namespace chiptest
