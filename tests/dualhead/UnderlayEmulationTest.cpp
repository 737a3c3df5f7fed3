// The underlay emulation through DIVEDU.DLL (black-box): with "EmulateWinCeUnderlay" on and a
// PvkG board hosted by the stand-in core, an overlay buffer of a VGA system is a buffer of the
// board's back-end scaler, four megabytes behind the desktop in board memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/QorIniFile.h"
#include "standins/core/app/QorApp.h"
#include "vga/CoreBufferCalls.h"

namespace {

constexpr unsigned long kRegisters = 0xEF000000;
constexpr unsigned long kMemory = 0xE0000000;
constexpr long kImage = 0x4;
constexpr long kVideoMemory = 0x80000;
constexpr long kOverlay = 0x40000000;
constexpr long kBgr32 = 0x1100;
constexpr long kItemPhysical = 0x40000000;

class UnderlayEmulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        ini_.Set("EmulateWinCeUnderlay", "1");
    }
    void TearDown() override {
        if (system_ != 0) {
            CoreSysFree(system_);
        }
        QorTestReset();
        ini_.Remove();
    }

    static uint32_t DesktopBytes() {
        HDC screen = GetDC(nullptr);
        const uint32_t bytes = uint32_t(GetDeviceCaps(screen, HORZRES)) *
                               uint32_t(GetDeviceCaps(screen, VERTRES)) *
                               uint32_t(GetDeviceCaps(screen, BITSPIXEL)) / 8;
        ReleaseDC(nullptr, screen);
        return bytes;
    }

    test::QorIniFile ini_;
    long system_ = 0;
};

TEST_F(UnderlayEmulationTest, AnOverlayLiesFourMegabytesBehindTheDesktopInBoardMemory) {
    // BAR 0 carries flag bits in its low four; the scaler goes by the address alone.
    const QorTestHostedBoard board{0x1E3D, 0x0540, 0x80, kRegisters, kMemory, 32u << 20};
    ASSERT_EQ(0, QorTestHostBoard(&board));
    ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));

    const long buffer =
        test::AllocBands(system_, 3, 100, 16, kImage | kOverlay | kVideoMemory | kBgr32);
    ASSERT_NE(0, buffer) << test::FetchPendingError();
    EXPECT_EQ(long(kMemory + DesktopBytes() + (4u << 20)),
              test::InquireBuffer(buffer, kItemPhysical));
    EXPECT_EQ(128, test::InquireBuffer(buffer, 0x20000000)) << "100 rounded up to 32";
    EXPECT_EQ(512, test::InquireBuffer(buffer, 0x08000000)) << "in bytes";
    EXPECT_EQ(1, CoreBufFree(buffer));
    char failures[256] = "";
    EXPECT_EQ(0, QorTestTrapFailures(failures, sizeof failures)) << failures;
}

TEST_F(UnderlayEmulationTest, WithoutABoardThereIsNoOverlay) {
    ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));
    EXPECT_EQ(0, test::AllocBands(system_, 3, 100, 16, kImage | kOverlay | kVideoMemory | kBgr32));
    EXPECT_NE(0, test::FetchPendingError());
}

}  // namespace
