// What the VGA driver's construction builds over the adapters: one DirectDraw device per
// adapter with its primary surface and overlay formats, the failures that leave an adapter
// without a device or refuse the driver, the dual-screen board table that qor.ini can switch
// off, and the held primary-surface DCs. One executable per setting of DIVEDU_FAMILY: Windows
// XP on one monitor, Windows NT 4 with a two-head board, Windows 7 (no adapter list), and XP on
// two monitors.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"
#include "dualhead/DualScreen.h"
#include "support/DDrawInterposer.h"
#include "support/QorIniFile.h"
#include "support/ScriptedDisplayDriver.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/adapters/DisplayEscapes.h"

namespace {

using test::DDrawInterposer;

// The whole call as the core's log spells it, arguments included, so Count matches this exact
// report. Tests that expect no report search for the shorter start up to 105, which would catch
// the error under another wording too.
constexpr char kDirectDrawReport[] =
    "CoreErrReport(0, 105, \"DirectDraw operation error: Could not allocate all DirectDraw "
    "objects. Try rebooting system.\", 0, 0, 0)";

// Shared by the tests of every family. A test arranges the interposer and the ini file first and
// calls AllocSystem after that, because the driver's construction is what reads both.
class VgaSystemDriverTest : public test::LinkedDriverTest {
protected:
    // The ini file is removed so that each test starts from the defaults. A failed assertion here
    // makes gtest skip the test body.
    void SetUp() override {
        test::LinkedDriverTest::SetUp();
        ASSERT_TRUE(ini_.Remove());
    }

    void TearDown() override {
        ini_.Remove();
        test::LinkedDriverTest::TearDown();
        // Counted after the base TearDown, since several tests leave their system allocated and
        // the driver still holds its surfaces until then. The interposer can still answer because
        // members outlive TearDown.
        EXPECT_EQ(0, DDrawInterposer::LiveObjects()) << "a DirectDraw object outlived the driver";
    }

    // A system, and so the driver, made under the interposer as set so far.
    long AllocSystem() {
        // Only EXPECT macros work here: the ASSERT ones return without a value and so need a void
        // function. A failure therefore does not stop the caller, which is why tests assert
        // DriverSingleton again before they use it.
        int32_t id = 0;
        EXPECT_EQ(1, test::Alloc(driver, &id));
        EXPECT_NE(nullptr, DriverSingleton);
        return id;
    }

    // The error that HoldPrimarySurfaceDcs records, as (code, sub-code).
    static std::pair<long, long> Hold(long value) {
        // The record comes from the driver but belongs to the caller, hence the unique_ptr. A
        // driver must exist; an untouched record reads as (0, 0), which the tests take as success.
        std::unique_ptr<ErrorRecord> rec(DriverSingleton->CreateErrorRecord());
        DriverSingleton->HoldPrimarySurfaceDcs(value, *rec);
        return {rec->GetErrorCode(), rec->GetSubCode(1)};
    }

