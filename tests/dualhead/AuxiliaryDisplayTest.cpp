// The TV output's standard, controls and inquiries over recording hardware objects: what it
// refuses, and what reaches the second CRTC and the encoder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dualhead/crtc2/Crtc2Interface.h"
#include "dualhead/tv/AuxiliaryDisplay.h"
#include "dualhead/tv/TvEncoderInterface.h"
#include "standins/core/app/QorApp.h"

namespace {

// The fixture points this at its own vector for the length of a test. While it is null, Log drops
// what it is given, so hardware objects can be used outside a test's body without writing into a
// vector that is gone.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& what) {
    if (g_log != nullptr) {
        g_log->push_back(what);
    }
}

// Every setter answers 0, so a nonzero result seen by a test was decided by AuxiliaryDisplay
// itself. Calls whose order matters go to the shared log. The others leave their last value in a
// member, partly in members inherited from Crtc2Interface and partly in those declared below.
class FakeCrtc2 : public Crtc2Interface {
public:
    FakeCrtc2() : Crtc2Interface(0, 3) {}
    uint32_t Enable() override { enabled_ = 1; Log("crtc2 enable"); return 0; }
    uint32_t Disable() override { enabled_ = 0; Log("crtc2 disable"); return 0; }
    uint32_t ReadVerticalCounter() override { return 0; }
    uint32_t SetDataControlBit3(int32_t) override { return 0; }
    uint32_t SetStandard(uint32_t code) override { Log("crtc2 standard " + std::to_string(code)); return 0; }
    uint32_t SetPitch(uint32_t b) override { pitch_ = b; return 0; }
    uint32_t SetPixelFormat(uint32_t f) override { pixelFormat_ = f; return 0; }
    // The last call wins whichever field it names. The count tells a refused selection, which
    // leaves it unchanged, from one that reached the hardware.
    uint32_t SetStartAddress(uint32_t a, uint32_t field) override {
        startAddress_ = a;
        field_ = field;
        ++starts_;
        return 0;
    }
    uint32_t SetPlane1Address(uint32_t a) override { plane1Address_ = a; return 0; }
    uint32_t SetPlane2Address(uint32_t a) override { plane2_ = a; return 0; }
    uint32_t SetSecondFieldStart(uint32_t a) override { secondFieldStart_ = a; return 0; }
    uint32_t SetLowHalfValue(int32_t e, uint32_t v) override {
        Log("low " + std::to_string(e) + " " + std::to_string(v));
        return 0;
    }
    uint32_t SetHighHalfValue(int32_t e, uint32_t v) override {
        Log("high " + std::to_string(e) + " " + std::to_string(v));
        return 0;
    }
    // Entries are appended, not stored by index, so a test sees how often and in what order they
    // were loaded.
    uint32_t SetLutEntry(uint32_t index, uint32_t colour) override {
        lut_.push_back({index, colour});
        return 0;
    }
    uint32_t SetDataControlMode(int32_t) override { return 0; }

    uint32_t Start() const { return startAddress_; }
    uint32_t SecondFieldStart() const { return secondFieldStart_; }
    uint32_t Plane2() const { return plane2_; }
    uint32_t Field() const { return field_; }
    int Starts() const { return starts_; }
    const std::vector<std::pair<uint32_t, uint32_t>>& Lut() const { return lut_; }

private:
    uint32_t plane2_ = 0;
    uint32_t field_ = 0;
    int starts_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> lut_;
};

// Writes to the same log as FakeCrtc2, which lets a test compare the order of calls across the two
// objects.
class FakeEncoder : public TvEncoderInterface {
public:
    uint32_t Enable() override { on_ = true; Log("encoder enable"); return 0; }
    uint32_t Disable() override { on_ = false; Log("encoder disable"); return 0; }
    uint32_t SetStandard(uint32_t code) override { Log("encoder standard " + std::to_string(code)); return 0; }
    uint32_t SetOutputFormat(uint32_t f) override { format_ = f; return 0; }
    uint32_t OutputFormat() const override { return format_; }
    bool IsEnabled() const override { return on_; }
    uint32_t SetContrast(uint32_t v) override { contrast_ = static_cast<int32_t>(v); return 0; }
    int32_t GetContrast() override { return contrast_; }

private:
    bool on_ = false;
    // Starts at a value other than 8, so item 1031 is refused until item 1026 has set the format.
    uint32_t format_ = 1;
    int32_t contrast_ = 0;
};

