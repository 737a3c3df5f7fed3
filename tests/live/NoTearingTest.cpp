// The no-tearing triple buffer of a TV or dual-screen display, worked on a display state
// directly: an ordinary display of the system stands in for the board output's child display,
// and a grab completes when the grab buffer is written through the core, whose modified hook
// (0x2000000) is the end-of-grab hook. Video memory is Wine's system memory behind the
// DirectDraw interposer.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "live/LiveFixture.h"
#include "live/geometry/GeometryRecord.h"
#include "live/state/DisplayState.h"
#include "live/state/NoTearingBuffers.h"
#include "support/DDrawInterposer.h"
#include "support/QorIniFile.h"

namespace {

constexpr long kDefault = 0x10000000;
constexpr long kChildRequest = 0x4000000;
constexpr long kSizeX = 64;
constexpr long kSizeY = 48;
// A mono image buffer as a DirectDraw surface in video memory.
constexpr long kGrabInVideoMemory = 0x880204;
// The VGA's own DIB, in host memory.
constexpr long kGrabInHostMemory = 0x400204;

class NoTearingTest : public test::LiveFixture {
protected:
    void SetUp() override {
        test::LiveFixture::SetUp();
        ASSERT_TRUE(ini_.Remove());
        interposer_.reset(new test::DDrawInterposer(GetModuleHandleA(nullptr)));
        ASSERT_TRUE(interposer_->Installed());
        interposer_->MakeVideoMemoryInSystemMemory();
        interposer_->ReportVideoMemoryCaps();
        // Zoom limits 0.5 to 4.0 for the zoom check.
        interposer_->AddOverlayCaps(1, 500, 4000);
        OpenSystem();
        state_.reset(new DisplayState(nullptr));
        // An ordinary display, as a child display's request keeps the automatic kinds away.
        ASSERT_NE(0, CoreDispAlloc(system_, kDefault, "M_DEFAULT", kChildRequest, &child_));
    }
    void TearDown() override {
        // Before the child and the grab buffer go: what it still holds goes with it.
        state_.reset();
        if (child_ != 0) {
            EXPECT_EQ(1, CoreDispFree(child_));
        }
        if (grab_ != 0) {
            EXPECT_EQ(1, CoreBufFree(grab_));
        }
        if (mapped_) {
            EXPECT_EQ(1, QorTestUnmapPhysical(0x10000));
        }
        test::LiveFixture::TearDown();
        interposer_.reset();
        ini_.Remove();
    }

    // The state's grab buffer; its field kind (5079) as the grab would leave it.
    void MakeGrab(long attribute, long fieldKind = 3) {
        ASSERT_NE(0, CoreBufAllocBands(system_, 1, kSizeX, kSizeY, 8, attribute, &grab_)) << Error();
        ASSERT_EQ(1, CoreBufControl(grab_, 5079, fieldKind));
        state_->grabBuffer_ = grab_;
    }
    // A grab completes with every pixel `value`.
    void Grab(uint8_t value) {
        std::vector<uint8_t> pixels(kSizeX * kSizeY, value);
        ASSERT_EQ(1, CoreBufPut(grab_, pixels.data()));
    }
    // The grab-sized top left of a buffer (the triple buffers have the child's size).
    static std::vector<uint8_t> Pixels(long buffer) {
        const long sizeX = CoreBufInquire(buffer, 1002, nullptr);
        const long sizeY = CoreBufInquire(buffer, 1003, nullptr);
        if (sizeX < kSizeX || sizeY < kSizeY) {
            return {};
        }
        std::vector<uint8_t> all(static_cast<size_t>(sizeX * sizeY), 0xEE);
        CoreBufGet(buffer, all.data());
        std::vector<uint8_t> pixels;
        for (long y = 0; y < kSizeY; ++y) {
            pixels.insert(pixels.end(), all.begin() + y * sizeX, all.begin() + y * sizeX + kSizeX);
        }
        return pixels;
    }
    // The buffers selected on the child display, in order, as the core's log shows them.
    std::vector<long> SelectionsOnChild(const std::string& log) const {
        std::vector<long> selected;
        const std::string call = "CoreDispSelect(" + Hex(child_) + ", ";
        for (size_t at = log.find(call); at != std::string::npos; at = log.find(call, at + 1)) {
            selected.push_back(std::strtoul(log.c_str() + at + call.size(), nullptr, 0));
        }
        return selected;
    }
    std::string HookCall(long eventType) const {
        return "CoreBufHookFunction(" + Hex(grab_) + ", " + Hex(eventType) + ", ";
    }
    static long HooksOn(long buffer) {
        QorTestBufferInfo info = {};
        QorTestGetBufferInfo(buffer, &info);
        return info.hooks;
    }
    // A driver buffer that is gone answers no size.
    static bool Freed(long buffer) {
        const bool gone = CoreBufInquire(buffer, 1002, nullptr) == 0;
        Error();
        return gone;
    }

