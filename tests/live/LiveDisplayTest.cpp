// The live display engine end to end, as an application drives it: buffers selected into
// extended displays and updated through the command interface, what the library display's
// window shows (a 32-bit desktop shows 8-bit v as RGB(v, v, v)) through each view mode, and a
// keying display that goes into direct mode by itself, whose overlay memory and rectangle pairs
// follow the updates, zooms and window events; on an 8-bit desktop the key through the palette.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/WindowEventRecord.h"
#include "display/DisplayFixture.h"
#include "live/KeyingDisplayFixture.h"
#include "live/state/DisplayState.h"
#include "standins/core/app/CommandPacket.h"
#include "support/HiddenModule.h"

namespace {

using test::SentPair;
using test::TakePairs;

constexpr long kDefault = 0x10000000;
constexpr long kAfter = 0x10000002;
constexpr long kDirectPath = 0x80000;
constexpr long kBufferPath = 0x100000;
constexpr long kHost = 0x204;
constexpr long kSigned8 = static_cast<long>(0x80000008u);
constexpr long kFloat = static_cast<long>(0xC0000020u);

// A buffer of `system` of one band holding value(x, y) in elements of `type`; 0 when refused.
template <typename F>
long MakeBuffer(long system, long sizeX, long sizeY, long type, long attribute, F value) {
    long id = 0;
    CoreBufAllocBands(system, 1, sizeX, sizeY, type, attribute, &id);
    if (id == 0) {
        return 0;
    }
    const size_t bytes = (type & 0xFF) / 8;
    std::vector<uint8_t> raw(static_cast<size_t>(sizeX * sizeY) * bytes);
    for (long y = 0; y < sizeY; ++y) {
        for (long x = 0; x < sizeX; ++x) {
            const double v = value(x, y);
            uint8_t* at = raw.data() + static_cast<size_t>(y * sizeX + x) * bytes;
            if (type == kFloat) {
                const float f = static_cast<float>(v);
                std::memcpy(at, &f, 4);
            } else {
                const uint32_t word = static_cast<uint32_t>(static_cast<int64_t>(v));
                std::memcpy(at, &word, bytes);
            }
        }
    }
    EXPECT_EQ(1, CoreBufPut(id, raw.data()));
    return id;
}

// The buffer's memory, written behind the core's back as a grabber would.
[[maybe_unused]] uint8_t* Memory(long buffer, long* pitch) {
    *pitch = test::InquireBuffer(buffer, 0x08000000);
    return reinterpret_cast<uint8_t*>(
        static_cast<uintptr_t>(static_cast<uint32_t>(test::InquireBuffer(buffer, static_cast<long>(0x80000000u)))));
}

// Regions that reach no pixel of a 64 x 48 buffer, as left, top, width, height; some overflow
// a 32-bit sum.
constexpr long kMax = 0x7FFFFFFF;
const RECT kOutside[] = {
    {100, 100, 4, 4}, {-8, -8, 4, 4}, {64, 0, 8, 8}, {0, 48, 8, 8}, {10, 10, -5, -5},
    {kMax - 16, 0, 32, 4}, {0, kMax - 16, 4, 32}, {kMax, kMax, kMax, kMax},
    {-kMax, 0, kMax, 4}, {0, 0, 0, 0}, {-kMax - 1, -kMax - 1, 4, 4},
};

uint8_t Pattern(long x, long y, long base = 0) {
    return static_cast<uint8_t>(((x + 3 * y) & 0xFF) + base);
}

// An extended display of a VGA system on Wine's one adapter: a plain one, shown by its library
// display L in L's own window.
class LiveDisplayTest : public test::LiveFixture {
protected:
    void TearDown() override {
        CloseDisplay();
        test::LiveFixture::TearDown();
    }