// Owns the log, so what the hardware objects reported can still be read after the output has
// deleted them. A derived fixture that overrides SetUp or TearDown has to call these as well, or
// nothing is recorded.
class AuxiliaryDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log_; }
    void TearDown() override { g_log = nullptr; }
    // An output of the type whose standard was chosen, on recording hardware.
    void Fake(AuxiliaryDisplay& tv) { tv.ReplaceHardware(new FakeCrtc2(), new FakeEncoder()); }
    std::vector<std::string> log_;
};

// No case gets as far as having hardware, yet a known name still leaves its picture size behind:
// 768 x 576 for PAL and 640 x 480 for NTSC. Q_SECAM leaves 0 x 0. The buffer tests build on this,
// since they choose a standard without a head context and attach the fakes afterwards.
TEST_F(AuxiliaryDisplayTest, StandardsByName) {
    struct Case {
        uint32_t type;
        const char* name;
        uint32_t flags;
        uint32_t result;
        uint32_t width, height;
    } cases[] = {
        {2, "Q_PAL", 0x200, 259, 768, 576},     // type 2 is NTSC only: no hardware
        {2, "q_ntsc_yc", 0x200, 292, 640, 480},  // no head context: no hardware either
        {5, "Q_SECAM", 0x200, 292, 0, 0},
        {5, "Q_PAL_YC", 0, 292, 768, 576},       // without the TV flag
        {1, "Q_NTSC", 0x200, 292, 640, 480},     // a type without TV hardware
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuxiliaryDisplay tv(c.type, nullptr, 0, 0x10000000);
        EXPECT_EQ(c.result, tv.SetStandard(c.name, c.flags));
        EXPECT_FALSE(tv.Active());
        EXPECT_EQ(c.width, tv.TvWidth());
        EXPECT_EQ(c.height, tv.TvHeight());
        EXPECT_EQ(nullptr, tv.Crtc2());
        long value = 7;
        // Without hardware objects, inquiry, control and selection all answer 292, whatever the
        // reason the standard was refused for.
        EXPECT_EQ(292u, tv.Inquire(1025, &value));
        EXPECT_EQ(292u, tv.Control(1039, 10));
        EXPECT_EQ(292u, tv.SelectBuffer(5, 0));
    }
    AuxiliaryDisplay tv(5, nullptr, 0, 0x10000000);
    EXPECT_EQ(292u, tv.SetStandard("Q_NTSC", 0));
    EXPECT_EQ(292u, tv.SetStandard("Q_NTSC", 0x200)) << "a standard is chosen once";
}

