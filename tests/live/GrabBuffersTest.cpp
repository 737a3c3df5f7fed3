// The grab buffers and the active view of a selection, worked out on a display's state
// directly (the selection paths that call them come later), the image modules bound once per
// system, and the window thread's priority levels.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "command/ErrorRecord.h"
#include "live/LiveFixture.h"
#include "live/controls/ThreadPriority.h"
#include "live/grab/GrabBuffers.h"
#include "live/state/DisplayState.h"
#include "live/system/ImageModuleLinks.h"
#include "support/DDrawInterposer.h"
#include "support/HiddenModule.h"
#include "support/ImportPatch.h"
#include "support/QorIniFile.h"

namespace {

constexpr long kDefault = 0x10000000;
const char* g_hidden = nullptr;  // an entry the driver's look-ups do not find
using GetProcFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
using LoadFn = HMODULE(WINAPI*)(LPCSTR);
GetProcFn g_getProc = &GetProcAddress;
LoadFn g_load = &LoadLibraryA;

FARPROC WINAPI HidingGetProcAddress(HMODULE module, LPCSTR name) {
    if (g_hidden != nullptr && reinterpret_cast<uintptr_t>(name) > 0xFFFF &&
        lstrcmpA(name, g_hidden) == 0) {
        return nullptr;
    }
    return g_getProc(module, name);
}

// Loads VEROD.DLL slowly, so that a second thread asks for the entries while the first binds.
HMODULE WINAPI SlowLoadLibraryA(LPCSTR name) {
    if (name != nullptr && lstrcmpiA(name, "VEROD.DLL") == 0) {
        Sleep(50);
    }
    return g_load(name);
}

DWORD WINAPI BindAndCheck(void* links) {
    auto* modules = static_cast<ImageModuleLinks*>(links);
    modules->Bind();
    return modules->allocResult != nullptr && modules->arith != nullptr ? 1 : 0;
}

class GrabBuffersTest : public test::LiveFixture {
protected:
    void SetUp() override {
        test::LiveFixture::SetUp();
        ASSERT_TRUE(ini_.Remove());
        g_hidden = nullptr;
    }
    void TearDown() override {
        g_hidden = nullptr;
        test::LiveFixture::TearDown();
        ini_.Remove();
    }
    ErrorRecord& Rec() { return *DriverSingleton->GetThreadErrorRecord(0, 0); }