    // The display, the test's buffers and the system go; VEROD.DLL is in reach again.
    void CloseDisplay() {
        if (display_ != 0) {
            EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
            display_ = 0;
        }
        for (long buffer : buffers_) {
            EXPECT_EQ(1, CoreBufFree(buffer));
        }
        buffers_.clear();
        CloseSystem();
        hiding_.reset();
    }

    // With VEROD.DLL out of the driver's reach when `withoutVerod`; the system binds it on
    // first use.
    void OpenDisplay(bool withoutVerod = false) {
        if (withoutVerod) {
            hiding_.reset(new test::HiddenModule("VEROD.DLL"));
            ASSERT_TRUE(hiding_->Installed());
        }
        OpenSystem();
        const qor::app::DisplayAllocation made =
            driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
        ASSERT_NE(0, made.id);
        display_ = made.id;
        library_ = Inquire(3017);
        ASSERT_NE(0, library_);
    }
    template <typename F>
    long Buffer(long sizeX, long sizeY, long type, F value) {
        const long id = MakeBuffer(system_, sizeX, sizeY, type, kHost, value);
        EXPECT_NE(0, id) << "a buffer of type " << Hex(type);
        if (id != 0) {
            buffers_.push_back(id);
        }
        return id;
    }
    long Inquire(long item) const {
        int32_t value[2] = {0, 0};
        driver.InquireDisplay(local_, display_, item, value);
        return value[0];
    }
    int32_t Select(long buffer) const {
        return driver.SelectDisplay(local_, display_, buffer != 0 ? qor::LocalNumberOf(buffer) : 0);
    }
    HWND Window() const {
        return reinterpret_cast<HWND>(
            static_cast<uintptr_t>(CoreDispInquire(library_, 3110, nullptr)));
    }
    // The window shows grey shown(x, y) at the image's pixel (x, y) for each point, row 0 at
    // the top (bounded wait for L's window thread to paint).
    template <typename F>
    void ExpectShown(const std::vector<POINT>& points, F shown) const {
        HWND window = Window();
        ASSERT_NE(nullptr, window);
        UpdateWindow(window);
        POINT origin = {CoreDispInquire(library_, 3111, nullptr),
                        CoreDispInquire(library_, 3112, nullptr)};
        ScreenToClient(window, &origin);
        for (const POINT& p : points) {
            const uint8_t v = static_cast<uint8_t>(shown(p.x, p.y));
            const COLORREF expected = RGB(v, v, v);
            EXPECT_EQ(expected, test::PaintedPixelAt(window, origin.x + p.x, origin.y + p.y, expected))
                << "at (" << p.x << ", " << p.y << ")";
        }
    }

    long display_ = 0;
    long library_ = 0;
    std::vector<long> buffers_;
    std::unique_ptr<test::HiddenModule> hiding_;
};

#ifndef DIVEDU_FAMILY_DEPTH8

// A 12-bit ramp in a 16-bit buffer: scaled over its range through VEROD.DLL, shifted by the
// eight bits above a byte without it.
TEST_F(LiveDisplayTest, ASixteenBitRampFollowsTheViewMode) {
    const struct {
        const char* name;
        bool withoutVerod;
        long mode, parameter, shift;
    } cases[] = {
        {"scaled through VEROD.DLL", false, 2, kDefault, 4},
        {"shifted without VEROD.DLL", true, 1, 8, 8},
    };
    const std::vector<POINT> points = {{0, 0}, {63, 0}, {0, 1}, {17, 23}, {5, 40}, {63, 63}};
    auto ramp = [](long x, long y) { return static_cast<double>(y * 64 + x); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenDisplay(c.withoutVerod));
        const long buffer = Buffer(64, 64, 16, ramp);
        ASSERT_NE(0, buffer);
        EXPECT_EQ(0, Error());
        QorTestClearLog();
        ASSERT_EQ(1, Select(buffer)) << "no error is left by the selection\n" << CoreLog();
        EXPECT_EQ(c.mode, Inquire(3182));
        EXPECT_EQ(c.parameter, Inquire(3183));
        ExpectShown(points, [&](long x, long y) { return (y * 64 + x) >> c.shift; });
        EXPECT_EQ(1, Select(0) & ~2);
        CloseDisplay();
    }
}