    // Physical addresses read as the host addresses they are.
    void IdentityMap() {
        ASSERT_NE(nullptr, QorTestMapPhysical(0x10000, 0x7FFE0000, reinterpret_cast<void*>(0x10000)));
        mapped_ = true;
    }

    test::QorIniFile ini_;
    std::unique_ptr<test::DDrawInterposer> interposer_;
    bool mapped_ = false;
    long child_ = 0;
    long grab_ = 0;
    std::unique_ptr<DisplayState> state_;
};

TEST_F(NoTearingTest, ATvChildRotatesThroughThreeBuffers) {
    MakeGrab(kGrabInVideoMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    QorTestClearLog();
    ASSERT_TRUE(buffers.Start(*state_)) << CoreLog();
    EXPECT_NE(std::string::npos, CoreLog().find(HookCall(0x2000000))) << CoreLog();
    // In video memory, with the grab's format and layout, at the child's size.
    const long childX = CoreDispInquire(child_, 0x20000000, nullptr);
    const long childY = CoreDispInquire(child_, 1003, nullptr);
    const std::string alloc = "CoreBufAllocBands(" + Hex(system_) + ", 1, " +
                              std::to_string(childX) + ", " + std::to_string(childY) +
                              ", 8, 0x008C0224, ";
    EXPECT_EQ(3, Count(CoreLog(), alloc)) << CoreLog();
    const long made[3] = {buffers.Buffer(0), buffers.Buffer(1), buffers.Buffer(2)};
    for (long buffer : made) {
        ASSERT_NE(0, buffer);
        EXPECT_NE(0, CoreBufInquire(buffer, 1010, nullptr) & 0x80000);
        EXPECT_EQ(0, CoreBufInquire(buffer, 0x40000000, nullptr) % 256);
    }
    EXPECT_NE(made[0], made[1]);
    EXPECT_NE(made[1], made[2]);
    EXPECT_EQ(0, NoTearingFrameCounter());

    QorTestClearLog();
    for (uint8_t frame = 0; frame < 4; ++frame) {
        Grab(static_cast<uint8_t>(10 + frame));
        SCOPED_TRACE(frame);
        EXPECT_EQ(std::vector<uint8_t>(kSizeX * kSizeY, 10 + frame), Pixels(made[frame % 3]));
    }
    const std::vector<long> expected = {made[0], made[1], made[2], made[0]};
    EXPECT_EQ(expected, SelectionsOnChild(CoreLog())) << CoreLog();
    EXPECT_EQ(4, NoTearingFrameCounter());
    EXPECT_EQ(0, Error()) << CoreLog();

    QorTestClearLog();
    buffers.Stop();
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find(HookCall(0x6000000))) << log;
    EXPECT_EQ(0, HooksOn(grab_));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, buffers.Buffer(i));
        EXPECT_TRUE(Freed(made[i])) << i;
    }
    EXPECT_EQ(0, NoTearingFrameCounter());
    EXPECT_EQ(0, CoreDispInquire(child_, 3006, nullptr)) << "the child shows no freed buffer";
    QorTestClearLog();
    Grab(99);
    EXPECT_TRUE(SelectionsOnChild(CoreLog()).empty()) << "no hook is left: " << CoreLog();
}