// One output is taken through its whole life, so the steps depend on each other: the format set
// here permits the filter, and the first enable differs from the later one. The log is cleared
// before each step whose calls are compared.
TEST_F(AuxiliaryDisplayTest, ItemsReachTheHardware) {
    AuxiliaryDisplay tv(5, nullptr, 0, 0x10000000);
    Fake(tv);
    long value = 0;
    EXPECT_EQ(0u, tv.Inquire(1025, &value));
    EXPECT_EQ(-9999, value) << "off before the first selection";
    // The state item takes -9997 for on and -9999 for off; 5 is neither and gives 294. The 295
    // results that follow are for items or values refused in the output's present state.
    EXPECT_EQ(294u, tv.Control(1025, 5));
    EXPECT_EQ(295u, tv.Control(1027, 0));
    EXPECT_EQ(295u, tv.Control(1031, 1)) << "the filter needs output format 8";
    EXPECT_EQ(0u, tv.Control(1026, 8));
    EXPECT_EQ(0u, tv.Control(1031, 1));
    EXPECT_EQ(295u, tv.Control(1048, 2));
    EXPECT_EQ(0u, tv.Control(1039, 128));
    EXPECT_EQ(0u, tv.Inquire(1039, &value));
    EXPECT_EQ(128, value);
    // value still holds 128 from the inquiry before, so the 0 shows that a refused inquiry clears
    // its result.
    EXPECT_EQ(295u, tv.Inquire(1033, &value));
    EXPECT_EQ(0, value);

    log_.clear();
    // The value carries two parts. The upper 16 bits, 0x123 = 291, are the number handed on; the
    // lower part, 22, picks what to do with it. Here the low half is switched on with 291 and the
    // high half is switched off with 0.
    EXPECT_EQ(0u, tv.Control(1028, 22 + (0x123 << 16)));
    EXPECT_EQ((std::vector<std::string>{"low -9997 291", "high -9999 0"}), log_);
    log_.clear();
    EXPECT_EQ(0u, tv.Control(1025, -9997));
    EXPECT_EQ((std::vector<std::string>{"crtc2 enable", "crtc2 disable", "crtc2 enable",
                                        "encoder enable"}),
              log_)
        << "the first enable settles with a second one";
    EXPECT_EQ(0u, tv.Inquire(1025, &value));
    EXPECT_EQ(-9997, value);
    log_.clear();
    // Switching off through the item stops the CRTC2 before the encoder. Shutdown, checked at the
    // end, goes the other way round.
    EXPECT_EQ(0u, tv.Control(1025, -9999));
    EXPECT_EQ((std::vector<std::string>{"crtc2 disable", "encoder disable"}), log_);
    log_.clear();
    // The on, off, on sequence belongs to the first enable only; from then on each object is
    // enabled once.
    EXPECT_EQ(0u, tv.Control(1025, -9997));
    EXPECT_EQ((std::vector<std::string>{"crtc2 enable", "encoder enable"}), log_);

    // Shutdown disables and deletes both objects, and the output is no longer active.
    log_.clear();
    tv.Shutdown();
    EXPECT_FALSE(tv.Active());
    EXPECT_EQ((std::vector<std::string>{"encoder disable", "crtc2 disable"}), log_);
}

// These items answer 0 on type 2 as if they had worked, so a caller cannot tell from the result.
// The empty log is the proof that neither object was touched.
TEST_F(AuxiliaryDisplayTest, ItemsOfTypeFiveOnlyDoNothingOnTypeTwo) {
    AuxiliaryDisplay tv(2, nullptr, 0, 0x10000000);
    Fake(tv);
    EXPECT_EQ(0u, tv.Control(1028, 22 + (0x123 << 16)));
    EXPECT_EQ(0u, tv.Control(1048, 4));
    EXPECT_TRUE(log_.empty());
}

// Buffers of the core's own over a stretch of physical memory that stands for the board's
// frame buffer; the chroma and default buffers land on the application's default system.
class AuxiliaryDisplayBuffersTest : public AuxiliaryDisplayTest {
protected:
    // Buffer adds its offset to this address, and the CRTC2 is expected to receive the offset
    // alone, with this base taken off again.
    static constexpr uint32_t kBoard = 0xD0000000u;
    // Large enough for the biggest buffer used: 2048 x 768 pixels of 4 bytes is 0x600000 bytes,
    // which from offset 0x200000 ends exactly at 0x800000.
    static constexpr uint32_t kBoardBytes = 8u << 20;
    // Both attributes are expected to arrive at SetPixelFormat unchanged.
    static constexpr long kBgr32 = 0x21100;  // packed
    static constexpr long kMono = 0x200;