// Automatic scaling spreads a signed buffer's range over the bytes; a float buffer without
// VEROD.DLL is clipped to the range of 32-bit integers before it is copied.
TEST_F(LiveDisplayTest, SignedAndFloatBuffers) {
    ASSERT_NO_FATAL_FAILURE(OpenDisplay());
    const double values[4] = {-128, -1, 0, 127};
    const long signed8 = Buffer(64, 48, kSigned8, [&](long x, long) { return values[x % 4]; });
    ASSERT_NE(0, signed8);
    EXPECT_EQ(1, driver.ControlDisplay(local_, display_, 3182, 2) & ~2);
    ASSERT_EQ(1, Select(signed8) & ~2);
    EXPECT_EQ(2, Inquire(3182));
    const int shown[4] = {0, 127, 128, 255};
    ExpectShown({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {41, 30}, {62, 47}},
                [&](long x, long) { return shown[x % 4]; });
    EXPECT_EQ(1, Select(0) & ~2);
    CloseDisplay();

    ASSERT_NO_FATAL_FAILURE(OpenDisplay(true));
    const double floats[4] = {2.7, -5.0, 300.0, 1e30};
    const long buffer = Buffer(64, 48, kFloat, [&](long x, long) { return floats[x % 4]; });
    ASSERT_NE(0, buffer);
    QorTestClearLog();
    ASSERT_EQ(1, Select(buffer) & ~2);
    const std::string log = CoreLog();
    const std::string clip = "CoreBufClip(" + Hex(buffer) + ", ";
    const size_t clipped = log.find(clip);
    ASSERT_NE(std::string::npos, clipped) << log;
    const size_t end = log.find(')', clipped);
    const std::string line = log.substr(clipped, end + 1 - clipped);
    const std::string temporary = line.substr(clip.size(), 10);
    EXPECT_EQ(clip + temporary + ", 2, -1e+20, 1e+20, 4.29497e+09, 4.29497e+09)", line);
    EXPECT_NE(temporary, Hex(buffer));
    const size_t copied = log.find("CoreBufCopy(" + temporary + ", ");
    const size_t shifted = log.find("CoreBufShift(" + temporary + ", ");
    EXPECT_TRUE((copied != std::string::npos && copied > clipped) ||
                (shifted != std::string::npos && shifted > clipped))
        << "the clipped copy is what is converted\n" << log;
    EXPECT_EQ(1, Inquire(3182));
    EXPECT_EQ(0, Inquire(3183));
    const int clippedShown[4] = {2, 0, 255, 255};
    ExpectShown({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, [&](long x, long) { return clippedShown[x % 4]; });
    EXPECT_EQ(1, Select(0) & ~2);
}

// Updates of regions that reach no pixel of the buffer draw nothing, whatever their sums come
// to, and one that covers more than the buffer draws all of it; also where a deep buffer is
// drawn through its byte view (view mode 3 shows the bytes of a 16-bit buffer side by side).
TEST_F(LiveDisplayTest, RegionsOutsideTheBufferDrawNothing) {
    const struct {
        const char* name;
        long type, viewMode, shownWidth;
    } cases[] = {{"8 bits", 8, kDefault, 64}, {"16 bits shifted", 16, 1, 64},
                 {"16 bits plain", 16, 3, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        const long buffer = Buffer(64, 48, c.type, [](long x, long y) { return Pattern(x, y); });
        ASSERT_NE(0, buffer);
        if (c.viewMode != kDefault) {
            EXPECT_EQ(1, driver.ControlDisplay(local_, display_, 3182, c.viewMode) & ~2);
            EXPECT_EQ(1, driver.ControlDisplay(local_, display_, 3183, 0) & ~2);
        }
        ASSERT_EQ(1, Select(buffer) & ~2);
        const long right = c.shownWidth - 1;
        const std::vector<POINT> points = {{0, 0}, {right, 0}, {0, 47}, {right, 47}, {20, 20},
                                           {21, 20}};
        const long bytes = c.type / 8;
        const auto first = [&](long x, long y) {
            return c.shownWidth == 64 ? Pattern(x, y) : x % 2 == 0 ? Pattern(x / 2, y) : 0;
        };
        ExpectShown(points, first);
        long pitch = 0;
        uint8_t* memory = Memory(buffer, &pitch);
        ASSERT_NE(nullptr, memory);
        for (long y = 0; y < 48; ++y) {
            std::memset(memory + y * pitch, 0, static_cast<size_t>(64 * bytes));
        }
        for (const RECT& r : kOutside) {
            EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, r.left, r.top, r.right, r.bottom) & ~2);
        }
        ExpectShown(points, first);
        EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, -kMax, -kMax, kMax, kMax) & ~2);
        EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, 1, 1, kMax, kMax) & ~2);
        ExpectShown({{0, 0}, {0, 47}, {20, 0}}, first);
        ExpectShown({{right, 47}, {21, 20}, {1, 1}}, [](long, long) { return 0; });
        EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, 0, 0, kMax, kMax) & ~2);
        ExpectShown(points, [](long, long) { return 0; });
        EXPECT_EQ(1, Select(0) & ~2);
        CloseDisplay();
        Error();
    }
}

