// The video scalers over a board hosted by the stand-in core: the factory, the back-end
// scaler's buffer in board memory, its window, increments, formats, frame rotation and colour
// key as the board's registers and DAC see them, and the software scaler's refusals.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "dualhead/VideoScaler.h"
#include "dualhead/scaler/VideoScalerA.h"
#include "dualhead/scaler/VideoScalerB.h"
#include "standins/core/app/QorApp.h"

namespace {

// The board's 32 MB start at kMemory and end at 0xE2000000, well below the registers.
constexpr unsigned long kRegisters = 0xEF000000;
constexpr unsigned long kMemory = 0xE0000000;
constexpr long kBgr32 = 0x21100;

// Takes bits low to high, both included. For bits 16 to 25 the mask is 0xFFFFFFFF >> 22 = 0x3FF.
// Shifting a full mask down keeps the shift count within 0 to 31 even for a field of all 32 bits,
// where building it from 1 << 32 would be undefined.
uint32_t Field(uint32_t value, int low, int high) {
    return (value >> low) & (0xFFFFFFFFu >> (31 - (high - low)));
}

class VideoScalerTest : public ::testing::Test {
protected:
    void SetUp() override { qor::app::ResetCore(); }
    // The scaler goes before the core is reset. Left to the fixture's destructor, it would be
    // destroyed only after the core had already been cleared.
    void TearDown() override {
        scaler_.reset();
        qor::app::ResetCore();
    }

    long HostPvkG() {
        const QorTestHostedBoard board{0x1E3D, 0x0540, 0x80, kRegisters, kMemory, 32u << 20};
        return QorTestHostBoard(&board);
    }
    // Hosts the board and creates the scaler for it. The fixture keeps the ownership, so the
    // reference holds only until scaler_ is reset. The checks are EXPECT because the ASSERT macros
    // need a function that returns void.
    VideoScalerB& Scaler() {
        EXPECT_EQ(0, HostPvkG());
        scaler_.reset(CreateVideoScaler());
        auto* b = dynamic_cast<VideoScalerB*>(scaler_.get());
        EXPECT_NE(nullptr, b);
        return *b;
    }
    uint32_t Reg(unsigned long offset) {
        unsigned long value = 0;
        EXPECT_EQ(1, QorTestBoardRegister(0, offset, &value));
        return static_cast<uint32_t>(value);
    }
    // The size in bytes of the desktop of the machine that runs the test, so the expected buffer
    // addresses differ from one computer to the next. At 1920 x 1080 with 32 bits it is 8294400.
    static uint32_t DesktopBytes() {
        HDC screen = GetDC(nullptr);
        const uint32_t bytes = uint32_t(GetDeviceCaps(screen, BITSPIXEL)) *
                               uint32_t(GetDeviceCaps(screen, VERTRES)) *
                               uint32_t(GetDeviceCaps(screen, HORZRES)) / 8;
        ReleaseDC(nullptr, screen);
        return bytes;
    }