    // Built with the fixture, so it is in place before SetUp. Tests that loop over cases make a
    // further local one for each case, whose call counts start from zero.
    DDrawInterposer ddraw;
    test::QorIniFile ini_;
};

#if defined(DIVEDU_FAMILY_XP)

TEST_F(VgaSystemDriverTest, TheScreenGetsADeviceWithItsPrimarySurface) {
    // Total first, then free: 64 MB and 48 MB, which GetAvailableVidMem has to return in the same
    // order below.
    ddraw.ReportVideoMemory(64u << 20, 48u << 20);
    AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton);
    DDrawDevice* device = DriverSingleton->GetDDrawDevice(0);
    ASSERT_NE(nullptr, device);
    EXPECT_TRUE(device->Ok());
    ASSERT_NE(nullptr, device->Primary());
    EXPECT_NE(nullptr, device->GetPrimaryAddress());
    EXPECT_EQ(1280, device->GetPrimaryWidth());
    EXPECT_EQ(1024, device->GetPrimaryHeight());
    EXPECT_EQ(32, device->GetPrimaryBitCount());
    EXPECT_EQ(32, device->GetPrimaryDepth());
    // A lower bound only: 1280 pixels of 4 bytes need 5120 bytes a row, and a surface may pad its
    // rows beyond that.
    EXPECT_GE(device->GetPrimaryPitch(), 1280 * 4);
    // Q_BGR32, packed, a top-down DirectDraw surface. Wine limit: without 3D support its
    // primary is in system memory (0x6900000 with the host-memory bits); on Windows, in video
    // memory with the off-screen mark, the word is 0x04AA1180.
    EXPECT_EQ(0x06921100u, device->GetPrimaryFormat());
    EXPECT_EQ(0u, device->OverlayFormats()) << "Wine reports no overlay hardware";
    EXPECT_FALSE(device->SupportsOverlays());
    EXPECT_EQ(1, ddraw.CreateSurfaceCalls()) << "the primary only: no overlay probe";
    EXPECT_EQ(1280u, device->DisplayMode().dwWidth);
    DWORD total = 0;
    DWORD free = 0;
    EXPECT_TRUE(device->GetAvailableVidMem(DDSCAPS_VIDEOMEMORY, &total, &free));
    EXPECT_EQ(64u << 20, total);
    EXPECT_EQ(48u << 20, free);

    // Index 1 is the first past the single adapter; the others are further out, negative or huge.
    // Both getters must answer null for them instead of reading beyond their tables.
    for (long index : {1L, 15L, 16L, -1L, 20L, 0x10000000L}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(nullptr, DriverSingleton->GetDDrawDevice(index));
        EXPECT_EQ(nullptr, DriverSingleton->HeldPrimarySurfaceDc(index));
    }

    // Placed in the frame buffer: the core translates the primary's address (the stand-in
    // knows no physical memory there) and the record keeps the primary's pitch.
    EXPECT_NE(std::string::npos, CoreLog().find("CoreSysInquire(0x10000001, 1018, "));
    const AdapterRecord* record = GetAdapterList()->GetRecord(0);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0u, record->FrameBufferAddress);
    EXPECT_EQ(device->GetPrimaryPitch(), record->Pitch);

    // A table without boards differs from no table: the pointer is null only when the ini file
    // switches the feature off, so callers have to test both the pointer and the count.
    ASSERT_NE(nullptr, DriverSingleton->GetDualScreen()) << "DualScreenEnabled absent: on";
    EXPECT_EQ(0, DriverSingleton->GetDualScreen()->BoardCount()) << "no board of the maker";
    EXPECT_EQ(nullptr, DriverSingleton->GetDualScreen()->Board(0));
}

TEST_F(VgaSystemDriverTest, OnlyCoresAbove61TranslateThePrimarysAddress) {
    // Set before AllocSystem because the address is translated while the driver is built. 6.1 is
    // the boundary itself, and it must still count as too old.
    ASSERT_EQ(1, QorTestSetCoreVersion(6.1));
    AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton->GetDDrawDevice(0));
    EXPECT_EQ(std::string::npos, CoreLog().find(", 1018, ")) << CoreLog();
    // The pitch is recorded even when the address is not translated, so the two steps must stay
    // independent.
    EXPECT_EQ(DriverSingleton->GetDDrawDevice(0)->GetPrimaryPitch(),
              GetAdapterList()->GetRecord(0)->Pitch);
}