#endif

// A keying display on the maker's chip (KeyingDisplayFixture) with a host buffer of 64 x 48
// selected through the command interface: direct mode follows the selection by itself.
class LiveKeyingTest : public test::KeyingDisplayFixture {
protected:
    long SelectPattern() {
        const long buffer = MakeBuffer(system_, 64, 48, 8, kHost,
                                       [](long x, long y) { return Pattern(x, y); });
        EXPECT_NE(0, buffer);
        if (buffer != 0) {
            buffers_.push_back(buffer);
        }
        EXPECT_EQ(1, driver.SelectDisplay(local_, display_, qor::LocalNumberOf(buffer)) & ~2);
        return buffer;
    }
    DisplayState* State() const {
        return System() != nullptr ? System()->GetDisplayState(nullptr, display_, 1) : nullptr;
    }
    void ExpectOverlayHolds(long base) const {
        for (long y : {0L, 1L, 23L, 47L}) {
            const std::vector<uint8_t> row = OverlayRow(y);
            ASSERT_EQ(64u, row.size()) << "no mapped view";
            for (long x : {0L, 3L, 31L, 63L}) {
                EXPECT_EQ(Pattern(x, y, base), row[x]) << x << ", " << y;
            }
        }
    }
    static void Raise(long library, long event) {
        WindowEventRecord record{};
        record.event = static_cast<int32_t>(event);
        QorTestRaiseWindowEvent(library, kAfter, &record, 0);
    }
    std::string L() const { return Hex(library_); }
};

#ifndef DIVEDU_FAMILY_DEPTH8