    std::unique_ptr<VideoScaler> scaler_;
};

TEST_F(VideoScalerTest, TheFactoryOffersTheScalerOfTheGraphicsPresent) {
    EXPECT_EQ(nullptr, CreateVideoScaler()) << "no board, no scaler";

    QorTestPciDevice ombrix{};
    ombrix.vendor = 0x1078;
    ombrix.device = 1;
    ASSERT_GE(QorTestPciAddDevice(&ombrix), 0);
    scaler_.reset(CreateVideoScaler());
    ASSERT_NE(nullptr, dynamic_cast<VideoScalerA*>(scaler_.get()));
    EXPECT_EQ(0x18000040u, scaler_->GetCapabilities());
    EXPECT_EQ(1000u, scaler_->GetMinStretch());
    EXPECT_EQ(8000u, scaler_->GetMaxStretch());

    // The core is emptied between the steps, so that each call of the factory sees just the one
    // device added for it.
    qor::app::ResetCore();
    VideoScalerB& b = Scaler();
    EXPECT_EQ(0x08010000u, b.GetCapabilities());
    EXPECT_EQ(1000u, b.GetMinStretch());
    EXPECT_EQ(1000u, b.GetMaxStretch());

    // A PvkF/PvkG device whose BAR 1 was never assigned.
    scaler_.reset();
    qor::app::ResetCore();
    // The braces set everything not named below to zero. The ids are those of the hosted board, so
    // the refusal comes from the missing addresses and not from an unknown device.
    QorTestPciDevice bare{};
    bare.vendor = 0x1E3D;
    bare.device = 0x0540;
    ASSERT_GE(QorTestPciAddDevice(&bare), 0);
    EXPECT_EQ(nullptr, CreateVideoScaler());
}

TEST_F(VideoScalerTest, TheBufferLiesFourMegabytesBehindTheDesktopInsideBoardMemory) {
    VideoScalerB& b = Scaler();
    // A width of 100 is chosen because it is not a usable pitch: the buffer gets 128, as the
    // inquiry below shows.
    const long buffer = b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 100, 10, 8, kBgr32);
    ASSERT_NE(0, buffer);
    EXPECT_EQ(long(kMemory + DesktopBytes() + 0x400000),
              CoreBufInquire(buffer, 0x40000000, nullptr));
    EXPECT_EQ(128, CoreBufInquire(buffer, 0x20000000, nullptr));
    b.Free(buffer);
    // 4096 x 4096 pixels of 4 bytes are 64 MB, twice the board's memory. The first buffer is
    // already freed, so it plays no part in the refusal.
    EXPECT_EQ(0, b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 4096, 4096, 8, kBgr32))
        << "it would end past the 32 MB of the board";
    EXPECT_EQ(0, b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 0, 10, 8, kBgr32));
}

TEST_F(VideoScalerTest, ABufferShownOneToOneProgramsItsWindow) {
    VideoScalerB& b = Scaler();
    const long buffer = b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 640, 480, 8, kBgr32);
    ASSERT_NE(0, buffer);
    const RECT source{0, 0, 640, 480};
    const RECT destination{100, 50, 740, 530};
    EXPECT_EQ(0, b.Show(&source, buffer, &destination, 0, 0x35));
    // The left or top edge is in the high half and the last column or line, not the one after it,
    // in the low half: 100 = 0x64 and 739 = 0x2E3, then 50 = 0x32 and 529 = 0x211.
    EXPECT_EQ(0x006402E3u, Reg(0x3D28));
    EXPECT_EQ(0x00320211u, Reg(0x3D2C));
    EXPECT_EQ(uint32_t(CoreBufInquire(buffer, 0x20000000, nullptr)), Reg(0x3D24));
    EXPECT_EQ(639u, Field(Reg(0x3D50), 16, 25));
    // 0x4000 is a step of one source pixel per destination pixel. The fields start at bit 2, so
    // the raw register holds four times that.
    EXPECT_EQ(0x4000u, Field(Reg(0x3D30), 2, 20));
    EXPECT_EQ(0x4000u, Field(Reg(0x3D34), 2, 20));
    EXPECT_EQ(639u * 0x4000u, Field(Reg(0x3D3C), 2, 25));
    EXPECT_EQ(479u, Reg(0x3D54));
    EXPECT_EQ(479u, Reg(0x3D58));
    EXPECT_EQ(3u, Field(Reg(0x3DC0), 8, 9));
    EXPECT_EQ(1u, Reg(0x3D20) & 1);
    EXPECT_EQ(uint32_t(DesktopBytes() + 0x400000), Reg(0x3D00)) << "offset in board memory";
    // Registers 0x55 to 0x57 take the key. The small value 0x35 lands in all three, whereas a key
    // such as 0x102030 is split into its bytes.
    for (int key = 0x52; key <= 0x57; ++key) {
        EXPECT_EQ(key < 0x55 ? 255 : 0x35, QorTestBoardDac(0, key)) << std::hex << key;
    }

    // The scaler must recognise an unchanged request by itself; the emptied log shows any register
    // or DAC write it makes in spite of that.
    QorTestBoardClearLog(0);
    EXPECT_EQ(0, b.Show(&source, buffer, &destination, 0, 0x35));
    EXPECT_EQ(0, QorTestBoardLog(0, nullptr, 0)) << "the same again writes nothing";

    const struct {
        RECT source;
        RECT destination;
        uint32_t increment;
        uint32_t right;  // of the programmed destination
    } cases[] = {
        {{0, 0, 640, 480}, {0, 0, 320, 480}, 32820, 319},    // shrunk: the rounding step adds 1
        {{0, 0, 640, 480}, {0, 0, 1280, 480}, 8192, 1279},   // stretched
    };
    // Shrinking 640 to 320 gives 639 * 0x4000 / 319 = 32819 and the added 1, slightly above the
    // plain ratio of 32768. Stretching to 1280 gives the plain ratio, 0x4000 / 2 = 8192.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.right);
        EXPECT_EQ(0, b.Show(&c.source, buffer, &c.destination, 0, 0x35));
        EXPECT_EQ(c.increment, Field(Reg(0x3D30), 2, 20));
        EXPECT_EQ(c.right, Reg(0x3D28) & 0xFFFF);
    }
    b.Free(buffer);
}

