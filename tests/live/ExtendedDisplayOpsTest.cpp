// The operations of an extended display (on Wine a plain one, shown by its library display L):
// pan, zoom and double controls through the core and QdispControlEx, keys and LUTs, hooks,
// remote functions, the hook multiplexer, the engine's own controls and inquiries, the link
// control and window-size tracking.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command/ParamStream700.h"
#include "command/RemoteRequest.h"
#include "command/WindowEventRecord.h"
#include "live/LiveFixture.h"
#include "live/state/DisplayState.h"
#include "standins/core/app/CommandPacket.h"
#include "support/DDrawInterposer.h"
#include "support/ImportPatch.h"
#include "support/ThreadStep.h"

namespace {

using test::Step;

constexpr long kDefault = 0x10000000;
constexpr long kEnable = -9997;
constexpr long kDisable = -9999;
constexpr long kBefore = 0x20000002;
constexpr long kAfter = 0x10000002;

// What the hooks of the event test saw, in call order.
struct Seen {
    long tag;
    long display;
    DWORD thread;
};
std::vector<Seen> g_seen;

void __stdcall Recorder(const WindowEventRecord* info, void* data) {
    g_seen.push_back(Seen{static_cast<long>(reinterpret_cast<intptr_t>(data)),
                          info != nullptr ? info->libraryDisplay : 0, GetCurrentThreadId()});
}

void __stdcall Other(const WindowEventRecord*, void*) {}

// A user hook that stops its dispatcher, after it copied its slots, until the test has freed.
struct HookPause {
    Step inside;
    Step freed;
};
void __stdcall Pause(const WindowEventRecord*, void* data) {
    auto* pause = static_cast<HookPause*>(data);
    pause->inside.Signal();
    pause->freed.Wait();
}

// A display record of the test's own in the system's table, so that the system's deletion shows.
std::atomic<int> g_countedDeleted{0};
struct CountedDisplay : DisplayTableEntry {
    ~CountedDisplay() override { ++g_countedDeleted; }
};

// Hides the core's QdispControlEx from the driver's look-up; the rest goes to the real one.
using GetProcFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
GetProcFn g_getProc = nullptr;
FARPROC WINAPI HideControlEx(HMODULE module, LPCSTR name) {
    if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && lstrcmpA(name, "QdispControlEx") == 0) {
        return nullptr;
    }
    return g_getProc(module, name);
}

// Passes every packet on to the driver, but answers L's inquiry 3152 (its window thread) with a
// thread of the test's own.
long g_threadOf = 0;  // L's local number
long g_windowThread = 0;
void __stdcall WindowThreadDecoder(void* data) {
    ParamStream700 view(0, 0);
    view.AttachPacket(data);
    if ((static_cast<PacketHeader700*>(data)->FunctionCode & 0xFFFF) == qor::kOpDispInquire &&
        view.GetId(0) == g_threadOf && view.GetInt(1) == 3152) {
        const uint32_t at = view.GetAddress(2);
        if (at != 0) {
            *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(at)) = static_cast<int32_t>(g_windowThread);
        }
        view.SetStatus(1);
        return;
    }
    QDVgaCommandDecoder(data);
}

DWORD WINAPI WaitForStop(void* stop) {
    WaitForSingleObject(static_cast<HANDLE>(stop), 10000);
    return 0;
}

class ExtendedDisplayOpsTest : public test::LiveFixture {
protected:
    void SetUp() override {
        test::LiveFixture::SetUp();
        g_seen.clear();
    }
    void TearDown() override {
        if (display_ != 0) {
            EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
        }
        QorTestSetControlExStatus(1);
        test::LiveFixture::TearDown();
        interposer_.reset();
    }