TEST_F(NoTearingTest, ADualScreenChildShowsItsOneBufferOnTheFirstFrameOnly) {
    MakeGrab(kGrabInVideoMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, false, true, false);
    ASSERT_TRUE(buffers.Start(*state_));
    const long only = buffers.Buffer(0);
    ASSERT_NE(0, only);
    EXPECT_EQ(0, buffers.Buffer(1));
    EXPECT_EQ(0, buffers.Buffer(2));
    QorTestClearLog();
    for (uint8_t frame = 0; frame < 3; ++frame) {
        Grab(static_cast<uint8_t>(20 + frame));
        EXPECT_EQ(std::vector<uint8_t>(kSizeX * kSizeY, 20 + frame), Pixels(only)) << int{frame};
    }
    EXPECT_EQ(std::vector<long>{only}, SelectionsOnChild(CoreLog())) << CoreLog();
    buffers.Stop();
    EXPECT_TRUE(Freed(only));
}

// Paused, every frame is still copied, but the child is shown the buffer written two frames
// before; resuming shows the one that was due.
TEST_F(NoTearingTest, APausedRotationShowsTheBufferBehindTheOneWritten) {
    MakeGrab(kGrabInVideoMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    ASSERT_TRUE(buffers.Start(*state_));
    const long made[3] = {buffers.Buffer(0), buffers.Buffer(1), buffers.Buffer(2)};
    Grab(1);
    Grab(2);
    buffers.SetPaused(false);
    EXPECT_EQ(0, NoTearingFrameCounter());
    const struct {
        uint8_t value;
        std::vector<long> shown;
    } frames[] = {
        {3, {}},         // counter 0: nothing shown yet
        {4, {made[0]}},  // counter 1 writes buffer 1 and shows 0
        {5, {made[1]}},  // counter 2 writes buffer 2 and shows 1
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(int{frame.value});
        QorTestClearLog();
        Grab(frame.value);
        EXPECT_EQ(frame.shown, SelectionsOnChild(CoreLog())) << CoreLog();
    }
    EXPECT_EQ(std::vector<uint8_t>(kSizeX * kSizeY, 5), Pixels(made[2]));
    QorTestClearLog();
    buffers.SetPaused(true);
    EXPECT_EQ(std::vector<long>{made[2]}, SelectionsOnChild(CoreLog())) << CoreLog();
    buffers.Stop();
}

TEST_F(NoTearingTest, FieldsAlternateAndTheirControlsStartAtTheThirdField) {
    MakeGrab(kGrabInVideoMemory, 1);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    ASSERT_TRUE(buffers.Start(*state_));
    const long made[3] = {buffers.Buffer(0), buffers.Buffer(1), buffers.Buffer(2)};
    const std::string control = "CoreDispControl(" + Hex(child_) + ", ";
    const struct {
        long kind;
        long counterAfter;
        std::string sent;  // the field control, empty for none
    } fields[] = {
        {1, 1, ""},
        {2, 2, ""},
        {2, 2, ""},  // the same kind again: skipped, and the last kind forgotten
        {2, 3, "1037, " + Hex(made[0]) + ")"},
        {1, 4, "1038, " + Hex(made[1]) + ")"},
        {2, 5, "1037, " + Hex(made[2]) + ")"},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.counterAfter);
        ASSERT_EQ(1, CoreBufControl(grab_, 5079, field.kind));
        QorTestClearLog();
        Grab(7);
        const std::string log = CoreLog();
        EXPECT_EQ(field.counterAfter, NoTearingFrameCounter());
        if (field.sent.empty()) {
            EXPECT_EQ(std::string::npos, log.find(control + "103")) << log;
        } else {
            EXPECT_NE(std::string::npos, log.find(control + field.sent)) << log;
        }
        EXPECT_TRUE(SelectionsOnChild(log).empty()) << "fields are not selected: " << log;
        Error();  // the stand-in display refuses the board output's field controls
    }
    buffers.Stop();
}

