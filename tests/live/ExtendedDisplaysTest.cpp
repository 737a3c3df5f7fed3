// Extended displays: the kind a request makes (plain on Wine, keying behind a DirectDraw with
// overlays and a frame buffer it can reach), the refusals and the retry as a plain display, the
// search by format text, and what their frees give back: library displays, adapter systems and
// the driver itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <string>

#include "live/LiveFixture.h"
#include "live/state/DisplayState.h"
#include "live/surfaces/GrabSurfaceSet.h"
#include "support/DDrawInterposer.h"
#include "support/QorIniFile.h"
#include "support/ScriptedDisplayDriver.h"

namespace {

constexpr long kDefault = 0x10000000;
constexpr long kEnable = -9997;

class ExtendedDisplaysTest : public test::LiveFixture {
protected:
    void SetUp() override {
        test::LiveFixture::SetUp();
        ASSERT_TRUE(ini_.Remove());
    }
    void TearDown() override {
        test::LiveFixture::TearDown();
        interposer_.reset();
        if (mapped_) {
            QorTestUnmapPhysical(0x10000);
        }
        ini_.Remove();
    }

    // A DirectDraw with one overlay on the maker's chip, before the driver is made.
    void Overlays() {
        interposer_.reset(new test::DDrawInterposer(GetModuleHandleA(nullptr)));
        ASSERT_TRUE(interposer_->Installed());
        interposer_->AddOverlayCaps(1, 1000, 8000);
        interposer_->ReportDeviceIds(0x1E3D, 0x0540);
        interposer_->MakeVideoMemoryInSystemMemory();
    }
    // Physical addresses read as the host addresses they are, so the frame buffer is found.
    void IdentityMap() {
        ASSERT_NE(nullptr, QorTestMapPhysical(0x10000, 0x7FFE0000, reinterpret_cast<void*>(0x10000)));
        mapped_ = true;
    }

    qor::app::DisplayAllocation Alloc(long flags, const char* format = "M_DEFAULT",
                                      long number = kDefault) {
        const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, format, number, flags);
        // A refusal is recorded: the status then carries the error bit.
        EXPECT_EQ(1, made.status & ~2);
        return made;
    }
    long Inquire(long display, long item) {
        int32_t value[2] = {0, 0};
        driver.InquireDisplay(local_, display, item, value);
        return value[0];
    }
    long Library(long number) const {
        return qor::MakeLibraryId(qor::kTypeVga, local_, qor::kKindDisplay, number);
    }
    static long AdapterCount() {
        AdapterList* list = GetAdapterList();
        return list != nullptr ? list->RecordCount() : 0;
    }
    static long DisplayUses() {
        AdapterList* list = GetAdapterList();
        return list != nullptr ? list->DisplayUseCount() : -1;
    }
    // No display holds the adapter systems (none exist without an adapter list).
    static bool NoDisplayUses() { return DisplayUses() <= 0; }

    test::QorIniFile ini_;
    std::unique_ptr<test::DDrawInterposer> interposer_;
    bool mapped_ = false;
};

TEST_F(ExtendedDisplaysTest, OnWineADisplayIsPlainWithADefaultLibraryDisplay) {
    ini_.Write({{"EnhancedWindowTracking", "1"}});
    OpenSystem();
    // Without DirectDraw there is no adapter list, and no adapter systems to make.
    const long adapters = AdapterCount();
    QorTestClearLog();
    const qor::app::DisplayAllocation made = Alloc(0);
    EXPECT_EQ(2, made.id);
    EXPECT_EQ(0, DriverError()[0]);
    std::string log = CoreLog();
    const std::string adapterSystem = "CoreSysAlloc(\"\\\\.\\Q_SYSTEM_VGA\", ";
    EXPECT_EQ(adapters, Count(log, adapterSystem)) << log;
    if (adapters > 0) {
        EXPECT_NE(std::string::npos, log.find(adapterSystem + "0, 0x90000000, ")) << log;
        EXPECT_EQ(2, DisplayUses()) << "the display and its library display";
    }
    const long library = Library(1);
    EXPECT_NE(std::string::npos,
              log.find("CoreDispAlloc(" + Hex(system_) + ", 0, \"Q_DEFAULT\", 0x02100000, "))
        << log;
    EXPECT_NE(std::string::npos, log.find("CoreDispControl(" + Hex(library) + ", 3102, -9997)"))
        << log;
    EXPECT_EQ(0x01000080, Inquire(made.id, 1012));
    EXPECT_EQ(library, Inquire(made.id, 3017));
    EXPECT_EQ(0, Inquire(made.id, 1016));
    EXPECT_EQ(0x01000000, Inquire(made.id, 3029));

    QorTestClearLog();
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
    log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreDispFree(" + Hex(library) + ")")) << log;
    EXPECT_EQ(adapters, Count(log, "CoreSysFree(")) << log;
    if (adapters > 0) {
        EXPECT_TRUE(NoDisplayUses());
        EXPECT_EQ(0u, GetAdapterList()->AdapterSystem(0));
    }

    // The next allocation makes them again.
    QorTestClearLog();
    const qor::app::DisplayAllocation again = Alloc(0);
    EXPECT_NE(0, again.id);
    EXPECT_EQ(adapters, Count(CoreLog(), adapterSystem));
    EXPECT_EQ(1, driver.FreeDisplay(local_, again.id));
    EXPECT_EQ(0, System()->DisplayCount());
}