    void SetUp() override {
        AuxiliaryDisplayTest::SetUp();
        qor::app::ResetCore();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against unmapped memory. TearDown still runs.
        ASSERT_NE(nullptr, QorTestMapPhysical(kBoard, kBoardBytes, nullptr));
        // Counted after the reset and before any buffer exists, so a test can tell exactly how
        // many buffers the output made or left.
        baseline_ = QorTestBufferCount();
    }
    void TearDown() override {
        // Frees from front to back. A child buffer must therefore stand before its parent in the
        // list.
        for (long id : buffers_) {
            CoreBufFree(id);
        }
        qor::app::ResetCore();
        AuxiliaryDisplayTest::TearDown();
    }
    // An output whose standard is chosen, on recording hardware.
    std::unique_ptr<AuxiliaryDisplay> Output(const char* standard, uint32_t type = 5) {
        auto tv = std::make_unique<AuxiliaryDisplay>(type, nullptr, kBoard, 0x10000000);
        // The result is dropped on purpose of the set-up: without a head context the call is
        // refused, but the standard's size stays set, and that is what panning and buffer checks
        // go by.
        tv->SetStandard(standard, 0);
        // The output owns the object from ReplaceHardware on. crtc2_ only observes it, so it must
        // not be used after Shutdown, and a second call of Output makes it point at the newer
        // output's CRTC2.
        crtc2_ = new FakeCrtc2();
        tv->ReplaceHardware(crtc2_, new FakeEncoder());
        return tv;
    }
    // bytes is the size of a pixel. Four gives a depth of 32 and anything else a depth of 8, while
    // the pitch is width * bytes without padding: 1024 pixels of 4 bytes make 4096. The buffer is
    // noted for TearDown.
    long Buffer(uint32_t offset, long width, long height, long attribute, long bytes) {
        long id = 0;
        EXPECT_NE(0, CoreBufCreateOnPhysical(0x10000001, width, height, 8 * (bytes == 4 ? 4 : 1),
                                             attribute, 0x48000000, width * bytes,
                                             kBoard + offset, &id));
        buffers_.push_back(id);
        return id;
    }
    static QorTestBufferInfo Info(long id) {
        QorTestBufferInfo info{};
        EXPECT_EQ(1, QorTestGetBufferInfo(id, &info));
        return info;
    }

    FakeCrtc2* crtc2_ = nullptr;
    std::vector<long> buffers_;
    long baseline_ = 0;
};

TEST_F(AuxiliaryDisplayBuffersTest, ABufferIsShownFromItsPanWithinTheTvSize) {
    auto pal = Output("Q_PAL");
    EXPECT_EQ(297u, pal->SelectBuffer(Buffer(0, 640, 480, kBgr32, 4), 0)) << "smaller than PAL";

    auto tv = Output("Q_NTSC");
    const long buffer = Buffer(0x100000, 1024, 768, kBgr32, 4);
    // The window is 640 x 480 in a buffer of 1024 x 768, so the furthest pan is 1024 - 640 = 384
    // across and 768 - 480 = 288 down. 385 and 289 are each one too far, and the last entry sits
    // exactly on the limit.
    const struct {
        long x, y;
        uint32_t result;
    } pans[] = {{385, 0, 298}, {0, 289, 298}, {-1, 0, 298}, {1024, 0, 298}, {384, 288, 0}};
    for (const auto& p : pans) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        // The pan itself shows the buffer selected last again, once there is one.
        EXPECT_EQ(&p == pans ? 0u : p.result, tv->Pan(p.x, p.y));
        EXPECT_EQ(p.result, tv->SelectBuffer(buffer, 0));
        // Two starts in the accepted case: one from the pan, which shows the buffer again, and one
        // from the selection itself.
        EXPECT_EQ(p.result == 0 ? 2 : 0, crtc2_->Starts()) << "nothing reached the CRTC2";
    }
    EXPECT_EQ(4096u, crtc2_->Pitch());
    EXPECT_EQ(0x21100u, crtc2_->PixelFormat());
    // 288 lines of 4096 bytes are 0x120000 and 384 pixels of 4 bytes are 0x600, so the start is
    // 0x220600.
    EXPECT_EQ(0x100000u + 288 * 4096 + 384 * 4, crtc2_->Start());
    EXPECT_EQ(0x40000000u, crtc2_->Field()) << "no field chosen";
    EXPECT_EQ(1u, crtc2_->IsEnabled()) << "the first selection enables the output";
    // Item 1038 selects the same buffer for field 2, where SelectBuffer names no field.
    EXPECT_EQ(0u, tv->Control(1038, buffer));
    EXPECT_EQ(2u, crtc2_->Field());

    // A child of a wider buffer: its pitch is twice its width, its pixels still four bytes.
    const long wide = Buffer(0x200000, 2048, 768, kBgr32, 4);
    long child = 0;
    ASSERT_NE(0, CoreBufChild2d(wide, 0, 0, 1024, 768, &child));
    // Put at the front so that TearDown frees the child before the buffer it lies in.
    buffers_.insert(buffers_.begin(), child);
    tv->Pan(100, 2);
    EXPECT_EQ(0u, tv->SelectBuffer(child, 0));
    // Lines step by the parent's 8192 bytes, not by the child's own 4096: 0x200000 + 0x4000 +
    // 0x190 = 0x204190.
    EXPECT_EQ(0x200000u + 2 * 8192 + 100 * 4, crtc2_->Start());
}