TEST_F(VgaSystemDriverTest, TheOverlayProbeFindsTheFormatsTheAdapterCanMake) {
    struct Case {
        const char* what;
        // Number of overlays the adapter claims to show at once. Zero makes SupportsOverlays false
        // and saves the probes.
        DWORD visible;
        HRESULT overlayFailure;
        uint32_t formats;
        int surfaces;  // the primary and the probes
    };
    // Five formats, one probe surface each. With the primary that gives the 6 surfaces expected
    // below.
    const uint32_t all = DDrawDevice::kOverlayBgr32 | DDrawDevice::kOverlayYv12 |
                         DDrawDevice::kOverlayYuy2 | DDrawDevice::kOverlayUyvy |
                         DDrawDevice::kOverlayRgb16;
    // In the last case the probes are attempted and refused: CreateSurfaceCalls still counts 1 + 5
    // = 6, but no format bit is set. SupportsOverlays stays true there, as it follows the claimed
    // overlays and not the probe's result.
    const Case cases[] = {
        {"overlay hardware: every probe made", 1, DD_OK, all, 6},
        {"no visible overlay: no probe", 0, DD_OK, 0, 1},
        {"no overlay surface can be made", 1, DDERR_NOOVERLAYHW, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new interposer for each case keeps the surface count and the arranged failure of one
        // case out of the next.
        DDrawInterposer interposer;
        interposer.MakeVideoMemoryInSystemMemory();
        interposer.AddOverlayCaps(c.visible, 250, 8000);
        if (c.overlayFailure != DD_OK) {
            // Restricted to overlay surfaces. If the primary failed as well, the adapter would
            // have no device at all and there would be nothing to inspect.
            interposer.FailCreateSurface(c.overlayFailure, DDSCAPS_OVERLAY);
        }
        const long id = AllocSystem();
        DDrawDevice* device = DriverSingleton->GetDDrawDevice(0);
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(c.visible != 0, device->SupportsOverlays());
        EXPECT_EQ(c.formats, device->OverlayFormats());
        // The stretch limits come from the reported capabilities, so they hold in all three cases,
        // even where no overlay can be made.
        EXPECT_EQ(250u, device->MinOverlayStretch());
        EXPECT_EQ(8000u, device->MaxOverlayStretch());
        EXPECT_EQ(c.surfaces, interposer.CreateSurfaceCalls());
        // Freeing the only system ends the driver, which has to happen before this case's
        // interposer goes out of scope and before the next case can watch a construction of its
        // own.
        EXPECT_EQ(1, driver.FreeVgaSystem(id));
        driver.FetchErrorModule();
        ASSERT_EQ(nullptr, DriverSingleton);
    }
}

// One adapter without DirectDraw is a computer without it: the driver is made all the same.
TEST_F(VgaSystemDriverTest, AnAdapterWhoseDeviceCannotBeMadeHasNone) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*arrange)(DDrawInterposer&);
    };
    const Case cases[] = {
        {"no DDRAW.DLL", [](DDrawInterposer& d) { d.SimulateMissingDdraw(); }},
        {"its own DirectDrawCreate fails",
         [](DDrawInterposer& d) {
             // Fails creation for this one display, and only outside the enumeration, so the
             // enumeration itself still sees a working DirectDraw.
             d.FailDirectDrawCreate("\\\\.\\DISPLAY1", DDERR_NODIRECTDRAWHW,
                                    DDrawInterposer::kOutsideEnumeration);
         }},
        {"no primary surface",
         [](DDrawInterposer& d) { d.FailCreateSurface(DDERR_OUTOFMEMORY, DDSCAPS_PRIMARYSURFACE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DDrawInterposer interposer;
        c.arrange(interposer);
        const long id = AllocSystem();
        ASSERT_NE(nullptr, DriverSingleton);
        EXPECT_EQ(nullptr, DriverSingleton->GetDDrawDevice(0));
        EXPECT_FALSE(DriverSingleton->HasAnyDDrawDevice());
        // With a single adapter, one failure means that all have failed, which is no error. The
        // report is due only when some adapters have a device and others do not.
        EXPECT_EQ(std::string::npos, CoreLog().find("CoreErrReport(0, 105"));
        // Without any device there is no DC to take, and the request is answered with 904. The
        // extra parentheses keep the comma in the template arguments from splitting the macro's
        // arguments.
        EXPECT_EQ((std::pair<long, long>(904, 1)), Hold(VALUE_DISABLE));
        EXPECT_EQ(1, driver.FreeVgaSystem(id));
        driver.FetchErrorModule();
        ASSERT_EQ(nullptr, DriverSingleton);
        // Cleared so that the search in the next case sees only what its own driver logged.
        QorTestClearLog();
    }
}

// VALUE_DISABLE takes the DC of each primary surface and VALUE_ENABLE gives it back. The test
// walks through enable, disable, disable, a refused value, enable and disable, and checks the
// holder and the surface's count on the way.
TEST_F(VgaSystemDriverTest, PrimarySurfaceDcsAreHeldOnceAndGivenBack) {
    AllocSystem();
    DDrawSurface* primary = DriverSingleton->GetDDrawDevice(0)->Primary();
    ASSERT_NE(nullptr, primary);

    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_ENABLE)) << "nothing held: no change";
    EXPECT_EQ(0u, DriverSingleton->PrimarySurfaceDcHolder());

    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_DISABLE));
    HDC held = DriverSingleton->HeldPrimarySurfaceDc(0);
    ASSERT_NE(nullptr, held);
    // The holder is the id of the thread that took the DCs, and 0 means that nobody holds them.
    EXPECT_EQ(GetCurrentThreadId(), DriverSingleton->PrimarySurfaceDcHolder());
    // Repeating the request must succeed without a second GetDC: the handle stays the same and
    // DcCount stays 1, so a single enable is enough to release it.
    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_DISABLE));
    EXPECT_EQ(held, DriverSingleton->HeldPrimarySurfaceDc(0));
    EXPECT_EQ(1, primary->DcCount()) << "taken once";

    // Neither of the two accepted values. It has to be rejected before anything is released, or
    // the held DC would be lost on a bad argument.
    EXPECT_EQ((std::pair<long, long>(224, 2)), Hold(5));
    EXPECT_EQ(held, DriverSingleton->HeldPrimarySurfaceDc(0)) << "a refused value changes nothing";

    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_ENABLE));
    EXPECT_EQ(nullptr, DriverSingleton->HeldPrimarySurfaceDc(0));
    EXPECT_EQ(0u, DriverSingleton->PrimarySurfaceDcHolder());
    EXPECT_EQ(0, primary->DcCount());
    // Held at destruction: the surface gives its DC back itself.
    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_DISABLE));
}