TEST_F(VideoScalerTest, AWideSourceIsCutTo1024AndTheDestinationWithIt) {
    VideoScalerB& b = Scaler();
    const long buffer = b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 1280, 100, 8, kBgr32);
    ASSERT_NE(0, buffer);
    const RECT source{0, 0, 1280, 100};
    const RECT destination{0, 0, 1280, 100};
    EXPECT_EQ(0, b.Show(&source, buffer, &destination, 0, 0));
    EXPECT_EQ(1023u, Reg(0x3D28) & 0xFFFF);
    // The step stays at one to one because both widths are cut alike. Cutting the source alone
    // would give 0x4000 * 1024 / 1280 = 13107.
    EXPECT_EQ(0x4000u, Field(Reg(0x3D30), 2, 20));
    b.Free(buffer);
}

TEST_F(VideoScalerTest, EmptyOrReversedRectanglesProgramNothing) {
    VideoScalerB& b = Scaler();
    const long buffer = b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 64, 64, 8, kBgr32);
    ASSERT_NE(0, buffer);
    const RECT good{0, 0, 64, 64};
    // In order: no width, right before left, no height, one column past the buffer, and a left
    // edge before it.
    const RECT bad[] = {{0, 0, 0, 64}, {10, 0, 5, 64}, {0, 20, 64, 20}, {0, 0, 65, 64},
                        {-1, 0, 64, 64}};
    for (size_t k = 0; k < sizeof bad / sizeof bad[0]; ++k) {
        const RECT& rect = bad[k];
        SCOPED_TRACE(k);
        QorTestBoardClearLog(0);
        // Show returns 0 for these rectangles as it does for good ones, so only the log can tell
        // that nothing was programmed.
        EXPECT_EQ(0, b.Show(&rect, buffer, &good, 3, 0));
        if (k < 3) {  // a destination may lie past the buffer's size, not be empty
            EXPECT_EQ(0, b.Show(&good, buffer, &rect, 3, 0));
        }
        // The first call, without a buffer, gives the length of the log; one more byte makes room
        // for the terminator.
        std::string log(size_t(QorTestBoardLog(0, nullptr, 0)) + 1, '\0');
        QorTestBoardLog(0, &log[0], long(log.size()));
        // Only the scaler's own registers, 0x3D00 and up, are looked for. Other entries, such as
        // DAC writes, do not fail the test.
        EXPECT_EQ(std::string::npos, log.find("reg 3D")) << log;
    }
    EXPECT_EQ(0, b.Show(nullptr, buffer, &good, 0, 0));
    b.Free(buffer);
}

