// The adapter list's rules beyond what Wine's one display shows: devices added to the
// DirectDraw enumeration, failing and missing DirectDraw, desktop geometry over several
// adapters, out-of-range indices and the silent write-combining attempt.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "standins/core/app/QorApp.h"
#include "support/DDrawInterposer.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"

namespace {

using test::DDrawInterposer;

class AdapterEnumerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        DestroyAdapterList();
    }
    void TearDown() override {
        DestroyAdapterList();
        EXPECT_EQ(0, DDrawInterposer::LiveObjects()) << "a DirectDraw object was not released";
        QorTestReset();
    }

    static HMONITOR PrimaryMonitor() { return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); }

    DDrawInterposer ddraw;
};

TEST_F(AdapterEnumerationTest, DevicesAfterTheFirstFollowTheEnumerationRules) {
    struct Case {
        const char* what;
        int addedWithMonitor;
        int addedWithoutMonitor;
        int records;
        bool several;
    };
    const Case cases[] = {
        {"from the third device on, one without a monitor is no display", 0, 1, 1, false},
        {"a third device with a monitor is a second adapter", 1, 0, 2, true},
        {"the seventeenth adapter stops the enumeration at 16 records", 16, 0, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DDrawInterposer interposer;
        for (int i = 0; i < c.addedWithoutMonitor; ++i) {
            interposer.AddDevice("\\\\.\\CAPTURE" + std::to_string(i), nullptr);
        }
        for (int i = 0; i < c.addedWithMonitor; ++i) {
            interposer.AddDevice("\\\\.\\DISPLAY" + std::to_string(i + 2), PrimaryMonitor());
        }
        AdapterList* list = GetAdapterList();
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.records, list->RecordCount());
        EXPECT_EQ(c.several, list->SeveralAdapters());
        for (int i = 0; i < list->RecordCount(); ++i) {
            const AdapterRecord* record = list->GetRecord(i);
            ASSERT_NE(nullptr, record) << i;
            EXPECT_EQ(1, record->EnumeratedByDirectDraw) << i;
            ASSERT_NE(nullptr, record->DriverName) << i;
            EXPECT_EQ(i == 0 ? std::string("\\\\.\\DISPLAY1") : "\\\\.\\DISPLAY" + std::to_string(i + 1),
                      record->DriverName);
        }
        EXPECT_EQ(nullptr, list->GetRecord(16));
        DestroyAdapterList();
    }
}

TEST_F(AdapterEnumerationTest, ChipIdsComeFromTheDeviceIdentifier) {
    ddraw.ReportDeviceIds(chip_ids::kMakerVendor, chip_ids::kPvkD);
    AdapterList* list = GetAdapterList();
    ASSERT_NE(nullptr, list);
    const AdapterRecord* record = list->GetRecord(0);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(chip_ids::kMakerVendor, record->VendorId);
    EXPECT_EQ(chip_ids::kPvkD, record->DeviceId);
    EXPECT_TRUE(list->HasDevice(chip_ids::kPvkD));
}

TEST_F(AdapterEnumerationTest, WithoutDirectDrawOneRecordComesFromTheDesktop) {
    ddraw.SimulateMissingDdraw();
    AdapterList* list = GetAdapterList();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1, list->RecordCount());
    const AdapterRecord* record = list->GetRecord(0);
    ASSERT_NE(nullptr, record);
    HDC screen = GetDC(nullptr);
    const LONG width = GetDeviceCaps(screen, HORZRES);
    const LONG height = GetDeviceCaps(screen, VERTRES);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), record->BitsPerPixel);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(width, record->Width);
    EXPECT_EQ(height, record->Height);
    EXPECT_EQ(width, record->Pitch) << "in pixels";
    EXPECT_EQ(width, record->DesktopRect.right);
    EXPECT_EQ(height, record->DesktopRect.bottom);
    EXPECT_EQ(nullptr, record->Guid);
    EXPECT_EQ(0, record->EnumeratedByDirectDraw);
    EXPECT_EQ(0u, record->VideoMemorySize);
    EXPECT_EQ(record, list->FindByGuid(nullptr));
}