    test::QorIniFile ini_;
};

TEST_F(GrabBuffersTest, TheActiveViewFollowsTheBufferTypeAndVerod) {
    // Each replacement passes on to the function its patch found, before the next patch is made.
    test::ImportPatch proc(nullptr, "KERNEL32.DLL", "GetProcAddress",
                           reinterpret_cast<void*>(&HidingGetProcAddress));
    g_getProc = reinterpret_cast<GetProcFn>(proc.Original());
    test::HiddenModule modules(nullptr);
    ASSERT_TRUE(proc.Installed() && modules.Installed());
    const struct {
        long type, bits;
        const char* hidden;
        long mode, parameter;
        bool binds;
    } cases[] = {
        {16, 16, nullptr, 2, kDefault, true},
        {16, 16, "QimAllocResult", 1, 8, true},
        {16, 16, "QimFree", 1, 8, true},
        {16, 16, "QimFindExtreme", 1, 8, true},
        {16, 16, "QimGetResult1d", 1, 8, true},
        {16, 16, "QimArith", 1, 8, true},
        {8, 8, nullptr, 1, 0, false},
        {static_cast<long>(0x80000008u), 8, nullptr, 1, 0, false},
        {static_cast<long>(0xC0000020u), 32, nullptr, 2, kDefault, true},
        {static_cast<long>(0xC0000020u), 32, "VEROD.DLL", 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hidden != nullptr ? c.hidden : "all");
        SCOPED_TRACE(c.type);
        g_hidden = c.hidden;
        modules.Hide(c.hidden);
        OpenSystem();
        DisplayState state(System());
        state.bufferType_ = c.type;
        state.bufferBits_ = c.bits;
        System()->LoadImageModules(&state, Rec());
        EXPECT_EQ(c.mode, state.activeViewMode_);
        EXPECT_EQ(c.parameter, state.activeViewParameter_);
        const ImageModuleLinks& links = System()->ImageModules();
        EXPECT_EQ(c.binds, links.Bound());
        const bool all = links.allocResult && links.free && links.findExtreme &&
                         links.getResult1d && links.arith;
        const bool none = !links.allocResult && !links.free && !links.findExtreme &&
                          !links.getResult1d && !links.arith;
        EXPECT_TRUE(all || none) << "all five or none";
        CloseSystem();
    }
    g_hidden = nullptr;
    modules.Hide(nullptr);
    OpenSystem();
    DisplayState state(System());
    state.bufferType_ = 32;
    state.bufferBits_ = 32;
    state.viewMode_ = 1;
    System()->LoadImageModules(&state, Rec());
    EXPECT_EQ(1, state.activeViewMode_);
    EXPECT_EQ(24, state.activeViewParameter_);
}

// A conversion that asks while another thread binds gets the entries, not a VEROD.DLL that
// seems absent.
TEST_F(GrabBuffersTest, ABindRacingAnotherFindsTheEntries) {
    test::ImportPatch load(nullptr, "KERNEL32.DLL", "LoadLibraryA",
                           reinterpret_cast<void*>(&SlowLoadLibraryA));
    g_load = reinterpret_cast<LoadFn>(load.Original());
    ImageModuleLinks links;
    HANDLE first = CreateThread(nullptr, 0, &BindAndCheck, &links, 0, nullptr);
    ASSERT_NE(nullptr, first);
    Sleep(10);
    HANDLE second = CreateThread(nullptr, 0, &BindAndCheck, &links, 0, nullptr);
    ASSERT_NE(nullptr, second);
    for (HANDLE thread : {first, second}) {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
        DWORD found = 0;
        GetExitCodeThread(thread, &found);
        EXPECT_EQ(1u, found);
        CloseHandle(thread);
    }
}

TEST_F(GrabBuffersTest, AutomaticScalingIsRefusedWithoutVerod) {
    test::HiddenModule verod("VEROD.DLL");
    OpenSystem();
    const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
    ASSERT_NE(0, made.id);
    driver.ControlDisplay(local_, made.id, 3182, 2);
    EXPECT_EQ(224, DriverError()[0]);
    int32_t mode = 0;
    driver.InquireDisplay(local_, made.id, 3182, &mode);
    EXPECT_EQ(kDefault, mode);
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
}

TEST_F(GrabBuffersTest, APackedColourBufferIsMappedOrCopiedForLiveGrab) {
    ini_.Write({{"AssociatedVgaBufferInVideoMemoryEnabled", "0"}});
    OpenSystem();
    const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
    ASSERT_NE(0, made.id);
    const long w = 64, h = 32;
    long shown = 0;
    ASSERT_NE(0, CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, w, h, 8, 0x21104, &shown));
    ASSERT_EQ(0x4021104, CoreBufInquire(shown, 1010, nullptr)) << "the core's top-down mark";
    DisplayState* state = System()->GetDisplayState(&Rec(), made.id, 1);
    ASSERT_NE(nullptr, state);
    state->libraryBuffer_ = shown;
    state->bufferAttribute_ = CoreBufInquire(shown, 1010, nullptr);
    state->bufferBands_ = 3;
    state->bufferSizeX_ = w;
    state->bufferSizeY_ = h;
    const std::string sys = Hex(System()->GetLibrarySystemId());
    const std::string shape = ", 3, 64, 32, 8, ";

    QorTestClearLog();
    System()->SelectForLiveGrab(state, Rec());
    std::string log = CoreLog();
    const size_t map = log.find("CoreBufCreateOnMemory(" + sys + shape + "0x04421134, 0x88000000, ");
    const size_t alloc = log.find("CoreBufAllocBands(" + sys + shape + "0x04421134, ", map);
    const size_t retry = log.find("CoreBufAllocBands(" + sys + shape + "0x00431134, ", alloc);
    EXPECT_NE(std::string::npos, map) << log;
    EXPECT_NE(std::string::npos, alloc) << "Wine has no top-down DIBs: " << log;
    EXPECT_NE(std::string::npos, retry) << log;
    FreeGrabBuffers(state, Rec());

    QorTestClearLog();
    state->control3109_ = 0x200;
    System()->SelectForLiveGrab(state, Rec());
    EXPECT_NE(std::string::npos,
              CoreLog().find("CoreBufAllocBands(" + sys + ", 1, 64, 32, 8, 52, "))
        << CoreLog();
    FreeGrabBuffers(state, Rec());
    state->control3109_ = kDefault;

    // Nothing can be made: the drawing's temporary buffer is reported.
    QorTestClearLog();
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufCreateOnMemory", 10, 0));
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufAllocBands", 10, 0));
    System()->SelectForLiveGrab(state, Rec());
    QorTestInjectFailure("CoreBufCreateOnMemory", 0, 0);
    QorTestInjectFailure("CoreBufAllocBands", 0, 0);
    EXPECT_EQ(0, state->grabBuffer_);
    EXPECT_EQ(5102, Error() / 10) << CoreLog();
    state->libraryBuffer_ = 0;
    EXPECT_EQ(1, CoreBufFree(shown));
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
}

