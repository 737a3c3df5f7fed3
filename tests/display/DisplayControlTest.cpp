// The window-display controls and inquiries through the stand-in core and the linked driver:
// the refused values and types with their errors, the effects on the own window (modes, title,
// shown, keep on top), the previous values the window object reports, and the controls that
// take an address: a number that names no record of the system is refused, and so is a null
// rectangle or position.
#include "display/DisplayFixture.h"

#include "command/CoreApi.h"
#include "command/DriverGlobals.h"
#include "standins/core/app/CommandPacket.h"
#include "support/LinkedDriver.h"
#include "support/ScriptedDisplayDriver.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "live/VgaSystem.h"
#include "vga/driver/VgaDriver.h"

namespace {

class DisplayControlTest : public test::DisplayFixture {
protected:
    DisplayControlTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    DisplayWindow* Object(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        VgaDisplay* record = system != nullptr ? system->DisplayRecord(display) : nullptr;
        return record != nullptr ? record->window_ : nullptr;
    }
    // The error of a control as code * 10 + sub-code; 0 when none was recorded.
    long ControlError(long display, long item, long value) {
        const int32_t status = commands_.ControlDisplay(local_, display, item, value);
        return (status & 2) != 0 ? Error() : 0;
    }
    // The error of a zoom (0x0403) or pan (0x0404) as ControlError.
    long ViewError(uint32_t code, long display, long x, long y) {
        qor::Packet700 packet(code, 3, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, x);
        packet.PutInt(2, y);
        EXPECT_TRUE(commands_.Send(packet));
        return (packet.Status() & 2) != 0 ? Error() : 0;
    }
    static long Address(const void* p) {
        return static_cast<long>(reinterpret_cast<uintptr_t>(p));
    }
};

TEST_F(DisplayControlTest, RefusedValuesAndTypes) {
    const long display = Display();
    long untouched = 0;
    RECT rect = {0, 0, 4, 4};
    struct Case {
        long item;
        long value;
        long error;
    } cases[] = {
        {3190, 20, 2243},      // beyond 16
        {3191, -17, 2243},     // below -16
        {3004, 5, 2242},       // neither -9997 nor -9999
        {3005, 0, 2242},
        {3999, 1, 2243},       // unknown type
        {3098, 0, 2243},       // null rectangles
        {3099, 0, 2243},
        {3100, 0, 2243},
        {3184, 0, 2243},       // null position
        // Numbers that name no record of the system.
        {3093, Address(&untouched), 2242},
        {3095, 0x12345678, 2242},
        {3097, Address(&rect), 2242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(c.error, ControlError(display, c.item, c.value));
    }
    DisplayWindow* w = Object(display);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(nullptr, w->overlayBuffer_);
    EXPECT_EQ(nullptr, w->underlayBuffer_);
    EXPECT_NE(reinterpret_cast<OverlayKey*>(&rect), w->overlayKeyRecord_);
    EXPECT_EQ(16, Inquire(display, 3190));
    EXPECT_EQ(0, ControlError(display, 3190, 8));
    EXPECT_EQ(8, Inquire(display, 3190));
    EXPECT_EQ(2243, ControlError(display, 3191, 9)) << "above the maximum";
    EXPECT_EQ(0, ControlError(display, 3098, Address(&rect)));
    // 0 and a record of the system are taken.
    EXPECT_EQ(0, ControlError(display, 3093, 0));
    long library = 0;
    const long buffer = Buffer(1, 8, 8, test::kImage | test::kBottomUp, &library);
    VgaSystem* system = DriverSingleton->FindSystem(local_);
    ASSERT_NE(nullptr, system);
    const long record = Address(system->GetBuffer(buffer));
    EXPECT_EQ(0, ControlError(display, 3095, record));
    EXPECT_EQ(record, Inquire(display, 3095));
    EXPECT_EQ(0, ControlError(display, 3095, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayControlTest, EffectsOnTheOwnWindow) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_NE(nullptr, window);

    EXPECT_EQ(0, ControlError(display, 3024, 0x800));
    EXPECT_EQ(0, Inquire(display, 3024) & 0x800);
    EXPECT_EQ(0, ControlError(display, 3024, 0x1000));
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (bits > 8) {
        EXPECT_EQ(0x2000, Inquire(display, 3024));
    }

    static const char kTitle[] = "abc";
    EXPECT_EQ(0, ControlError(display, 3119, Address(kTitle)));
    char text[16] = {};
    GetWindowTextA(window, text, sizeof(text));
    EXPECT_STREQ("abc", text);
    static const char kRemoteTitle[] = "remote";
    qor::Packet700 remote(0x6008, 2, static_cast<uint32_t>(local_));
    remote.PutId(0, display);
    remote.PutAddress(1, kRemoteTitle);
    ASSERT_TRUE(commands_.Send(remote));
    EXPECT_EQ(1, remote.Status());
    GetWindowTextA(window, text, sizeof(text));
    EXPECT_STREQ("remote", text);
    qor::Packet700 unknown(0x6009, 1, static_cast<uint32_t>(local_));
    unknown.PutId(0, display);
    ASSERT_TRUE(commands_.Send(unknown));
    EXPECT_EQ(-1, unknown.Status() | 2) << "an unknown remote function is not supported";

    EXPECT_EQ(0, ControlError(display, 3053, -9999));
    EXPECT_NE(0, GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(0, ControlError(display, 3053, -9997));
    EXPECT_EQ(0, GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    EXPECT_EQ(0, ControlError(display, 3202, -9999));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(0, Inquire(display, 3202));
    EXPECT_EQ(0, ControlError(display, 3202, -9997));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(1, Inquire(display, 3202));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayControlTest, PreviousValues) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    DisplayWindow* w = Object(display);
    ASSERT_NE(nullptr, w);
    long previous = 12345;
    EXPECT_EQ(1, w->Control(3075, 0, 1, &previous));
    EXPECT_EQ(1, previous);
    EXPECT_EQ(1, w->alignStepX_);
    EXPECT_EQ(0, w->alignAdjustX_);
    EXPECT_EQ(1, w->Control(3052, 1, 1, &previous));
    EXPECT_EQ(-9997, w->ctl3052_);
    EXPECT_EQ(1, w->Control(3068, -9997, 1, &previous));
    const HPALETTE palette = w->palette_;
    EXPECT_EQ(1, w->Control(3068, -9997, 1, &previous));
    EXPECT_EQ(-9997, previous);
    EXPECT_EQ(palette, w->palette_) << "the palette was rebuilt";
    EXPECT_EQ(0, w->Control(3999, 0, 1, &previous));
    EXPECT_EQ(-9997, previous) << "an unknown type leaves previous alone";
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayControlTest, HardwarePanAndZoomThroughTheDisplayDriver) {
    const long display = Display();
    ASSERT_EQ(0, ControlError(display, 3005, -9997));
    ASSERT_EQ(0, ControlError(display, 3004, -9997));
    EXPECT_EQ(9032, ViewError(0x0403, display, 2, 2)) << "no escape";
    EXPECT_EQ(9031, ViewError(0x0404, display, 10, 20)) << "no escape";

    test::ScriptedDisplayDriver driver;
    driver.Answer(0x4F5354E9, [](const void*, int, void*, int) { return 1; });
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    struct Case {
        long x, y, error;
    } zooms[] = {{2, 4, 2332}, {3, 3, 2332}, {4, 4, 0}};
    for (const Case& c : zooms) {
        SCOPED_TRACE(c.x * 10 + c.y);
        EXPECT_EQ(c.error, ViewError(0x0403, display, c.x, c.y));
    }
    EXPECT_EQ(1, driver.Calls(0x4F5354E9));
    const std::vector<unsigned char> sent = driver.LastInput(0x4F5354E9);
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ(4, sent[0] | sent[1] << 8 | sent[2] << 16 | sent[3] << 24);
    EXPECT_EQ(4, Inquire(display, 3002));
    EXPECT_EQ(0, ViewError(0x0404, display, 100, 50));
    EXPECT_EQ(100, Inquire(display, 3000));
    EXPECT_EQ(50, Inquire(display, 3001));
    EXPECT_EQ(0, driver.OpenDisplayDcs());
    SetCursorPos(cursor.x, cursor.y);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

}  // namespace

namespace {

// The display driver's image region: control 3197 sends the image's screen rectangle (or
// zeros) with the set escape, inquiry 3198 asks whether the driver keeps one; both need the
// driver to answer, which Wine's never does.
TEST_F(DisplayControlTest, ImageRegionOfTheDisplayDriver) {
    const long display = Display();
    EXPECT_EQ(0, Inquire(display, 3198)) << "Wine's display driver has no image region";
    EXPECT_EQ(0, ControlError(display, 3197, -9997));
    test::ScriptedDisplayDriver script;
    const int32_t yes = 1;
    script.Answer(0x4F535521, nullptr, 0);
    script.Answer(0x4F535524, nullptr, 0);
    script.Answer(0x4F535522, yes);
    EXPECT_EQ(1, Inquire(display, 3198));
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    ASSERT_EQ(1, Select(display, buffer));
    const int32_t rect[4] = {Inquire(display, 3111), Inquire(display, 3112),
                             Inquire(display, 3113), Inquire(display, 3114)};
    EXPECT_EQ(0, ControlError(display, 3197, -9997));
    std::vector<unsigned char> sent = script.LastInput(0x4F535521);
    ASSERT_EQ(28u, sent.size());
    const auto* words = reinterpret_cast<const int32_t*>(sent.data());
    EXPECT_EQ(1, words[0]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect[i], words[i + 1]) << i;
    }
    EXPECT_EQ(1, script.Calls(0x4F535524));
    EXPECT_EQ(0, ControlError(display, 3197, -9999));
    sent = script.LastInput(0x4F535521);
    ASSERT_EQ(28u, sent.size());
    EXPECT_EQ(std::vector<unsigned char>(28, 0), sent);
    EXPECT_EQ(1, script.Calls(0x4F535524));
    script.Answer(0x4F535522, int32_t{0});
    EXPECT_EQ(0, Inquire(display, 3198));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

// Without a registration with the system-hook DLL: control 3170 takes only "none" and the
// default, inquiry 3170 answers -1; a window of the driver's own is one continuous clip list
// (3158) and no Visual Basic form (3205).
TEST_F(DisplayControlTest, HookOptionsAndClipModeWithoutTheHookDll) {
    const long display = Display();
    EXPECT_EQ(0, ControlError(display, 3170, -1));
    EXPECT_EQ(0, ControlError(display, 3170, 0x10000000));
    EXPECT_EQ(2243, ControlError(display, 3170, 5));
    EXPECT_EQ(-1, Inquire(display, 3170));
    EXPECT_EQ(3, Inquire(display, 3158));
    EXPECT_EQ(0, Inquire(display, 3205));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

}  // namespace