// A 16-colour desktop takes no display at all; the screen's DC goes back.
TEST_F(ExtendedDisplaysTest, ASixteenColourDesktopTakesNoDisplay) {
    OpenSystem();
    test::ScriptedDisplayDriver screen(GetModuleHandleA(nullptr));
    screen.SetDeviceCaps(BITSPIXEL, 4);
    for (long flags : {0L, 0x80L, 0x200000L}) {
        SCOPED_TRACE(flags);
        QorTestClearLog();
        const qor::app::DisplayAllocation made = Alloc(flags, "q_ntsc");
        EXPECT_EQ(0, made.id);
        EXPECT_EQ(288, DriverError()[0]);
        EXPECT_EQ(std::string::npos, CoreLog().find("CoreDispAlloc(")) << CoreLog();
    }
    EXPECT_EQ(0, System()->DisplayCount());
}

// Refused requests make nothing and are not tried again as plain displays.
TEST_F(ExtendedDisplaysTest, SurfaceRequestsThatTheSystemCannotServeAreRefused) {
    OpenSystem();
    struct Case {
        long flags;
        long code, sub1, sub2;
    };
#ifdef DIVEDU_FAMILY_WIN7
    const long keyingSub = 2;  // no DirectDraw at all
#else
    const long keyingSub = 3;  // DirectDraw without overlays
#endif
    const Case cases[] = {
        {0x40000000, 290, 2, 0},
        {0x2, 289, 1, keyingSub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        QorTestClearLog();
        const qor::app::DisplayAllocation made = Alloc(c.flags);
        EXPECT_EQ(0, made.id);
        const std::vector<long> error = DriverError();
        EXPECT_EQ(c.code, error[0]);
        EXPECT_EQ(c.sub1, error[1]);
        EXPECT_EQ(c.sub2, error[2]);
        // No second try as a plain display.
        EXPECT_EQ(std::string::npos, CoreLog().find("\"Q_DEFAULT\", 0x02100000")) << CoreLog();
        EXPECT_TRUE(NoDisplayUses());
        EXPECT_EQ(0, System()->DisplayCount());
    }
}

#ifndef DIVEDU_FAMILY_WIN7
TEST_F(ExtendedDisplaysTest, KeyingWithoutAReachableFrameBufferIsRetriedAsPlain) {
    Overlays();
    OpenSystem();
    const qor::app::DisplayAllocation keying = Alloc(0x2);
    EXPECT_EQ(0, keying.id);
    const std::vector<long> error = DriverError();
    EXPECT_EQ(292, error[0]);
    EXPECT_EQ(1, error[1]);
    EXPECT_EQ(2, error[2]);

    QorTestClearLog();
    const qor::app::DisplayAllocation made = Alloc(0);
    ASSERT_NE(0, made.id);
    EXPECT_EQ(0, DriverError()[0]) << "the keying refusal was left behind";
    EXPECT_EQ(0x01000080, Inquire(made.id, 1012));
    EXPECT_EQ(1, Count(CoreLog(), "CoreDispAlloc(")) << "the keying try stops before the core";
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
    EXPECT_TRUE(NoDisplayUses());
}

TEST_F(ExtendedDisplaysTest, WithOverlaysAndTheFrameBufferADisplayKeys) {
    Overlays();
    IdentityMap();
    OpenSystem();
    QorTestClearLog();
    const qor::app::DisplayAllocation made = Alloc(0, "M_RS170");
    ASSERT_NE(0, made.id);
    EXPECT_EQ(0, DriverError()[0]);
    EXPECT_EQ(0x01000002, Inquire(made.id, 1012));
    EXPECT_EQ(0, Inquire(made.id, 1016));
    const long library = Inquire(made.id, 3017);
    const std::string log = CoreLog();
    const std::string expected[] = {
        "CoreDispAlloc(" + Hex(system_) + ", 0, \"M_RS170\", 0x02100000, ",
        "CoreDispControl(" + Hex(library) + ", 3190, 15)",
        "CoreDispControl(" + Hex(library) + ", 3192, 15)",
        "CoreDispControl(" + Hex(library) + ", 3075, 4)",
        "CoreDispOverlayKey(" + Hex(library) + ", 1, 3, 255, 0x40000010)",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\n" << log;
        at = found != std::string::npos ? found : at;
    }
    long mode = 0, condition = 0, mask = 0, colour = 0;
    EXPECT_EQ(1, QorTestGetDisplayKey(library, &mode, &condition, &mask, &colour));
    EXPECT_EQ(0x40000010, colour);
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
    EXPECT_TRUE(NoDisplayUses());
    EXPECT_EQ(0, System()->DisplayCount());
}

// One board holds one grab surface set; what it is made of follows the shown buffer.
TEST_F(ExtendedDisplaysTest, GrabSurfaceSetsOfAKeyingDisplay) {
    Overlays();
    IdentityMap();
    OpenSystem();
    const qor::app::DisplayAllocation first = Alloc(0x2);
    const qor::app::DisplayAllocation second = Alloc(0x2);
    ASSERT_NE(0, first.id);
    ASSERT_NE(0, second.id);
    VgaSystem* system = System();
    ASSERT_NE(nullptr, system);
    SurfaceTable& table = system->Surfaces();
    long child = -1;
    EXPECT_FALSE(table.GetScreenRegionBuffer(0, 0, 0, 0, 8, &child));
    EXPECT_EQ(0, child);
    // No word view of a 32-bit desktop.
    EXPECT_FALSE(table.GetScreenRegionBuffer(0, 0, 16, 16, 16, &child));
    EXPECT_EQ(0, child);
    EXPECT_FALSE(table.GetShadowRegionBuffer(0, 0, 16, 16, 8, &child));

    DisplayState* state = system->GetDisplayState(nullptr, first.id, 1);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(state, system->GetDisplayState(nullptr, state->libraryDisplay_, 2));
    EXPECT_EQ(nullptr, system->GetDisplayState(nullptr, Library(40), 2));
    QorTestClearLog();
    ASSERT_TRUE(table.CreateSurfaceSet(state, 0));
    const long board = static_cast<long>(GetAdapterList()->AdapterSystem(0));
    std::string log = CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreBufAllocBands(" + Hex(board) + ", 1, 640, 480, 8, 0x40880234, "))
        << log;
    EXPECT_NE(0, table.GetSlotGrabBuffer(state->libraryDisplay_));
    EXPECT_NE(0, table.GetSlotMappedBuffer(state->libraryDisplay_));

    GrabSurfaceSet* set = table.SlotSet(state->libraryDisplay_);
    ASSERT_NE(nullptr, set);
    state->selectedBuffer_ = 1;
    state->bufferSizeX_ = 100;
    state->bufferBits_ = 16;
    state->viewMode_ = 3;
    long width = 0, height = 0;
    set->GetSurfaceSize(&width, &height);
    EXPECT_EQ(200, width);
    state->selectedBuffer_ = 0;
    state->viewMode_ = kDefault;

    // A second keying display on the same board takes the board's set.
    DisplayState* other = system->GetDisplayState(nullptr, second.id, 1);
    ASSERT_TRUE(table.CreateSurfaceSet(other, 0));
    EXPECT_EQ(-1, table.FindSlot(state->libraryDisplay_));
    EXPECT_GE(table.FindSlot(other->libraryDisplay_), 0);

    // Views of a grab buffer without field buffers: the second cannot be mapped, and the set
    // frees what it made, its grab buffer with it.
    GrabSurfaceSet* replaced = table.SlotSet(other->libraryDisplay_);
    ASSERT_NE(nullptr, replaced);
    ASSERT_EQ(0, replaced->GrabBufferAt(1));
    const long before = QorTestBufferCount();
    EXPECT_FALSE(replaced->MapGrabBuffers(2));
    Error();
    EXPECT_EQ(0, replaced->GrabBufferAt(0));
    EXPECT_EQ(0, replaced->MappedView(0));
    EXPECT_LT(QorTestBufferCount(), before);

    // A refused flip-chain grab buffer is asked once more without the chain.
    QorTestClearLog();
    QorTestInjectFailure("CoreBufAllocBands", 1, 0);
    replaced->AllocGrabBuffer(64, 48, 0x200 | 0x10000000);
    Error();
    const std::string retried = CoreLog();
    EXPECT_EQ(2, Count(retried, "CoreBufAllocBands(" + Hex(board) + ", 1, 64, 48, 8, ")) << retried;
    EXPECT_NE(std::string::npos, retried.find(", 1, 64, 48, 8, 0x50880234, ")) << retried;
    EXPECT_NE(std::string::npos, retried.find(", 1, 64, 48, 8, 0x40880234, ")) << retried;
    EXPECT_NE(0, replaced->GrabBufferAt(0));
    table.DeleteSurfaceSet(other->libraryDisplay_);

    EXPECT_EQ(1, driver.FreeDisplay(local_, first.id));
    EXPECT_EQ(1, driver.FreeDisplay(local_, second.id));
    EXPECT_TRUE(NoDisplayUses());
}
#endif

TEST_F(ExtendedDisplaysTest, AFormatTextNamesATvOrADualScreenChildThatWineRefuses) {
    OpenSystem();
    const long device = InquireSystem(2171);
    struct Case {
        const char* text;
        const char* child;
        long code, sub;
    };
#ifdef DIVEDU_FAMILY_WIN7
    // Without DirectDraw the system has no TV output: the TV child answers -1 at once.
    const Case cases[] = {
        {"q_ntsc", ", 2103, 0)", 232, 3},
        {"abc", "\"abc\", 0x04040000, ", 265, 1},
        {"q_default", "\"q_default\", 0x04040000, ", 232, 3},
    };
#else
    const Case cases[] = {
        {"q_ntsc", "\"q_ntsc\", 0x04000200, ", 265, 1},
        {"abc", "\"abc\", 0x04040000, ", 265, 1},
        {"q_default", "\"Q_PAL\"", 265, 1},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QorTestClearLog();
        const qor::app::DisplayAllocation made = Alloc(0x200000, c.text);
        EXPECT_EQ(0, made.id);
        const std::vector<long> error = DriverError();
        EXPECT_EQ(c.code, error[0]);
        EXPECT_EQ(c.sub, error[1]);
        const std::string log = CoreLog();
        EXPECT_NE(std::string::npos, log.find(c.child)) << log;
        EXPECT_EQ(device, InquireSystem(2171));
        EXPECT_TRUE(NoDisplayUses());
        EXPECT_EQ(0, System()->DisplayCount());
    }
    // A dual-screen request named by its flags asks its library display without the board
    // bits, and ends as the search does.
    const qor::app::DisplayAllocation made = Alloc(0x05040000);
    EXPECT_EQ(0, made.id);
    EXPECT_EQ(265, DriverError()[0]);
    EXPECT_EQ(0, System()->DisplayCount());
}

// The free of the system takes the displays still there with it.
TEST_F(ExtendedDisplaysTest, FreeingTheSystemFreesItsDisplaysAndTheDriverGoes) {
#ifndef DIVEDU_FAMILY_WIN7
    Overlays();
    IdentityMap();
#endif
    OpenSystem();
    const qor::app::DisplayAllocation plain = Alloc(0x80);
    ASSERT_NE(0, plain.id);
#ifndef DIVEDU_FAMILY_WIN7
    const qor::app::DisplayAllocation keying = Alloc(0x2);
    ASSERT_NE(0, keying.id);
#endif
    const long adapters = AdapterCount();
    QorTestClearLog();
    CloseSystem();
    const std::string log = CoreLog();
    // The system's own free and one for each adapter system.
    EXPECT_EQ(1 + adapters, Count(log, "CoreSysFree(")) << log;
    EXPECT_EQ(nullptr, DriverSingleton) << log;
}

}  // namespace

namespace {

// One thread frees the display while another asks it and tries to free it too: each finds the
// record whole or not at all, and it is freed once.
TEST_F(ExtendedDisplaysTest, AFreeRacingWithInquiriesAndAnotherFreeFreesOnce) {
    OpenSystem();
    for (int round = 0; round < 20; ++round) {
        const qor::app::DisplayAllocation made = Alloc(0x80);
        ASSERT_NE(0, made.id);
        std::atomic<bool> go{false};
        std::atomic<long> odd{0};
        std::thread asker([&] {
            while (!go) {
                Sleep(0);
            }
            for (int i = 0; i < 50; ++i) {
                const long flags = Inquire(made.id, 1012);
                if (flags != 0 && flags != 0x01000080) {
                    ++odd;
                }
            }
            driver.FreeDisplay(local_, made.id);
        });
        go = true;
        EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
        asker.join();
        EXPECT_EQ(0, odd.load());
        EXPECT_TRUE(NoDisplayUses());
        EXPECT_EQ(0, System()->DisplayCount());
    }
}

}  // namespace
