// The DirectDraw blitter on buffers of the linked driver, behind a DirectDraw interposer that
// makes the maker's command surfaces and answers as its display driver does: the descriptor it
// builds, when it runs and when it cannot, and that it leaves no surface behind.
#include "display/DisplayFixture.h"

#include <memory>

#include "display/blitter/DdBlitter.h"
#include "support/DDrawInterposer.h"

extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace {

constexpr long kVideoMemory = 0x80000;
constexpr long kSurface = 0x800000;
constexpr long kBgr32 = 0x1100;

class DdBlitterTest : public test::DisplayFixture {
protected:
    DdBlitterTest() : DisplayFixture(&QDVgaCommandDecoder) {}
    void SetUp() override {
        interposer_.reset(new test::DDrawInterposer());
        ASSERT_TRUE(interposer_->Installed());
        interposer_->MakeVideoMemoryInSystemMemory();
        interposer_->MakeFourCcAsRgb16(MAKEFOURCC('O', 'S', 'T', '0'));
        surfacesBefore_ = test::DDrawInterposer::LiveSurfaces();
        DisplayFixture::SetUp();
    }
    void TearDown() override {
        DisplayFixture::TearDown();
        EXPECT_EQ(surfacesBefore_, test::DDrawInterposer::LiveSurfaces());
        interposer_.reset();
    }
    // A buffer's library id.
    long Library(long bands, long sizeX, long sizeY, long attribute) {
        long library = 0;
        EXPECT_NE(0, Buffer(bands, sizeX, sizeY, attribute, &library));
        return library;
    }
    static uint32_t Word(long buffer, long item) {
        return static_cast<uint32_t>(test::InquireBuffer(buffer, item));
    }

    std::unique_ptr<test::DDrawInterposer> interposer_;
    int surfacesBefore_ = 0;
};

TEST_F(DdBlitterTest, FieldKindsStartOneLineApartAndCopyEverySecondLine) {
    const long source = Library(1, 64, 32, test::kImage);
    const long target = Library(1, 64, 32, test::kImage);
    const uint32_t sourceAddress = Word(source, 0x40000000);
    const uint32_t targetAddress = Word(target, 0x40000000);
    ASSERT_EQ(0u, sourceAddress % 64) << "the engine reads host lines from 64-byte boundaries";
    struct Case {
        long kind;
        uint32_t sourceStart, targetStart;
    } cases[] = {
        {4, sourceAddress + 64, targetAddress + 64},
        {5, sourceAddress, targetAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int blts = interposer_->CommandSurfaceBlts();
        {
            DdBlitter blitter(source, 0, 0, 64, 32, target, 0, 0, 64, 32, c.kind, 1);
            ASSERT_TRUE(blitter.Ok());
            EXPECT_FALSE(blitter.direct_);
            EXPECT_EQ(c.sourceStart, blitter.descriptor_[1]);
            EXPECT_EQ(c.targetStart, blitter.descriptor_[4]);
            EXPECT_EQ(128u, blitter.descriptor_[2]);
            EXPECT_EQ(128u, blitter.descriptor_[5]);
            EXPECT_EQ(64u, blitter.descriptor_[6]);
            EXPECT_EQ(16u, blitter.descriptor_[7]);
            EXPECT_EQ(4u, blitter.descriptor_[8]);
            EXPECT_EQ(4u, blitter.descriptor_[9]);
            EXPECT_EQ(0u, blitter.descriptor_[13]);
            EXPECT_EQ(8u, blitter.descriptor_[12]);
            EXPECT_EQ(64u, blitter.descriptor_[15]);
            EXPECT_EQ(32u, blitter.descriptor_[16]);
            EXPECT_EQ(DD_OK, blitter.Blt());
        }
        EXPECT_EQ(blts + 1, interposer_->CommandSurfaceBlts());
    }
    EXPECT_EQ(1, CoreBufFree(source));
    EXPECT_EQ(1, CoreBufFree(target));
}

TEST_F(DdBlitterTest, BlittersThatCannotRunRunNothingAndLeaveNoSurface) {
    const long wide = Library(3, 64, 8, test::kImage | kBgr32);
    const long source = Library(1, 64, 8, test::kImage);
    const long narrow = Library(1, 48, 8, test::kImage);  // rows of 48 bytes
    const long target = Library(1, 64, 8, test::kImage);
    struct Case {
        const char* what;
        long source, sourceX, target;
        bool answer;
        long sourceColumn;
    } cases[] = {
        // 20 + 1 x 48: and then no 64-byte line start.
        {"a 32-bit source column", wide, 20, target, true, 68},
        {"rows the engine does not copy in whole bursts", source, 0, narrow, true, 0},
        {"a display driver that does not answer", source, 0, target, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interposer_->AnswerDescriptorSize(c.answer);
        const int live = test::DDrawInterposer::LiveSurfaces();
        const int blts = interposer_->CommandSurfaceBlts();
        {
            DdBlitter blitter(c.source, c.sourceX, 0, 16, 8, c.target, 0, 0, 16, 8, 2, 3);
            EXPECT_EQ(c.sourceColumn, blitter.sourceX_);
            EXPECT_FALSE(blitter.Ok());
            EXPECT_EQ(0, blitter.Blt());
            EXPECT_EQ(nullptr, blitter.lastSurface_);
        }
        EXPECT_EQ(blts, interposer_->CommandSurfaceBlts());
        EXPECT_EQ(live, test::DDrawInterposer::LiveSurfaces());
    }
    interposer_->AnswerDescriptorSize(true);
    // Absurd rectangles are refused before anything is asked.
    DdBlitter absurd(source, -5, 0, 0x7FFFFFFF, 8, target, 0, 0, 16, 8, 2, 3);
    EXPECT_FALSE(absurd.Ok());
    for (const long id : {wide, source, narrow, target}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

TEST_F(DdBlitterTest, AnEqualCopyBetweenFrameBufferSurfacesGoesThroughTheCommandSurface) {
    interposer_->ReportVideoMemoryCaps();
    const long source = Library(3, 64, 16, test::kImage | kVideoMemory | kSurface | kBgr32);
    const long target = Library(3, 64, 16, test::kImage | kVideoMemory | kSurface | kBgr32);
    ASSERT_NE(0, source);
    ASSERT_NE(0, target);
    const uint32_t attribute = Word(source, 1010);
    ASSERT_EQ(static_cast<uint32_t>(kVideoMemory | kSurface), attribute & (kVideoMemory | kSurface));
    uint32_t frameBase = 0;
    CoreSysInquire(system_, 2030, &frameBase);
    const uint32_t pitch = Word(source, 0x08000000);
    const int blts = interposer_->CommandSurfaceBlts();
    const int direct = interposer_->SurfaceCalls(test::DDrawInterposer::kBlt);
    {
        DdBlitter blitter(source, 0, 2, 64, 8, target, 0, 4, 64, 8, 2, 3);
        ASSERT_TRUE(blitter.Ok());
        EXPECT_FALSE(blitter.direct_);
        EXPECT_EQ(2 * pitch + Word(source, 0x40000000) - frameBase, blitter.descriptor_[0]);
        // Kind 2 without the field bit starts the destination one line lower.
        EXPECT_EQ(Word(target, 0x40000000) - frameBase + pitch, blitter.descriptor_[3]);
        EXPECT_EQ(1u, blitter.descriptor_[8]);
        EXPECT_EQ(1u, blitter.descriptor_[9]);
        EXPECT_EQ(0x12u, blitter.descriptor_[13]);
        EXPECT_EQ(DD_OK, blitter.Blt());
    }
    EXPECT_EQ(blts + 1, interposer_->CommandSurfaceBlts());
    EXPECT_EQ(direct + 1, interposer_->SurfaceCalls(test::DDrawInterposer::kBlt))
        << "one Blt, on the command surface";
    // Another size: a Blt between the two surfaces.
    {
        DdBlitter blitter(source, 0, 0, 64, 16, target, 0, 0, 32, 8, 2, 1);
        ASSERT_TRUE(blitter.Ok());
        EXPECT_TRUE(blitter.direct_);
        EXPECT_EQ(DD_OK, blitter.Blt());
    }
    EXPECT_EQ(blts + 1, interposer_->CommandSurfaceBlts());
    EXPECT_EQ(1, CoreBufFree(source));
    EXPECT_EQ(1, CoreBufFree(target));
}

}  // namespace