// Without the setting, a single 32-bit adapter with DirectDraw (its video memory made in system
// memory) gets the colour associated buffer in video memory.
TEST_F(GrabBuffersTest, WithoutTheSettingAColourBufferGetsAnAssociatedBuffer) {
    test::DDrawInterposer interposer(GetModuleHandleA(nullptr));
    ASSERT_TRUE(interposer.Installed());
    interposer.MakeVideoMemoryInSystemMemory();
    OpenSystem();
    const AdapterRecord* first = GetAdapterList() != nullptr ? GetAdapterList()->GetRecord(0) : nullptr;
    if (first == nullptr || first->BitsPerPixel != 32 || GetAdapterList()->SeveralAdapters()) {
        GTEST_SKIP() << "needs a single 32-bit desktop";
    }
    const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
    ASSERT_NE(0, made.id);
    const long w = 64, h = 32;
    long shown = 0;
    ASSERT_NE(0, CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, w, h, 8, 0x21104, &shown));
    DisplayState* state = System()->GetDisplayState(&Rec(), made.id, 1);
    ASSERT_NE(nullptr, state);
    state->libraryBuffer_ = shown;
    state->bufferAttribute_ = CoreBufInquire(shown, 1010, nullptr);
    state->bufferBands_ = 3;
    state->bufferSizeX_ = w;
    state->bufferSizeY_ = h;

    QorTestClearLog();
    System()->SelectForLiveGrab(state, Rec());
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreBufAllocBands(" + Hex(System()->GetLibrarySystemId()) +
                       ", 3, 64, 32, 8, 0x008A1134, "))
        << log;
    EXPECT_EQ(std::string::npos, log.find(", 0x04421134, ")) << "no ordinary grab buffer: " << log;
    EXPECT_EQ(0, Error()) << log;
    EXPECT_NE(0, state->associatedBuffer_);
    EXPECT_NE(0, state->grabBuffer_);
    EXPECT_NE(0, state->grabHostView_);
    EXPECT_EQ(0, state->borrowed_);
    EXPECT_EQ(1, state->grabBufferMark_);
    FreeGrabBuffers(state, Rec());
    state->libraryBuffer_ = 0;
    EXPECT_EQ(1, CoreBufFree(shown));
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));
}

TEST(ThreadPriorityTest, LevelsSetTheClassAndThePriority) {
    HANDLE thread = GetCurrentThread();
    const DWORD oldClass = GetPriorityClass(GetCurrentProcess());
    const int oldPriority = GetThreadPriority(thread);
    const struct {
        long level;
        DWORD priorityClass;
        int priority;  // 99: unchanged
    } cases[] = {
        {0, IDLE_PRIORITY_CLASS, 99},  {1, IDLE_PRIORITY_CLASS, -15},
        {10, NORMAL_PRIORITY_CLASS, 1}, {15, HIGH_PRIORITY_CLASS, 2},
        {22, REALTIME_PRIORITY_CLASS, -2}, {31, REALTIME_PRIORITY_CLASS, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        SetThreadPriority(thread, 1);
        SetThreadPriorityLevel(thread, c.level, nullptr);
        EXPECT_EQ(c.priorityClass, GetPriorityClass(GetCurrentProcess()));
        EXPECT_EQ(c.priority == 99 ? 1 : c.priority, GetThreadPriority(thread));
    }
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    SetThreadPriority(thread, 0);
    SetThreadPriorityLevel(thread, 32, nullptr);
    EXPECT_EQ(static_cast<DWORD>(HIGH_PRIORITY_CLASS), GetPriorityClass(GetCurrentProcess()));
    EXPECT_EQ(0, GetThreadPriority(thread));

    const struct {
        DWORD priorityClass;
        int priority;
        long level;
    } back[] = {{NORMAL_PRIORITY_CLASS, 2, 0},
                {HIGH_PRIORITY_CLASS, -2, 11},
                {REALTIME_PRIORITY_CLASS, -15, 16}};
    for (const auto& c : back) {
        SetPriorityClass(GetCurrentProcess(), c.priorityClass);
        SetThreadPriority(thread, c.priority);
        EXPECT_EQ(c.level, GetThreadPriorityLevel(thread, nullptr));
    }
    // Wine keeps what was set: put it back.
    SetPriorityClass(GetCurrentProcess(), oldClass);
    SetThreadPriority(thread, oldPriority);
}

}  // namespace