TEST_F(LiveKeyingTest, TheFirstSelectionKeysTheWindowAndGoesIntoDirectMode) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    QorTestClearLog();
    SelectPattern();
    const std::string log = CoreLog();
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    ASSERT_NE(0, state->grabBuffer_);
    const std::string order[] = {
        "CoreDispControl(" + L() + ", 3066, 0x40000010)",
        "CoreDispControl(" + L() + ", 3102, -9999)",
        "CoreDispSelectWindow(" + L() + ", " + Hex(state->grabBuffer_) + ", 0)",
        "CoreDispControl(" + L() + ", 3024, 8192)",
        "CoreDispControl(" + L() + ", 3091, -9997)",
        "CoreBufAllocBands(" + AdapterSystem() + ", 1, 64, 48, 8, 0x40880234, ",
        "CoreDispAlloc(" + AdapterSystem() + ", 65, \"Q_DEFAULT\", 0x02000000, ",
    };
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = log.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\n" << log;
        at = found != std::string::npos ? found : at;
    }
    EXPECT_EQ(std::string::npos, log.find("CoreDispSelectLut(")) << "no LUT on a colour desktop";
    EXPECT_EQ(kDirectPath, Inquire(1021));
    const long slot = SlotDisplay();
    ASSERT_NE(0, slot);
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_EQ(2u, pairs.size()) << log;
    const std::vector<int32_t> image = ImageEdges();
    EXPECT_EQ(slot, pairs[0].display);
    EXPECT_EQ(slot, pairs[1].display);
    ExpectPair(pairs[0], {0, 0, 63, 48}, {image[0], image[1], image[2] - 1, image[3]});
    ExpectPair(pairs[1], {0, 0, 64, 48}, image);
    EXPECT_EQ(DD_OK, pairs[1].answer) << "the overlay was shown";
    ExpectOverlayHolds(0);
    EXPECT_EQ(0, Error()) << log;
}

// An update in direct mode rewrites whole groups of 4 pixels of the overlay's memory; the
// overlay shows the whole buffer already, so no pair goes.
TEST_F(LiveKeyingTest, AnUpdateInDirectModeRewritesAlignedColumns) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    const long buffer = SelectPattern();
    ASSERT_EQ(kDirectPath, Inquire(1021));
    TakePairs();
    long pitch = 0;
    uint8_t* memory = Memory(buffer, &pitch);
    ASSERT_NE(nullptr, memory);
    for (long y = 0; y < 48; ++y) {
        for (long x = 0; x < 64; ++x) {
            memory[y * pitch + x] = Pattern(x, y, 100);
        }
    }
    EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, 5, 0, 3, 2) & ~2);
    EXPECT_TRUE(TakePairs().empty());
    for (long y = 0; y < 3; ++y) {
        const std::vector<uint8_t> row = OverlayRow(y);
        ASSERT_EQ(64u, row.size());
        for (long x = 2; x < 10; ++x) {
            const bool rewritten = y < 2 && x >= 4 && x < 8;
            EXPECT_EQ(Pattern(x, y, rewritten ? 100 : 0), row[x]) << x << ", " << y;
        }
    }
    // Outside the buffer nothing is drawn and no pair goes; a region covering more than the
    // buffer draws all of it, with the whole buffer's pair.
    for (const RECT& r : kOutside) {
        SCOPED_TRACE(testing::Message() << r.left << ", " << r.top << ", " << r.right << ", "
                                        << r.bottom);
        EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, r.left, r.top, r.right, r.bottom) & ~2);
        EXPECT_EQ(Pattern(0, 20), OverlayRow(20)[0]);
        EXPECT_EQ(Pattern(63, 47), OverlayRow(47)[63]);
        EXPECT_TRUE(TakePairs().empty());
    }
    EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, -100, -100, kMax, kMax) & ~2);
    EXPECT_EQ(Pattern(0, 20, 100), OverlayRow(20)[0]);
    EXPECT_EQ(Pattern(63, 47, 100), OverlayRow(47)[63]);
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_EQ(1u, pairs.size());
    ExpectPair(pairs[0], {0, 0, 64, 48}, ImageEdges());
    EXPECT_EQ(0, Error()) << CoreLog();
}