TEST_F(VgaSystemDriverTest, DualScreenEnabledDecidesTheBoardTable) {
    // The value -5 shows that the switch is not a comparison with 1: of the values tried, only 0
    // turns the table off.
    const std::pair<const char*, bool> cases[] = {{"0", false}, {"1", true}, {"-5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Written before AllocSystem, since the setting is read while the driver is constructed;
        // changing it later would not affect this driver.
        ini_.Set("DualScreenEnabled", c.first);
        const long id = AllocSystem();
        ASSERT_NE(nullptr, DriverSingleton);
        EXPECT_EQ(c.second, DriverSingleton->GetDualScreen() != nullptr);
        EXPECT_NE(nullptr, DriverSingleton->GetDDrawDevice(0)) << "the rest is built either way";
        EXPECT_EQ(1, driver.FreeVgaSystem(id));
        driver.FetchErrorModule();
        ASSERT_EQ(nullptr, DriverSingleton);
        ini_.Remove();
    }
}

TEST_F(VgaSystemDriverTest, TheUnderlayEmulationTakesTheBoardsScalerInsteadOfDirectDraw) {
    ini_.Set("EmulateWinCeUnderlay", "1");
    const long id = AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton);
    // Asked of the class and not of a device, because in this mode the adapter ends up without a
    // device to ask.
    EXPECT_TRUE(DDrawDevice::UnderlayEmulation());
    // No board offers a scaler here, so the device is unusable and the adapter has none.
    EXPECT_EQ(nullptr, DriverSingleton->GetDDrawDevice(0));
    // Counts only the creation for the adapter itself; calls made during the enumeration are not
    // excluded by this check.
    EXPECT_EQ(0, ddraw.DirectDrawCreateCalls(DDrawInterposer::kOutsideEnumeration));
    EXPECT_EQ(1, driver.FreeVgaSystem(id));
    driver.FetchErrorModule();
    ASSERT_EQ(nullptr, DriverSingleton);

    // An explicit 0 after a driver that had the emulation on: the shared flag must be written in
    // both directions, or it would stay set from the first driver.
    ini_.Set("EmulateWinCeUnderlay", "0");
    AllocSystem();
    EXPECT_FALSE(DDrawDevice::UnderlayEmulation()) << "read again by every device";
    EXPECT_NE(nullptr, DriverSingleton->GetDDrawDevice(0));
}