TEST_F(AdapterEnumerationTest, ADeviceWhoseDirectDrawFailsEndsTheEnumerationWithItsEmptyRecord) {
    ddraw.AddDevice("\\\\.\\DISPLAY2", PrimaryMonitor());
    ddraw.FailDirectDrawCreate("\\\\.\\DISPLAY1", DDERR_GENERIC, DDrawInterposer::kInsideEnumeration);
    AdapterList* list = GetAdapterList();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1, list->RecordCount()) << "the added device is never reached";
    const AdapterRecord* record = list->GetRecord(0);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->EnumeratedByDirectDraw);
    EXPECT_EQ(nullptr, record->Guid);
    EXPECT_EQ(0, record->Width);
}

// A list whose records a test sets itself.
class HandMadeList final : public AdapterList {
public:
    bool Enumerate() override { return true; }
    bool Refresh() override { return true; }

    AdapterRecord* Add(RECT desktop) {
        AdapterRecord* record = NewRecord(recordCount_);
        record->DesktopRect = desktop;
        ++recordCount_;
        severalAdapters_ = recordCount_ > 1 ? 1 : 0;
        return record;
    }
    void SetSeveral(bool several) { severalAdapters_ = several ? 1 : 0; }
};

TEST(AdapterGeometryTest, ARectangleBelongsToTheAdapterThatHoldsAllOfIt) {
    HandMadeList list;
    list.Add(RECT{0, 0, 1024, 768});
    list.Add(RECT{1024, 0, 1824, 600});
    struct Case {
        long x, y, width, height;
        long adapter;
    };
    const Case cases[] = {
        {10, 10, 100, 100, 0},    {1100, 10, 100, 100, 1}, {1000, 10, 100, 100, -1},
        {1100, 550, 100, 100, -1}, {-20, 0, 10, 10, -1},   {2000, 0, 10, 10, -1},
        // The right and bottom edges are exclusive.
        {0, 0, 1024, 768, 0},      {0, 0, 1025, 768, -1},  {0, 0, 1024, 769, -1},
        {1024, 0, 800, 600, 1},    {1024, 0, 801, 600, -1}, {1024, 0, 800, 601, -1},
        {1023, 0, 2, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        EXPECT_EQ(c.adapter, list.FindAdapterForRect(c.x, c.y, c.width, c.height));
    }

    int32_t x = 1100;
    int32_t y = 50;
    EXPECT_TRUE(list.ToAdapterCoordinates(1, &x, nullptr));
    EXPECT_EQ(76, x);
    EXPECT_TRUE(list.ToAdapterCoordinates(1, nullptr, &y));
    EXPECT_EQ(50, y);

    list.SetSeveral(false);
    EXPECT_EQ(0, list.FindAdapterForRect(1000, 10, 100, 100)) << "a single desktop holds all";
    EXPECT_FALSE(list.ToAdapterCoordinates(1, &x, &y));
    EXPECT_EQ(76, x);
}

TEST(AdapterGeometryTest, IndicesOutsideTheRecordsNameNoAdapter) {
    HandMadeList list;
    list.Add(RECT{0, 0, 640, 480});
    list.Add(RECT{640, 0, 1280, 480});
    for (long index : {-1L, 2L, 15L, 16L, 20L, 0x10000000L}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(nullptr, list.GetRecord(index));
        EXPECT_EQ(0u, list.AdapterSystem(index));
        EXPECT_EQ(0u, list.GetSystemCaps(index));
        EXPECT_EQ(0u, list.FrameBuffers()->BufferId(index));
        int32_t x = 700;
        EXPECT_FALSE(list.ToAdapterCoordinates(index, &x, nullptr));
        EXPECT_EQ(700, x);
        list.SetFrameBuffer(index, 0xE0000000, 4096);
    }
    EXPECT_EQ(0u, list.GetRecord(1)->FrameBufferAddress);
    list.SetFrameBuffer(1, 0xE0000000, 4096);
    EXPECT_EQ(0xE0000000u, list.GetRecord(1)->FrameBufferAddress);
    EXPECT_EQ(4096, list.GetRecord(1)->Pitch);

    EXPECT_EQ(0, list.ReleaseDisplayUse()) << "a release without a use frees nothing";
    EXPECT_EQ(0, list.DisplayUseCount());
    EXPECT_EQ(std::string::npos, qor::app::CoreLog().find("CoreSysFree"));
}

TEST(AdapterFormatTest, DepthGivesFormatAndBands) {
    struct Case {
        int bits;
        uint32_t vendor, device;
        uint32_t format;
        int bands;
    };
    const Case cases[] = {
        {8, 0, 0, 0x200, 1},        {15, 0, 0, 0x20600, 3},     {16, 0, 0, 0x20700, 3},
        {24, 0, 0, 0x21000, 3},     {32, 0, 0, 0x21100, 3},     {4, 0, 0, 0, 0},
        {16, 0x1078, 1, 0x20700, 3}, {32, 0x1078, 1, 0x200, 1}, {8, 0x1078, 2, 0x200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, device " << c.vendor << ":" << c.device);
        AdapterRecord record;
        record.BitsPerPixel = c.bits;
        record.VendorId = c.vendor;
        record.DeviceId = c.device;
        EXPECT_EQ(c.format, record.GetFormat());
        EXPECT_EQ(c.bands, record.GetBandCount());
    }
}

TEST(WriteCombiningTest, FailsSilentlyAndLeavesTheCallersPendingError) {
    QorTestReset();
    HandMadeList list;
    AdapterRecord* record = list.Add(RECT{0, 0, 1024, 768});
    record->Width = 1024;
    record->Height = 768;
    record->BitsPerPixel = 32;
    record->Pitch = 4096;
    record->VideoMemorySize = 8u << 20;
    record->FrameBufferAddress = 0xE0000000;
    record->EnumeratedByDirectDraw = 1;
    AdapterRecord* unknown = list.Add(RECT{1024, 0, 2048, 768});
    unknown->Width = 1024;
    unknown->BitsPerPixel = 32;
    unknown->VideoMemorySize = 8u << 20;  // no frame-buffer address: skipped

    // The stand-in core makes no buffer over foreign memory and reports it.
    EXPECT_FALSE(list.FrameBuffers()->EnableWriteCombining());
    EXPECT_FALSE(list.FrameBuffers()->Active());
    EXPECT_EQ(0, QorTestGetError(nullptr)) << "the core's report is cleared";
    const std::string log = qor::app::CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreBufCreateOnMemory(0x10000001, 3, 1024, 2048, 8, 0x00021104, "
                       "0x48000000, 4096, "))
        << log;
    EXPECT_EQ(log.find("CoreBufCreateOnMemory("), log.rfind("CoreBufCreateOnMemory("))
        << "one buffer: the adapter without an address has none";

    // An error the caller had before is not the driver's to clear.
    CoreErrReport(0, 77, "the caller's", nullptr, 0, 0);
    EXPECT_FALSE(list.FrameBuffers()->EnableWriteCombining());
    EXPECT_NE(0, QorTestGetError(nullptr));
    QorTestReset();
}

TEST(WriteCombiningTest, SwitchesItOnOverAMappedFrameBufferAndFreesTheBuffer) {
    QorTestReset();
    ASSERT_NE(nullptr, QorTestMapPhysical(0xE0000000, 8u << 20, nullptr));
    {
        HandMadeList list;
        AdapterRecord* record = list.Add(RECT{0, 0, 1024, 768});
        record->Width = 1024;
        record->BitsPerPixel = 16;
        record->Pitch = 1024;  // pixels: from the display driver, not DirectDraw
        record->VideoMemorySize = 8u << 20;
        record->FrameBufferAddress = 0xE0000000;

        EXPECT_TRUE(list.FrameBuffers()->EnableWriteCombining());
        EXPECT_TRUE(list.FrameBuffers()->Active());
        EXPECT_EQ(0, QorTestGetError(nullptr));
        const long id = static_cast<long>(list.FrameBuffers()->BufferId(0));
        QorTestBufferInfo info{};
        ASSERT_EQ(1, QorTestGetBufferInfo(id, &info));
        EXPECT_EQ(1, info.writeCombining);
        EXPECT_EQ(1024, info.sizeX);
        EXPECT_EQ(4096, info.sizeY) << "as high as the memory allows";
        EXPECT_EQ(3, info.bands);
        EXPECT_EQ(0xE0000000ul, info.physical);

        list.FrameBuffers()->DisableWriteCombining();
        EXPECT_FALSE(list.FrameBuffers()->Active());
        ASSERT_EQ(1, QorTestGetBufferInfo(id, &info));
        EXPECT_EQ(0, info.writeCombining);
        EXPECT_EQ(1, QorTestBufferCount()) << "disabling keeps the buffer";
    }
    EXPECT_EQ(0, QorTestBufferCount()) << "the list's destruction frees it";
    QorTestReset();
}

}  // namespace