    void OpenDisplay() {
        OpenSystem();
        const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
        ASSERT_NE(0, made.id);
        display_ = made.id;
        library_ = qor::MakeLibraryId(qor::kTypeVga, local_, qor::kKindDisplay, 1);
        ASSERT_EQ(library_, Inquire(3017));
        rec_ = DriverSingleton->GetThreadErrorRecord(0, 0);
        ASSERT_NE(nullptr, rec_);
        QorTestClearLog();
    }
    long Inquire(long item) const {
        int32_t value[2] = {0, 0};
        driver.InquireDisplay(local_, display_, item, value);
        return value[0];
    }
    int32_t Send(uint32_t code, std::initializer_list<long> ints) const {
        qor::Packet700 packet(code, 1 + static_cast<int>(ints.size()), local_);
        packet.PutId(0, display_);
        int i = 1;
        for (long v : ints) {
            packet.PutInt(i++, v);
        }
        driver.Send(packet);
        return packet.Status();
    }
    std::string L() const { return Hex(library_); }
    std::string Sys() const { return Hex(reinterpret_cast<long>(System())); }
    std::vector<long> Error() const { return DriverError(); }
    bool Logged(const std::string& what) const { return CoreLog().find(what) != std::string::npos; }

    long display_ = 0;
    long library_ = 0;
    ErrorRecord* rec_ = nullptr;
    std::unique_ptr<test::DDrawInterposer> interposer_;
};

TEST_F(ExtendedDisplayOpsTest, PanZoomAndDoubleControlsReachTheLibraryDisplay) {
    OpenDisplay();
    // The current values make no call.
    EXPECT_EQ(1, Send(0x404, {0, 0}) & ~2);
    EXPECT_EQ(1, Send(0x403, {1, 1}) & ~2);
    EXPECT_FALSE(Logged("CoreDispPan(")) << CoreLog();
    EXPECT_FALSE(Logged("CoreDispZoom(")) << CoreLog();

    Send(0x404, {10, 20});
    EXPECT_TRUE(Logged("CoreDispPan(" + L() + ", 10, 20)")) << CoreLog();
    Send(0x403, {2, 2});
    EXPECT_TRUE(Logged("CoreDispZoom(" + L() + ", 2, 2)")) << CoreLog();

    QorTestClearLog();
    driver.ControlDisplayDouble(local_, display_, 3000, 2.9);
    EXPECT_TRUE(Logged("CoreDispControl(" + L() + ", 3000, 2)")) << CoreLog();
    QorTestSetControlExStatus(7);
    EXPECT_EQ(7, driver.ControlDisplayDouble(local_, display_, 0x8010, 1.5));
    EXPECT_TRUE(Logged("QdispControlEx(" + L() + ", 32784, 1.5)")) << CoreLog();
}

TEST_F(ExtendedDisplayOpsTest, WithoutQdispControlExTheDoubleControlIsRefused) {
    test::ImportPatch hide(nullptr, "KERNEL32.DLL", "GetProcAddress",
                           reinterpret_cast<void*>(&HideControlEx));
    ASSERT_TRUE(hide.Installed());
    g_getProc = reinterpret_cast<GetProcFn>(hide.Original());
    OpenDisplay();
    EXPECT_EQ(-1, driver.ControlDisplayDouble(local_, display_, 0x8010, 1.5));
    EXPECT_FALSE(Logged("QdispControlEx(")) << CoreLog();
}

TEST_F(ExtendedDisplayOpsTest, KeysAndLuts) {
    OpenDisplay();
    driver.SetDisplayKey(local_, display_, 1, 4, 255, 5);
    EXPECT_EQ((std::vector<long>{243, 1, 0}), Error());
    driver.SetDisplayKey(local_, display_, 2, 3, 255, 5);
    EXPECT_TRUE(Logged("CoreDispOverlayKey(" + L() + ", 2, 3, 255, 5)")) << CoreLog();

    uint8_t lut[3 * 256] = {};
    auto setLut = [&](long bands) {
        qor::Packet700 packet(0x406, 5, local_);
        packet.PutId(0, display_);
        packet.PutInt(1, bands);
        packet.PutInt(2, 0);
        packet.PutInt(3, 256);
        packet.PutAddress(4, lut);
        driver.Send(packet);
    };
    QorTestClearLog();
    setLut(2);
    std::string log = CoreLog();
    const size_t alloc = log.find("CoreBufAllocBands(0x10000001, 3, 256, 1, 8, 256, ");
    ASSERT_NE(std::string::npos, alloc) << log;
    const size_t put = log.find("CoreBufPut(", alloc);
    const size_t select = log.find("CoreDispSelectLut(" + L() + ", ", alloc);
    const size_t freed = log.find("CoreBufFree(", alloc);
    EXPECT_TRUE(put != std::string::npos && select > put && freed > select) << log;

    QorTestClearLog();
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufAllocBands", 1, 0));
    setLut(1);
    log = CoreLog();
    const size_t control = log.find("CoreSysControl(" + Hex(system_) + ", 2099, -9997)");
    const size_t cleared = log.find("CoreErrReport(0, 0, 0, 0, 0, 0)", control);
    const size_t reported = log.find(
        "CoreErrReport(0, 5102, \"Allocation error.\", \"Cannot allocate temporary buffer in memory.\", 0, 0)",
        cleared);
    EXPECT_TRUE(control != std::string::npos && cleared != std::string::npos &&
                reported != std::string::npos)
        << log;
    EXPECT_FALSE(Logged("CoreDispSelectLut(")) << log;
    EXPECT_EQ(5102, QorTestGetError(nullptr));
    test::FetchPendingError();
}