#elif defined(DIVEDU_FAMILY_NT40)

// NT 4 drivers of several heads scale overlays wrongly unless the chip is PvkF or PvkG.
TEST_F(VgaSystemDriverTest, SeveralHeadsOnNt4LoseTheirOverlayStretchExceptOnPvkF) {
    using namespace display_escapes;
    // Stands in for the display driver's escapes and must be scripted before AllocSystem, which is
    // when the adapter list asks its questions.
    test::ScriptedDisplayDriver display;
    // Two heads side by side. The answers have to agree with each other: 2 x 640 pixels give the
    // 1280 that both the mode and HORZRES report.
    const int32_t grid[2] = {2, 1};
    display.Answer(kQueryHeadGrid, grid);
    const uint32_t mode[10] = {640, 480, 1280, 480, 32, 0, 0, 0, 0, 60};
    display.Answer(kQueryDisplayMode, mode);
    const uint32_t pitch = 640;
    display.Answer(kQueryPitch, pitch);
    // The answer depends on the head number passed in: head 0 is a PvkF and any other head a PvkH,
    // so one board yields both the exception and the rule. The bytes are copied with memcpy
    // because the buffers are untyped.
    display.Answer(kQueryPciIds, [](const void* in, int, void* out, int) {
        uint32_t head = 0;
        std::memcpy(&head, in, sizeof(head));
        const uint16_t ids[3] = {static_cast<uint16_t>(chip_ids::kMakerVendor),
                                 static_cast<uint16_t>(head == 0 ? chip_ids::kPvkF
                                                                 : chip_ids::kPvkH),
                                 0};
        std::memcpy(out, ids, sizeof(ids));
        return 1;
    });
    display.Answer(kQueryVgaInfo, [](const void* in, int, void* out, int) {
        uint32_t info[15] = {};
        std::memcpy(&info[10], in, sizeof(uint32_t));  // the head's column
        // The frame buffer address, which the adapter record must repeat below. Having it from
        // here is what spares the driver the call to the core.
        info[14] = 0xD0000000;
        std::memcpy(out, info, sizeof(info));
        return 1;
    });
    display.SetDeviceCaps(HORZRES, 1280);
    display.SetDeviceCaps(VERTRES, 480);
    // Both heads are given the same limits, 250 to 8000, so the zeros found on the second can only
    // come from the driver's own chip rule.
    ddraw.AddOverlayCaps(1, 250, 8000);

    AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton);
    ASSERT_EQ(2, GetAdapterList()->RecordCount());
    DDrawDevice* pvkF = DriverSingleton->GetDDrawDevice(0);
    DDrawDevice* other = DriverSingleton->GetDDrawDevice(1);
    ASSERT_NE(nullptr, pvkF);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(250u, pvkF->MinOverlayStretch());
    EXPECT_EQ(8000u, pvkF->MaxOverlayStretch());
    EXPECT_EQ(0u, other->MinOverlayStretch());
    EXPECT_EQ(0u, other->MaxOverlayStretch());
    // The escapes gave the frame buffer; the core was not asked to place it.
    EXPECT_EQ(0xD0000000u, GetAdapterList()->GetRecord(1)->FrameBufferAddress);
    EXPECT_EQ(std::string::npos, CoreLog().find(", 1018, "));
}

#elif defined(DIVEDU_FAMILY_WIN7)