// A zoom below the board's minimum takes the display out of direct mode at the next window
// change; the slot display hides the overlay. A LUT is refused: the 1-band buffer is shown
// through a 3-band display buffer.
TEST_F(LiveKeyingTest, AZoomOutLeavesDirectModeAtTheNextStateChange) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    SelectPattern();
    ASSERT_EQ(kDirectPath, Inquire(1021));
    const long slot = SlotDisplay();
    qor::Packet700 zoom(0x403, 3, local_);
    zoom.PutId(0, display_);
    zoom.PutInt(1, -2);
    zoom.PutInt(2, -2);
    driver.Send(zoom);
    QorTestClearLog();
    Raise(library_, 9);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    const std::string log = CoreLog();
    const size_t keyFill = log.find("CoreDispControl(" + L() + ", 3065, -9999)");
    const size_t direct = log.find("CoreDispControl(" + L() + ", 3091, -9999)", keyFill);
    const size_t hidden = log.find("CoreDispControl(" + Hex(slot) + ", 3185, 0)", direct);
    EXPECT_TRUE(keyFill != std::string::npos && direct != std::string::npos &&
                hidden != std::string::npos)
        << log;

    uint8_t lut[256] = {};
    qor::Packet700 packet(0x406, 5, local_);
    packet.PutId(0, display_);
    packet.PutInt(1, 1);
    packet.PutInt(2, 0);
    packet.PutInt(3, 256);
    packet.PutAddress(4, lut);
    driver.Send(packet);
    const std::vector<long> error = DriverError();
    EXPECT_EQ(247, error[0]);
    EXPECT_EQ(1, error[1]);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    Error();
}

// Event 7 names L's window thread; a paint after L's window moved sends the overlay's pair
// again, for the new place, and a paint where it stayed sends none.
TEST_F(LiveKeyingTest, WindowEventsKeepTheOverlayOnTheWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    SelectPattern();
    ASSERT_EQ(kDirectPath, Inquire(1021));
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    Raise(library_, 7);
    const long thread = Item(library_, 3153);
    EXPECT_NE(0, thread);
    EXPECT_EQ(static_cast<DWORD>(thread), state->windowThreadA_);
    EXPECT_EQ(kDirectPath, Inquire(1021));
    TakePairs();

    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(Item(library_, 3110)));
    ASSERT_NE(nullptr, window);
    RECT place = {0, 0, 0, 0};
    GetWindowRect(window, &place);
    const long before = Item(library_, 3141);
    const std::vector<int32_t> shown = ImageEdges();
    ASSERT_TRUE(SetWindowPos(window, nullptr, place.left + 7, place.top + 5, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_NE(before, Item(library_, 3141)) << "L's window moved";
    Raise(library_, 16);
    EXPECT_EQ(kDirectPath, Inquire(1021));
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_FALSE(pairs.empty());
    const std::vector<int32_t> moved = ImageEdges();
    EXPECT_NE(shown, moved);
    ExpectPair(pairs.back(), {0, 0, 64, 48}, moved);
    Raise(library_, 16);
    EXPECT_TRUE(TakePairs().empty()) << "the window stayed";
    ExpectOverlayHolds(0);
    Error();
}

#else

TEST_F(LiveKeyingTest, OnAPaletteDesktopTheKeyGoesThroughTheSystemPalette) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay({{"KeyingByFillWithConstantColorEnabled", "0"}}));
    SelectPattern();
    ASSERT_EQ(kDirectPath, Inquire(1021)) << CoreLog();
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    ASSERT_EQ(1, state->grabBands_) << "a 1-band display buffer";

    QorTestClearLog();
    const long key = 253;
    driver.SetDisplayKey(local_, display_, 1, 3, 255, key);
    const COLORREF colour = test::SystemColour(key);
    HDC screen = GetDC(nullptr);
    const COLORREF nearest = GetNearestColor(screen, colour);
    ReleaseDC(nullptr, screen);
    EXPECT_NE(std::string::npos,
              CoreLog().find("CoreDispControl(" + L() + ", 3066, " +
                             (nearest < 100000 ? std::to_string(nearest) : Hex(nearest)) + ")"))
        << CoreLog();
    uint8_t lut[3 * 256] = {};
    ASSERT_EQ(3, QorTestGetDisplayLut(library_, lut)) << CoreLog();
    test::ExpectKeyLut(lut, key, colour);
    EXPECT_EQ(kDirectPath, Inquire(1021));
    EXPECT_EQ(0, Error()) << CoreLog();
}

#endif

}  // namespace