// Follows the chroma buffer from its creation through reuse and replacement to its release. Buffer
// counts after each step show that the output holds one at a time.
TEST_F(AuxiliaryDisplayBuffersTest, MonochromeBuffersShowThroughANeutralChromaBufferOfTheirSize) {
    auto tv = Output("Q_NTSC");
    EXPECT_EQ(0u, tv->SelectBuffer(Buffer(0, 640, 480, kMono, 1), 0));
    const long chroma = tv->ChromaBuffer();
    ASSERT_NE(0, chroma);
    const QorTestBufferInfo info = Info(chroma);
    // Half the luminance size each way: 640 x 480 gives 320 x 240.
    EXPECT_EQ(320, info.sizeX);
    EXPECT_EQ(240, info.sizeY);
    EXPECT_EQ(1, info.bands);
    EXPECT_EQ(0x880204, info.attribute);
    // The last sample of the last line is looked at, so a fill that stopped early would show. 128
    // is the neutral chroma value.
    EXPECT_EQ(128, static_cast<uint8_t*>(info.band[0])[319 + 239 * info.pitchBytes]);
    const uint32_t offset =
        static_cast<uint32_t>(CoreBufInquire(chroma, 0x40000000, nullptr)) - kBoard;
    // Both chroma planes are read from the same buffer, which works because every sample in it
    // means no colour.
    EXPECT_EQ(offset, crtc2_->Plane1Address());
    EXPECT_EQ(offset, crtc2_->Plane2());
    EXPECT_EQ(0x200u, crtc2_->PixelFormat());
    const long count = QorTestBufferCount();

    EXPECT_EQ(0u, tv->SelectBuffer(Buffer(0x100000, 640, 480, kMono, 1), 0));
    EXPECT_EQ(chroma, tv->ChromaBuffer()) << "the same size keeps it";
    // Just the new monochrome buffer was added; a second chroma buffer would make it count + 2.
    EXPECT_EQ(count + 1, QorTestBufferCount());
    EXPECT_EQ(0u, tv->SelectBuffer(Buffer(0x200000, 1024, 768, kMono, 1), 0));
    EXPECT_EQ(512, Info(tv->ChromaBuffer()).sizeX) << "a larger one gets its own";
    EXPECT_EQ(384, Info(tv->ChromaBuffer()).sizeY);
    EXPECT_EQ(count + 2, QorTestBufferCount()) << "the old chroma buffer freed";

    // A second field on the planar format, once the output is on; not on BGR32.
    const long field = Buffer(0x300000, 640, 480, kMono, 1);
    ASSERT_EQ(1, QorTestSetSecondField(field, 1));
    tv->Pan(0, 0);
    EXPECT_EQ(0u, tv->SelectBuffer(field, 0));
    // The second field's address goes to its own setter and SetStartAddress is not given a new
    // one, so the start is still that of the buffer selected before.
    EXPECT_EQ(0x300000u, crtc2_->SecondFieldStart());
    EXPECT_EQ(0x200000u, crtc2_->Start()) << "the first field stays";
    const long rgbField = Buffer(0x400000, 640, 480, kBgr32, 4);
    ASSERT_EQ(1, QorTestSetSecondField(rgbField, 1));
    EXPECT_EQ(296u, tv->SelectBuffer(rgbField, 0));

    tv->Shutdown();
    EXPECT_EQ(0, tv->ChromaBuffer());
    // Four buffers were created since the count was taken and the chroma buffer is gone: 4 - 1 =
    // 3.
    EXPECT_EQ(count + 3, QorTestBufferCount()) << "the chroma buffer went with the output";
}