TEST_F(VgaSystemDriverTest, WindowsAfterXpHasNoAdapterListAndNoDevice) {
    AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton);
    EXPECT_EQ(nullptr, GetAdapterList());
    EXPECT_FALSE(DriverSingleton->HasAnyDDrawDevice());
    EXPECT_EQ(nullptr, DriverSingleton->GetDDrawDevice(0));
    // Counted anywhere, enumeration included: on this system DirectDraw must not be touched at
    // all.
    EXPECT_EQ(0, ddraw.DirectDrawCreateCalls(DDrawInterposer::kAnywhere));
    EXPECT_EQ((std::pair<long, long>(904, 1)), Hold(VALUE_DISABLE));
    // The board table does not depend on the adapter list and is built even without one.
    EXPECT_NE(nullptr, DriverSingleton->GetDualScreen());
}

#elif defined(DIVEDU_FAMILY_DUAL)

TEST_F(VgaSystemDriverTest, EachMonitorGetsADevice) {
    AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton);
    ASSERT_EQ(2, GetAdapterList()->RecordCount());
    for (long adapter = 0; adapter < 2; ++adapter) {
        SCOPED_TRACE(adapter);
        DDrawDevice* device = DriverSingleton->GetDDrawDevice(adapter);
        ASSERT_NE(nullptr, device);
        EXPECT_NE(nullptr, device->Primary());
    }
    // The first index past the two adapters.
    EXPECT_EQ(nullptr, DriverSingleton->GetDDrawDevice(2));
    // One creation for each monitor, none shared and none repeated.
    EXPECT_EQ(2, ddraw.DirectDrawCreateCalls(DDrawInterposer::kOutsideEnumeration));

    // A single request covers every adapter: both DCs are taken by it and the one enable below
    // releases both.
    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_DISABLE));
    EXPECT_NE(nullptr, DriverSingleton->HeldPrimarySurfaceDc(0));
    EXPECT_NE(nullptr, DriverSingleton->HeldPrimarySurfaceDc(1));
    EXPECT_EQ((std::pair<long, long>(0, 0)), Hold(VALUE_ENABLE));
}

// A mixed result is an error, unlike a failure on all adapters. The allocation answers -1, leaves
// the id at 0, and the device that could be made for the other monitor must be released, which
// TearDown checks.
TEST_F(VgaSystemDriverTest, SomeButNotAllDevicesRefuseTheDriver) {
    ddraw.FailDirectDrawCreate("\\\\.\\DISPLAY2", DDERR_NODIRECTDRAWHW,
                               DDrawInterposer::kOutsideEnumeration);
    int32_t id = 0;
    EXPECT_EQ(-1, test::Alloc(driver, &id));
    EXPECT_EQ(0, id);
    EXPECT_EQ(nullptr, DriverSingleton);
    EXPECT_EQ(1, Count(CoreLog(), kDirectDrawReport)) << CoreLog();
    EXPECT_EQ(105, QorTestGetError(nullptr)) << "the report is the caller's pending error";

    // Nothing of the failed driver stays: the next command tries the whole construction again.
    EXPECT_EQ(-1, test::Alloc(driver, &id));
    EXPECT_EQ(nullptr, DriverSingleton);
    // The log is not cleared in between, so the second attempt brings the count from 1 to 2.
    EXPECT_EQ(2, Count(CoreLog(), kDirectDrawReport)) << CoreLog();
}

TEST_F(VgaSystemDriverTest, NoDeviceOnEveryAdapterIsAComputerWithoutDirectDraw) {
    for (const char* name : {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"}) {
        // Both displays fail here, so the outcome is uniform and the driver is made without
        // devices, just as on a single adapter.
        ddraw.FailDirectDrawCreate(name, DDERR_NODIRECTDRAWHW, DDrawInterposer::kOutsideEnumeration);
    }
    AllocSystem();
    ASSERT_NE(nullptr, DriverSingleton);
    EXPECT_FALSE(DriverSingleton->HasAnyDDrawDevice());
    EXPECT_EQ(0, Count(CoreLog(), "CoreErrReport(0, 105"));
}

#endif

}  // namespace
