// The TV output's standard, controls and inquiries over recording hardware objects: what it
// refuses, and what reaches the second CRTC and the encoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dualhead/crtc2/Crtc2Interface.h"
#include "dualhead/tv/AuxiliaryDisplay.h"
#include "dualhead/tv/TvEncoderInterface.h"

namespace {

std::vector<std::string>* g_log = nullptr;
void Log(const std::string& what) {
    if (g_log != nullptr) {
        g_log->push_back(what);
    }
}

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
    uint32_t SetStartAddress(uint32_t, uint32_t) override { return 0; }
    uint32_t SetPlane1Address(uint32_t a) override { plane1Address_ = a; return 0; }
    uint32_t SetPlane2Address(uint32_t) override { return 0; }
    uint32_t SetSecondFieldStart(uint32_t) override { return 0; }
    uint32_t SetLowHalfValue(int32_t e, uint32_t v) override {
        Log("low " + std::to_string(e) + " " + std::to_string(v));
        return 0;
    }
    uint32_t SetHighHalfValue(int32_t e, uint32_t v) override {
        Log("high " + std::to_string(e) + " " + std::to_string(v));
        return 0;
    }
    uint32_t SetLutEntry(uint32_t, uint32_t) override { return 0; }
    uint32_t SetDataControlMode(int32_t) override { return 0; }
};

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
    uint32_t format_ = 1;
    int32_t contrast_ = 0;
};

class AuxiliaryDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log_; }
    void TearDown() override { g_log = nullptr; }
    // An output of the type whose standard was chosen, on recording hardware.
    void Fake(AuxiliaryDisplay& tv) { tv.ReplaceHardware(new FakeCrtc2(), new FakeEncoder()); }
    std::vector<std::string> log_;
};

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
        EXPECT_EQ(292u, tv.Inquire(1025, &value));
        EXPECT_EQ(292u, tv.Control(1039, 10));
        EXPECT_EQ(292u, tv.SelectBuffer(5, 0));
    }
    AuxiliaryDisplay tv(5, nullptr, 0, 0x10000000);
    EXPECT_EQ(292u, tv.SetStandard("Q_NTSC", 0));
    EXPECT_EQ(292u, tv.SetStandard("Q_NTSC", 0x200)) << "a standard is chosen once";
}

TEST_F(AuxiliaryDisplayTest, ItemsReachTheHardware) {
    AuxiliaryDisplay tv(5, nullptr, 0, 0x10000000);
    Fake(tv);
    long value = 0;
    EXPECT_EQ(0u, tv.Inquire(1025, &value));
    EXPECT_EQ(-9999, value) << "off before the first selection";
    EXPECT_EQ(294u, tv.Control(1025, 5));
    EXPECT_EQ(295u, tv.Control(1027, 0));
    EXPECT_EQ(295u, tv.Control(1031, 1)) << "the filter needs output format 8";
    EXPECT_EQ(0u, tv.Control(1026, 8));
    EXPECT_EQ(0u, tv.Control(1031, 1));
    EXPECT_EQ(295u, tv.Control(1048, 2));
    EXPECT_EQ(0u, tv.Control(1039, 128));
    EXPECT_EQ(0u, tv.Inquire(1039, &value));
    EXPECT_EQ(128, value);
    EXPECT_EQ(295u, tv.Inquire(1033, &value));
    EXPECT_EQ(0, value);

    log_.clear();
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
    EXPECT_EQ(0u, tv.Control(1025, -9999));
    EXPECT_EQ((std::vector<std::string>{"crtc2 disable", "encoder disable"}), log_);
    log_.clear();
    EXPECT_EQ(0u, tv.Control(1025, -9997));
    EXPECT_EQ((std::vector<std::string>{"crtc2 enable", "encoder enable"}), log_);

    // Shutdown disables and deletes both objects, and the output is no longer active.
    log_.clear();
    tv.Shutdown();
    EXPECT_FALSE(tv.Active());
    EXPECT_EQ((std::vector<std::string>{"encoder disable", "crtc2 disable"}), log_);
}

TEST_F(AuxiliaryDisplayTest, ItemsOfTypeFiveOnlyDoNothingOnTypeTwo) {
    AuxiliaryDisplay tv(2, nullptr, 0, 0x10000000);
    Fake(tv);
    EXPECT_EQ(0u, tv.Control(1028, 22 + (0x123 << 16)));
    EXPECT_EQ(0u, tv.Control(1048, 4));
    EXPECT_TRUE(log_.empty());
}

}  // namespace