TEST_F(AuxiliaryDisplayBuffersTest, TheLutComesFromASixteenEntryLutBuffer) {
    auto tv = Output("Q_NTSC");
    // Each of the first three entries breaks one condition, in turn the size, the attribute and
    // the depth. The last one meets them all.
    const struct {
        long size;
        long attribute;
        long type;
        uint32_t result;
    } luts[] = {{8, 0x100, 32, 267}, {16, 0, 32, 267}, {16, 0x100, 8, 267}, {16, 0x100, 32, 0}};
    for (const auto& l : luts) {
        SCOPED_TRACE(l.size);
        long lut = 0;
        ASSERT_NE(0, CoreBufAlloc1d(0x10000001, l.size, l.type, l.attribute, &lut));
        buffers_.push_back(lut);
        uint32_t entries[16];
        for (uint32_t i = 0; i < 16; ++i) {
            // The top byte is set so that its removal can be seen: entry 5 is 0xFF555555 here and
            // must arrive as 0x555555.
            entries[i] = 0xFF000000u | (i * 0x111111u);
        }
        // The entries are 32-bit words, so the 8-bit buffer is left unfilled; it is refused
        // anyway.
        if (l.type == 32) {
            CoreBufPut1d(lut, 0, l.size, entries);
        }
        EXPECT_EQ(l.result, tv->Control(1044, lut));
    }
    // Exactly 16 calls, which also shows that the three refused buffers loaded no entry at all.
    ASSERT_EQ(16u, crtc2_->Lut().size());
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(i, crtc2_->Lut()[i].first);
        EXPECT_EQ(i * 0x111111u, crtc2_->Lut()[i].second) << "the colour only";
    }
}

TEST_F(AuxiliaryDisplayBuffersTest, TheDefaultBufferIsMadeOnceOnTheDefaultSystemAndFreedWithTheOutput) {
    auto tv = Output("Q_PAL");
    long first = 0;
    // The inquiry itself creates the buffer, at the size of the chosen standard, and selects it.
    // That selection is what brings in the chroma buffer counted below.
    EXPECT_EQ(0u, tv->Inquire(1045, &first));
    ASSERT_NE(0, first);
    const QorTestBufferInfo info = Info(first);
    EXPECT_EQ(768, info.sizeX);
    EXPECT_EQ(576, info.sizeY);
    EXPECT_EQ(0x8802AC, info.attribute);
    long again = 0;
    EXPECT_EQ(0u, tv->Inquire(1045, &again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(baseline_ + 2, QorTestBufferCount()) << "it and the chroma buffer of its selection";
    tv->Shutdown();
    EXPECT_EQ(baseline_, QorTestBufferCount());
    // The id no longer names a buffer, so the first one was really freed and not merely dropped by
    // the output.
    EXPECT_EQ(0, QorTestGetBufferInfo(first, nullptr));

    // A system the application chose takes them; one that refuses leaves none.
    auto other = Output("Q_NTSC");
    QorTestSetDefaultSystem(0x12345);
    // Preset to a value other than 0, so that the 0 below is known to come from the failed
    // inquiry.
    long none = 7;
    EXPECT_EQ(245u, other->Inquire(1045, &none));
    EXPECT_EQ(0, none);
    EXPECT_EQ(baseline_, QorTestBufferCount());
}

}  // namespace