TEST_F(ExtendedDisplayOpsTest, HooksOfAnExtendedDisplayNeedTheMakersSingleAdapter) {
    OpenDisplay();
    qor::Packet700 packet(0x40B, 5, local_);
    packet.PutId(0, display_);
    packet.PutInt(1, 1);
    packet.PutAddress(2, reinterpret_cast<const void*>(&Other));
    packet.PutAddress(3, nullptr);
    packet.PutAddress(4, nullptr);
    driver.Send(packet);
#ifdef DIVEDU_FAMILY_DUAL
    EXPECT_EQ(1, packet.Status() & ~2);
    EXPECT_EQ((std::vector<long>{293, 3, 0}), Error());
#else
    // Wine's adapter is no board of the maker's.
    EXPECT_EQ(-1, packet.Status());
#endif
}

// With the maker's single adapter a hook goes to the base operation on L's local number, which
// hooks L's own window; with two adapters it is refused and nothing is hooked.
TEST_F(ExtendedDisplayOpsTest, WithTheMakersIdsAHookReachesTheLibraryDisplay) {
    interposer_.reset(new test::DDrawInterposer(GetModuleHandleA(nullptr)));
    ASSERT_TRUE(interposer_->Installed());
    interposer_->ReportDeviceIds(0x1E3D, 0x0540);
    OpenDisplay();
    const struct {
        long type, functionItem, dataItem;
    } cases[] = {{1, 3120, 3123}, {4, 3132, 3135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        void* const data = reinterpret_cast<void*>(0x70 + c.type);
        qor::Packet700 packet(0x40B, 5, local_);
        packet.PutId(0, display_);
        packet.PutInt(1, c.type);
        packet.PutAddress(2, reinterpret_cast<const void*>(&Other));
        packet.PutAddress(3, data);
        packet.PutAddress(4, nullptr);
        driver.Send(packet);
        const std::vector<long> error = Error();
        const long function = CoreDispInquire(library_, c.functionItem, nullptr);
        const long userData = CoreDispInquire(library_, c.dataItem, nullptr);
#ifdef DIVEDU_FAMILY_DUAL
        EXPECT_EQ(1, packet.Status() & ~2);
        EXPECT_EQ((std::vector<long>{293, 3, 0}), error);
        EXPECT_EQ(0, function) << "nothing installed";
        EXPECT_EQ(0, userData);
#else
        EXPECT_EQ(1, packet.Status());
        EXPECT_EQ(0, error[0]);
        EXPECT_EQ(reinterpret_cast<long>(&Other), function);
        EXPECT_EQ(reinterpret_cast<long>(data), userData);
#endif
    }
}

TEST_F(ExtendedDisplayOpsTest, RemoteFunctionsPassToTheLibraryDisplay) {
    OpenDisplay();
    qor::Packet700 none(0x6004, 3, local_);
    none.PutId(0, 0);
    none.PutInt(1, 3050);
    none.PutInt(2, 7);
    driver.Send(none);
    EXPECT_EQ((std::vector<long>{299, 1, 0}), Error());

    RemoteDisplayRequest request{0, 0, 0, static_cast<int32_t>(display_)};
    qor::Packet700 inWindow(0x6003, 3, local_);
    inWindow.PutAddress(0, &request);
    inWindow.PutInt(1, 0);
    inWindow.PutInt(2, 0);
    driver.Send(inWindow);
    EXPECT_EQ(-1, inWindow.Status());

    QorTestClearLog();
    driver.RemoteControl(local_, display_, 3050, 7);
    driver.CopyScreen(local_, display_, 1, 2, 3, 4, 5, 6);
    driver.SetRoi(local_, display_, 11, 12, 13, 14);
    driver.SetTitle(local_, display_, "T");
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreDispControl(" + L() + ", 3050, 7)")) << log;
    EXPECT_NE(std::string::npos, log.find("CoreDispCopyScreen(" + L() + ", 1, 2, 3, 4, 5, 6)")) << log;
    EXPECT_NE(std::string::npos, log.find("CoreDispSetRoi(" + L() + ", 11, 12, 13, 14)")) << log;
    EXPECT_NE(std::string::npos, log.find("CoreDispSetTitle(" + L() + ", \"T\")")) << log;
    EXPECT_EQ(-1, Send(0x6100, {}));
}

TEST_F(ExtendedDisplayOpsTest, OneDispatcherPerPhaseCallsTheSlotsInOrder) {
    OpenDisplay();
    VgaSystem* system = System();
    auto fn = reinterpret_cast<void*>(&Recorder);
    auto data = [](long tag) { return reinterpret_cast<void*>(static_cast<intptr_t>(tag)); };
    const std::string install = "CoreDispHookFunction(" + L() + ", 0x20000002, ";
    system->SetDisplayHook(display_, kBefore, fn, data(0), 0, *rec_);
    system->SetDisplayHook(display_, kBefore, fn, data(1), 1, *rec_);
    EXPECT_EQ(1, Count(CoreLog(), install)) << CoreLog();
    EXPECT_TRUE(Logged(", " + Sys() + ")")) << "the system is the dispatcher's data";
    QorTestClearLog();
    system->SetDisplayHook(display_, kBefore, nullptr, nullptr, 0, *rec_);
    system->SetDisplayHook(display_, kBefore, nullptr, nullptr, 1, *rec_);
    EXPECT_EQ(1, Count(CoreLog(), install)) << CoreLog();
    EXPECT_TRUE(Logged(install + "0, 0)")) << CoreLog();

    QorTestClearLog();
    const auto other = reinterpret_cast<void*>(&Other);
    system->SetDisplayHook(display_, 1, other, data(9), 2, *rec_);
    EXPECT_TRUE(Logged("CoreDispHookFunction(" + L() + ", 1, " + Hex(reinterpret_cast<long>(other)) +
                       ", " + Hex(9) + ")"))
        << CoreLog();
    int32_t word = -1;
    system->InquireUserHook(display_, 0x20000C36, &word, 2, *rec_);
    EXPECT_EQ(0, word) << "a type without 0x2 stays out of the table";

    // The internal after hook keeps the after dispatcher.
    QorTestClearLog();
    system->SetPassThroughHook(display_, kAfter, other, nullptr, *rec_);
    system->SetDisplayHook(display_, kAfter, other, nullptr, 2, *rec_);
    system->SetDisplayHook(display_, kAfter, nullptr, nullptr, 2, *rec_);
    EXPECT_EQ(1, Count(CoreLog(), "CoreDispHookFunction(" + L() + ", 0x10000002, ")) << CoreLog();
    system->SetPassThroughHook(display_, kAfter, nullptr, nullptr, *rec_);
    EXPECT_TRUE(Logged("CoreDispHookFunction(" + L() + ", 0x10000002, 0, 0)")) << CoreLog();

    for (long slot = 0; slot < 4; ++slot) {
        system->SetDisplayHook(display_, kBefore, fn, data(slot), static_cast<int>(slot), *rec_);
    }
    system->SetPassThroughHook(display_, kBefore, fn, data(4), *rec_);
    WindowEventRecord record{};
    record.event = 9;
    const long thread = QorTestRaiseWindowEvent(library_, kBefore, &record, 1);
    ASSERT_NE(0, thread);
    ASSERT_EQ(5u, g_seen.size());
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(i, g_seen[i].tag);
        EXPECT_EQ(library_, g_seen[i].display);
        EXPECT_EQ(static_cast<DWORD>(thread), g_seen[i].thread);
    }
    EXPECT_NE(GetCurrentThreadId(), static_cast<DWORD>(thread));
    for (long slot = 0; slot < 4; ++slot) {
        system->SetDisplayHook(display_, kBefore, nullptr, nullptr, static_cast<int>(slot), *rec_);
    }
    system->SetPassThroughHook(display_, kBefore, nullptr, nullptr, *rec_);
}