TEST_F(VideoScalerTest, KeyModesSetTheDacKey) {
    VideoScalerB& b = Scaler();
    const struct {
        long mode;
        uint32_t key;
        int dac[7];  // 0x51 to 0x57; -1: not looked at
    } cases[] = {
        {0, 0x102030, {1, 255, 255, 255, 0x10, 0x20, 0x30}},
        {3, 0, {0, -1, -1, -1, -1, -1, -1}},
        {2, 0, {1, 0, 0, 0, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The modes run one after another on the same scaler, so each must overwrite what the last
        // one left. Mode 3 is checked only for the 0 in register 0x51.
        b.SetColorKey(c.mode, c.key);
        for (int k = 0; k < 7; ++k) {
            if (c.dac[k] >= 0) {
                EXPECT_EQ(c.dac[k], QorTestBoardDac(0, 0x51 + k)) << k;
            }
        }
    }
    const long buffer = b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 64, 64, 8, kBgr32);
    const RECT rect{0, 0, 64, 64};
    // Mode 2 left 255 in registers 0x55 to 0x57, so Show has to set the key again. The top byte,
    // 0x40, reaches none of the registers checked.
    EXPECT_EQ(0, b.Show(&rect, buffer, &rect, 0, 0x40102030));
    EXPECT_EQ(0x10, QorTestBoardDac(0, 0x55));
    EXPECT_EQ(0x30, QorTestBoardDac(0, 0x57));
    b.Free(buffer);
}

// The first frame programs the window; each later one goes to the next of four address registers,
// and bits 25 and 26 of 0x3D20 then name it. Frame 1 puts 0x2000 in 0x3D04 with selector 1, and
// frame 4 comes round to 0x3D00 with 0x5000 and selector 0. The offsets all differ, so a frame
// sent to the wrong register shows.
TEST_F(VideoScalerTest, LaterFramesOfOnePitchRotateTheFrameRegisters) {
    VideoScalerB& b = Scaler();
    const long buffer = b.Allocate(DEFAULT_HOST_SYSTEM_ID, 3, 64, 64, 8, kBgr32);
    ASSERT_NE(0, buffer);
    const RECT rect{0, 0, 64, 64};
    const unsigned long frameRegisters[] = {0x3D04, 0x3D08, 0x3D0C, 0x3D00};
    EXPECT_EQ(0, b.UpdateFrame(&rect, buffer, &rect, 0x1000));  // programs the window
    for (uint32_t frame = 1; frame <= 4; ++frame) {
        EXPECT_EQ(0, b.UpdateFrame(&rect, buffer, &rect, 0x1000 * (frame + 1)));
        EXPECT_EQ(0x1000u * (frame + 1), Reg(frameRegisters[frame - 1])) << frame;
        EXPECT_EQ(frame & 3, Field(Reg(0x3D20), 25, 26));
        // The scaler stays on through the rotation; Disable below is what clears this bit.
        EXPECT_EQ(1u, Reg(0x3D20) & 1);
    }
    b.Disable();
    EXPECT_EQ(0u, Reg(0x3D20) & 1);
    b.Free(buffer);
}

// The accepted formats other than 0 all carry 0x20000: 0x1C00 without it is refused, and so is
// 0x61C00, which adds 0x40000. 0x21100 has the bit and is refused all the same. No board is
// hosted, since this scaler is built directly and not by the factory.
TEST_F(VideoScalerTest, TheSoftwareScalerTakesOnlyPackedThreeBandYuvAndRgb) {
    VideoScalerA a;
    const struct {
        long bands;
        long attribute;
        bool taken;
    } cases[] = {
        {3, 0, true},  {3, 0x21C00, true},  {3, 0x21D00, true}, {3, 0x20700, true},
        {1, 0x21C00, false}, {3, 0x1C00, false}, {3, 0x61C00, false}, {3, 0x21100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attribute << " " << c.bands);
        const long buffer = a.Allocate(DEFAULT_HOST_SYSTEM_ID, c.bands, 32, 16, 8, c.attribute);
        EXPECT_EQ(c.taken, buffer != 0);
        if (buffer != 0) {
            EXPECT_EQ(0, CoreBufInquire(buffer, 1010, nullptr) & 0x40880020);
            a.Free(buffer);
        }
    }
    // Counts the core's buffers after all cases: the accepted ones were freed, and a refused
    // Allocate must not leave one behind.
    EXPECT_EQ(0, QorTestBufferCount());
}

}  // namespace