TEST_F(NoTearingTest, AGrabBufferOutsideVideoMemoryFallsBackToOneBuffer) {
    MakeGrab(kGrabInHostMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    QorTestClearLog();
    EXPECT_FALSE(buffers.Start(*state_));
    EXPECT_EQ(std::string::npos, CoreLog().find("CoreBufHookFunction")) << CoreLog();
    EXPECT_EQ(0, buffers.Buffer(0));

    // Live: Start is tried and the single buffer taken. The child's system owns the grab
    // buffer, so buffer 0 is the grab buffer itself.
    state_->liveEnabled_ = 1;
    QorTestClearLog();
    buffers.Select(*state_);
    EXPECT_EQ(grab_, buffers.Buffer(0));
    EXPECT_TRUE(buffers.Borrowed());
    EXPECT_FALSE(buffers.HookInstalled());
    EXPECT_EQ(std::vector<long>{grab_}, SelectionsOnChild(CoreLog())) << CoreLog();
    EXPECT_EQ(qor::LocalNumberOf(grab_), CoreDispInquire(child_, 3006, nullptr)) << CoreLog();

    QorTestClearLog();
    buffers.Deselect(0);
    EXPECT_NE(std::string::npos, CoreLog().find("CoreDispDeselect(" + Hex(child_) + ", "))
        << CoreLog();
    EXPECT_EQ(0, CoreDispInquire(child_, 3006, nullptr));
    buffers.FreeBuffers();
    EXPECT_EQ(0, buffers.Buffer(0));
    EXPECT_FALSE(Freed(grab_)) << "a borrowed grab buffer stays";
}

// Once Start has hooked the grab buffer, a buffer that cannot be made takes the hook away
// again: a hook left behind would select the empty slots on the child, deselecting it.
TEST_F(NoTearingTest, AStartThatCannotMakeItsBuffersRemovesItsHook) {
    MakeGrab(kGrabInVideoMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    Grab(5);  // some buffer shown on the child before
    ASSERT_EQ(1, CoreDispSelect(child_, grab_));
    // The child follows what is written into the buffer it shows: that hook is the core's.
    const long hooksBefore = HooksOn(grab_);
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufAllocBands", 1, 0));
    QorTestClearLog();
    EXPECT_FALSE(buffers.Start(*state_));
    const std::string log = CoreLog();
    const size_t hooked = log.find(HookCall(0x2000000));
    EXPECT_NE(std::string::npos, hooked) << log;
    EXPECT_NE(std::string::npos, log.find(HookCall(0x6000000), hooked)) << log;
    EXPECT_FALSE(buffers.HookInstalled());
    EXPECT_EQ(hooksBefore, HooksOn(grab_));
    QorTestClearLog();
    Grab(6);
    EXPECT_TRUE(SelectionsOnChild(CoreLog()).empty()) << CoreLog();
    EXPECT_EQ(qor::LocalNumberOf(grab_), CoreDispInquire(child_, 3006, nullptr));

    // The selection then shows the grab buffer alone.
    state_->childControl_ = 1;
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufAllocBands", 1, 0));
    buffers.Select(*state_);
    EXPECT_EQ(grab_, buffers.Buffer(0));
    EXPECT_TRUE(buffers.Borrowed());
    buffers.Stop();
}

// Wine's surfaces start 0x30 bytes into their blocks, so with their physical addresses known
// none lies on a 256-byte boundary, whatever padding goes before it.
TEST_F(NoTearingTest, ABufferOffA256ByteBoundaryFailsStartAfterFourPads) {
    IdentityMap();
    MakeGrab(kGrabInVideoMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    QorTestClearLog();
    EXPECT_FALSE(buffers.Start(*state_));
    const std::string log = CoreLog();
    const std::string pad = "CoreBufAllocBands(" + Hex(system_) + ", 3, ";
    size_t at = 0;
    for (long width : {128, 256, 512, 1024}) {
        at = log.find(pad + std::to_string(width) + ", 1, 8, ", at);
        EXPECT_NE(std::string::npos, at) << width << ": " << log;
    }
    EXPECT_EQ(std::string::npos, log.find(pad + "2048, ")) << log;
    EXPECT_NE(std::string::npos, log.find(HookCall(0x6000000))) << log;
    EXPECT_EQ(0, HooksOn(grab_));
    EXPECT_EQ(0, buffers.Buffer(0));
    Error();
}

TEST_F(NoTearingTest, KeepAliveLeavesTheChildShowingOnADeselectWithFlag2) {
    ini_.Write({{"KeepAuxiliaryDisplayAlive", "1"}});
    MakeGrab(kGrabInHostMemory);
    NoTearingBuffers kept;
    ASSERT_TRUE(kept.KeepAlive());
    kept.SetChildForTest(child_, true, false, false);
    kept.Select(*state_);
    const long shown = qor::LocalNumberOf(grab_);
    ASSERT_EQ(shown, CoreDispInquire(child_, 3006, nullptr));
    kept.Deselect(2);
    EXPECT_EQ(shown, CoreDispInquire(child_, 3006, nullptr));
    kept.Deselect(0);
    EXPECT_EQ(0, CoreDispInquire(child_, 3006, nullptr));
    kept.FreeBuffers();
}

// Completes grabs on a thread of its own until told to stop.
class Grabber {
public:
    explicit Grabber(long grab) : grab_(grab) {
        thread_ = CreateThread(nullptr, 0, &Grabber::Run, this, 0, nullptr);
    }
    ~Grabber() { Join(); }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    bool Started() const { return thread_ != nullptr; }
    // Waits (bounded) until at least `count` grabs completed.
    bool WaitFor(long count) const {
        for (int turn = 0; turn < 10000 && grabs_.load() < count; ++turn) {
            Sleep(1);
        }
        return grabs_.load() >= count;
    }
    long Grabs() const { return grabs_.load(); }
    // True when the thread ended in time.
    bool Join() {
        if (thread_ == nullptr) {
            return true;
        }
        stop_.store(true);
        const bool ended = WaitForSingleObject(thread_, 30000) == WAIT_OBJECT_0;
        CloseHandle(thread_);
        thread_ = nullptr;
        return ended;
    }

private:
    static DWORD WINAPI Run(void* data) {
        auto* self = static_cast<Grabber*>(data);
        std::vector<uint8_t> pixels(kSizeX * kSizeY, 0);
        while (!self->stop_.load()) {
            pixels.assign(pixels.size(), static_cast<uint8_t>(self->grabs_.load()));
            CoreBufPut(self->grab_, pixels.data());
            self->grabs_.fetch_add(1);
        }
        return 0;
    }

    long grab_;
    HANDLE thread_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<long> grabs_{0};
};

// The hook runs on the grabbing thread while a command thread starts, stops and frees: the
// hook never copies into or selects a buffer that is being freed, and Stop waits for it.
TEST_F(NoTearingTest, GrabsRacingWithStartsStopsAndFrees) {
    MakeGrab(kGrabInVideoMemory);
    NoTearingBuffers& buffers = state_->noTearing_;
    buffers.SetChildForTest(child_, true, false, false);
    const int surfaces = test::DDrawInterposer::LiveSurfaces();
    Grabber grabber(grab_);
    ASSERT_TRUE(grabber.Started());
    ASSERT_TRUE(grabber.WaitFor(1));
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(buffers.Start(*state_)) << round;
        const long before = grabber.Grabs();
        ASSERT_TRUE(grabber.WaitFor(before + 2)) << round;
        switch (round % 3) {
        case 0: buffers.FreeBuffers(); break;
        case 1: buffers.DeleteCopiers(); break;
        default: buffers.RebuildCopiers(); break;
        }
        buffers.Stop();
        QorTestClearLog();
    }
    EXPECT_TRUE(grabber.Join());
    EXPECT_EQ(0, HooksOn(grab_));
    EXPECT_EQ(surfaces, test::DDrawInterposer::LiveSurfaces()) << "a buffer was left";
    Error();
}

// A display's state deleted while grabs complete: its hook, on its way in the core, never
// enters the object once the destructor has begun.
TEST_F(NoTearingTest, AnObjectDestroyedWhileGrabsCompleteIsNeverEntered) {
    MakeGrab(kGrabInVideoMemory);
    const int surfaces = test::DDrawInterposer::LiveSurfaces();
    Grabber grabber(grab_);
    ASSERT_TRUE(grabber.Started());
    for (int round = 0; round < 20; ++round) {
        auto* buffers = new NoTearingBuffers;
        buffers->SetChildForTest(child_, true, false, false);
        ASSERT_TRUE(buffers->Start(*state_)) << round;
        const long before = grabber.Grabs();
        ASSERT_TRUE(grabber.WaitFor(before + 1)) << round;
        delete buffers;
        QorTestClearLog();
    }
    EXPECT_TRUE(grabber.Join());
    EXPECT_EQ(0, HooksOn(grab_));
    EXPECT_EQ(surfaces, test::DDrawInterposer::LiveSurfaces()) << "a buffer was left";
    Error();
}

// The board's zoom limits (0.5 and 4.0 here) bound both zooms from below and zoom X alone
// from above.
TEST_F(NoTearingTest, TheZoomCheckFollowsTheBoardLimits) {
    ASSERT_EQ(4000, CoreDispInquire(child_, 3195, nullptr));
    const struct {
        long zoomX, zoomY;
        bool valid;
    } cases[] = {
        {1, 1, true}, {4, 4, true}, {-2, -2, true}, {8, 1, false},
        {1, 8, true}, {-4, 1, false}, {1, -4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoomX << ", " << c.zoomY);
        ASSERT_EQ(1, CoreDispZoom(child_, c.zoomX, c.zoomY));
        EXPECT_EQ(c.valid, IsNoTearingZoomValid(child_));
    }
    EXPECT_EQ(0, Error());
    EXPECT_FALSE(System()->IsNoTearingGeometryValid()) << "no live grab runs";
}

TEST(NoTearingGeometryTest, TheLiveWindowMustHaveTheLiveSizeAndFitTheZoomedSource) {
    GeometryRecord geometry;
    geometry.axisX.sourceSize = 50;
    geometry.axisY.sourceSize = 40;
    const SIZE window = {100, 80};
    const struct {
        unsigned char said;
        const SIZE* record;
        long liveWidth, liveHeight;
        double zoom;
        bool valid;
    } cases[] = {
        {1, nullptr, 1, 1, 1.0, true},       // the context says so
        {0, nullptr, 100, 80, 2.0, false},   // no live window
        {0, &window, 100, 80, 2.0, true},
        {0, &window, 100, 81, 2.0, false},   // not the live size
        {0, &window, 100, 80, 1.99, false},  // 50 x 1.99 truncates to 99
        {0, &window, 100, 80, 3.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.said} << " " << c.liveHeight << " " << c.zoom);
        NoTearingLiveWindow live;
        live.geometryValid = c.said;
        live.windowRecord = c.record;
        live.liveWidth = c.liveWidth;
        live.liveHeight = c.liveHeight;
        geometry.axisX.zoom = geometry.axisY.zoom = c.zoom;
        EXPECT_EQ(c.valid, IsNoTearingGeometryValid(live, geometry));
    }
}

}  // namespace