TEST_F(ExtendedDisplayOpsTest, TheInternalHookThroughTheRemoteFunction) {
    OpenDisplay();
    int32_t out = -1;
    const auto fn = reinterpret_cast<const void*>(&Other);
    driver.RemoteHook(local_, display_, kAfter, fn, reinterpret_cast<void*>(0x55), &out);
    EXPECT_EQ(0, out);
    EXPECT_EQ(1, Count(CoreLog(), "CoreDispHookFunction(" + L() + ", 0x10000002, ")) << CoreLog();
    int32_t value = 0;
    driver.RemoteInquire(local_, display_, 0x10000C36, &value);
    EXPECT_EQ(reinterpret_cast<intptr_t>(fn), value);
    driver.RemoteInquire(local_, display_, 0x10000C39, &value);
    EXPECT_EQ(0x55, value);
    QorTestClearLog();
    driver.RemoteInquire(local_, display_, 3050, &value);
    EXPECT_TRUE(Logged("CoreDispInquire(" + L() + ", 3050, ")) << CoreLog();
    driver.RemoteHook(local_, display_, kAfter | 0x4000000, nullptr, nullptr, &out);
}

TEST_F(ExtendedDisplayOpsTest, TheEnginesOwnControlsAndInquiries) {
    OpenDisplay();
    const struct {
        long item, value;
    } fresh[] = {{1020, 1},       {1021, 0x100000}, {3011, 0},        {3027, kDisable},
                 {3013, kDisable}, {3188, kDisable}, {3206, 0},        {3018, kDefault},
                 {3028, kDefault}, {3109, kDefault}, {3162, kDefault}, {3182, kDefault},
                 {3183, kDefault}};
    for (const auto& c : fresh) {
        EXPECT_EQ(c.value, Inquire(c.item)) << c.item;
    }
    const struct {
        long item, value;
    } refused[] = {{3182, 4}, {3027, 5}, {3162, 5}, {3013, 5}};
    for (const auto& c : refused) {
        driver.ControlDisplay(local_, display_, c.item, c.value);
        EXPECT_EQ((std::vector<long>{224, 2, 0}), Error()) << c.item;
    }
    for (const auto& c : fresh) {
        EXPECT_EQ(c.value, Inquire(c.item)) << c.item << " changed";
    }
    driver.ControlDisplay(local_, display_, 3182, 3);
    EXPECT_EQ(3, Inquire(3182));
    driver.ControlDisplay(local_, display_, 3183, 5);
    EXPECT_EQ(5, Inquire(3028));
    EXPECT_EQ(5, Inquire(3183));
    driver.ControlDisplay(local_, display_, 3109, 7);
    EXPECT_EQ(7, Inquire(3109));

    QorTestClearLog();
    driver.ControlDisplay(local_, display_, 1018, 3);
    EXPECT_TRUE(Logged("CoreDispControl(" + L() + ", 1018, 3)")) << CoreLog();
    // The library display refuses the item; its error is the caller's to fetch.
    test::FetchPendingError();
    driver.ControlDisplay(local_, display_, 3050, 4);
    EXPECT_TRUE(Logged("CoreDispControl(" + L() + ", 3050, 4)")) << CoreLog();
    // With an error pending in the core the control is dropped.
    ASSERT_EQ(1, QorTestInjectFailure("CoreSysControl", 1, 9005));
    CoreSysControl(system_, 1, 1);
    QorTestClearLog();
    VgaSystem* system = System();
    system->ControlWindowedDisplay(display_, 3050, 5, *rec_);
    EXPECT_FALSE(Logged("CoreDispControl(" + L() + ", 3050, 5)")) << CoreLog();
    Error();
}

// Control 1019 sets the level on the thread that L answers for 3152, and on nothing when L
// answers none.
TEST_F(ExtendedDisplayOpsTest, ThePriorityControlSetsTheLevelOnTheWindowThreadOfL) {
    OpenDisplay();
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, &WaitForStop, stop, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    const DWORD oldClass = GetPriorityClass(GetCurrentProcess());
    const int ownPriority = GetThreadPriority(GetCurrentThread());
    g_threadOf = qor::LocalNumberOf(library_);
    const struct {
        bool answers;
        long level;
        DWORD priorityClass;
        int priority;
    } cases[] = {
        {true, 15, HIGH_PRIORITY_CLASS, 2},
        {true, 1, IDLE_PRIORITY_CLASS, -15},
        {false, 22, NORMAL_PRIORITY_CLASS, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        SetThreadPriority(thread, 1);
        g_windowThread = c.answers ? static_cast<long>(reinterpret_cast<uintptr_t>(thread)) : 0;
        QorTestSetDecoder(&WindowThreadDecoder);
        QorTestClearLog();
        driver.ControlDisplay(local_, display_, 1019, c.level);
        QorTestSetDecoder(&QDVgaCommandDecoder);
        EXPECT_EQ(0, DriverError()[0]);
        EXPECT_TRUE(Logged("CoreDispInquire(" + L() + ", 3152, ")) << CoreLog();
        EXPECT_EQ(c.priorityClass, GetPriorityClass(GetCurrentProcess()));
        EXPECT_EQ(c.priority, GetThreadPriority(thread));
        EXPECT_EQ(ownPriority, GetThreadPriority(GetCurrentThread()));
    }
    // Wine keeps what was set: put it back.
    SetPriorityClass(GetCurrentProcess(), oldClass);
    SetEvent(stop);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    CloseHandle(stop);
}

TEST_F(ExtendedDisplayOpsTest, TheLinkControlPutsBackWhatTheLibraryDisplayHadBefore) {
    OpenDisplay();
    const long before3054 = CoreDispInquire(library_, 3054, nullptr);
    const long before3051 = CoreDispInquire(library_, 3051, nullptr);
    QorTestClearLog();
    driver.ControlDisplay(local_, display_, -2, kEnable);
    std::string log = CoreLog();
    const size_t pass = log.find("CoreDispControl(" + L() + ", -2, -9997)");
    const size_t read = log.find("CoreDispInquire(" + L() + ", 3054, ", pass);
    const size_t off = log.find("CoreDispControl(" + L() + ", 3054, -9999)", read);
    const size_t zoom = log.find("CoreDispZoom(" + L() + ", 4, 4)", off);
    const size_t off2 = log.find("CoreDispControl(" + L() + ", 3051, -9999)", zoom);
    EXPECT_TRUE(pass != std::string::npos && read != std::string::npos &&
                off != std::string::npos && zoom != std::string::npos && off2 != std::string::npos)
        << log;
    // A second enable does not save the values the first one set.
    driver.ControlDisplay(local_, display_, -2, kEnable);
    QorTestClearLog();
    driver.ControlDisplay(local_, display_, -2, kDisable);
    log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreDispControl(" + L() + ", -2, -9999)")) << log;
    if (before3054 != 0) {
        EXPECT_NE(std::string::npos,
                  log.find("CoreDispControl(" + L() + ", 3054, " + std::to_string(before3054) + ")"))
            << log;
    }
    if (before3051 != 0) {
        EXPECT_NE(std::string::npos,
                  log.find("CoreDispControl(" + L() + ", 3051, " + std::to_string(before3051) + ")"))
            << log;
    }
    EXPECT_EQ(std::string::npos, log.find(", 3054, -9999)")) << log;
}

TEST_F(ExtendedDisplayOpsTest, WindowSizeTrackingKeepsOneBuffer) {
    OpenDisplay();
    driver.ControlDisplay(local_, display_, 3013, kEnable);
    EXPECT_EQ(1, Count(CoreLog(), "CoreDispHookFunction(" + L() + ", 0x10000002, ")) << CoreLog();
    EXPECT_TRUE(Logged(", " + Sys() + ")")) << CoreLog();
    EXPECT_EQ(kEnable, Inquire(3013));
    EXPECT_EQ(0, Inquire(3014));
    // The library display has no window yet: its rectangle is empty.
    WindowEventRecord record{};
    record.event = 9;
    QorTestRaiseWindowEvent(library_, kAfter, &record, 0);
    const long region = Inquire(3014);
    ASSERT_NE(0, region);
    EXPECT_EQ(1, CoreBufInquire(region, 1002, nullptr));
    EXPECT_EQ(1, CoreBufInquire(region, 1003, nullptr));
    QorTestRaiseWindowEvent(library_, kAfter, &record, 1);
    EXPECT_EQ(region, Inquire(3014));
    QorTestClearLog();
    driver.ControlDisplay(local_, display_, 3013, kDisable);
    EXPECT_TRUE(Logged("CoreDispHookFunction(" + L() + ", 0x14000002, 0, 0)")) << CoreLog();
    EXPECT_EQ(kDisable, Inquire(3013));
}

// A dispatcher runs on the thread that raised the event, outside every lock of the engine: the
// display, then the system, freed on another thread meanwhile must leave it a live system (its
// window-size hook still to come after the paused slot), and the system goes when it returns.
TEST_F(ExtendedDisplayOpsTest, ADispatcherKeepsItsSystemAcrossAFreeOnAnotherThread) {
    for (const bool displayFirst : {true, false}) {
        SCOPED_TRACE(displayFirst ? "display freed first" : "system freed with its display");
        OpenDisplay();
        driver.ControlDisplay(local_, display_, 3013, kEnable);
        HookPause pause;
        System()->SetDisplayHook(display_, kAfter, reinterpret_cast<void*>(&Pause), &pause, 1,
                                 *rec_);
        g_countedDeleted = 0;
        ASSERT_NE(0, System()->AddDisplay(new CountedDisplay));
        std::thread raiser([this] {
            WindowEventRecord record{};
            record.event = 9;
            QorTestRaiseWindowEvent(library_, kAfter, &record, 0);
        });
        ASSERT_TRUE(pause.inside.Wait());
        if (displayFirst) {
            EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
        }
        display_ = 0;
        CloseSystem();
        EXPECT_EQ(nullptr, System());
        EXPECT_EQ(0, g_countedDeleted.load()) << "the system went under a running dispatcher";
        pause.freed.Signal();
        raiser.join();
        EXPECT_EQ(1, g_countedDeleted.load()) << "the dispatcher's end deletes the freed system";
        EXPECT_EQ(buffersBefore_, QorTestBufferCount());
    }
}

// The window-size hook runs on the thread of the event: when a command holds the display lock
// after the dispatcher copied its slots, the hook gives the event up in bounded time rather
// than wait for a command that may itself wait for that thread.
TEST_F(ExtendedDisplayOpsTest, TheWindowSizeHookNeverWaitsUnboundedForTheDisplayLock) {
    OpenDisplay();
    driver.ControlDisplay(local_, display_, 3013, kEnable);
    HookPause pause;
    System()->SetDisplayHook(display_, kAfter, reinterpret_cast<void*>(&Pause), &pause, 1, *rec_);
    Step done;
    std::thread raiser([this, &done] {
        WindowEventRecord record{};
        record.event = 9;
        QorTestRaiseWindowEvent(library_, kAfter, &record, 0);
        done.Signal();
    });
    ASSERT_TRUE(pause.inside.Wait());
    CRITICAL_SECTION& lock = System()->Surfaces().Lock();
    EnterCriticalSection(&lock);
    pause.freed.Signal();
    const bool gaveUp = WaitForSingleObject(done.Handle(), 2000) == WAIT_OBJECT_0;
    LeaveCriticalSection(&lock);
    raiser.join();
    EXPECT_TRUE(gaveUp) << "the hook waited for the lock a command held";
    EXPECT_EQ(0, Inquire(3014)) << "the given-up event made no buffer";
    System()->SetDisplayHook(display_, kAfter, nullptr, nullptr, 1, *rec_);
    driver.ControlDisplay(local_, display_, 3013, kDisable);
}

}  // namespace
