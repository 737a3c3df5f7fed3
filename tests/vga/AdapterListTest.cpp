// The adapter list as each Windows family builds it from Wine's real display: one executable
// per family (and one on two monitors), the expectations chosen by DIVEDU_FAMILY.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "standins/core/app/QorTestApi.h"
#include "support/DDrawInterposer.h"
#include "vga/adapters/AdapterList.h"

namespace {

using test::DDrawInterposer;

constexpr uint32_t kVideoMemory = 64u << 20;

class AdapterListFamilyTest : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        DestroyAdapterList();
        // Wine's own figure is its host's memory; a chosen one makes the sum exact.
        ddraw.ReportVideoMemory(kVideoMemory, kVideoMemory / 2);
    }
    void TearDown() override {
        DestroyAdapterList();
        EXPECT_EQ(0, DDrawInterposer::LiveObjects()) << "a DirectDraw object was not released";
        QorTestReset();
    }

    DDrawInterposer ddraw;
};

struct Screen {
    const char* name;
    LONG width;
    LONG height;
};

// What one DirectDraw-enumerated record holds for a screen of the 24-bit Xvfb (32 bits per
// pixel to Windows), mode width and height as DirectDraw reports them.
[[maybe_unused]] void ExpectScreenRecord(const AdapterRecord* record, const Screen& screen, LONG modeWidth,
                        LONG modeHeight) {
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1, record->EnumeratedByDirectDraw);
    EXPECT_NE(nullptr, record->Guid) << "the first real device replaces the primary driver's";
    ASSERT_NE(nullptr, record->DriverName);
    EXPECT_STREQ(screen.name, record->DriverName);
    EXPECT_NE(nullptr, record->Monitor);
    EXPECT_EQ(modeWidth, record->Width);
    EXPECT_EQ(modeHeight, record->Height);
    EXPECT_EQ(32, record->BitsPerPixel);
    EXPECT_EQ(0, record->DesktopRect.left);
    EXPECT_EQ(0, record->DesktopRect.top);
    EXPECT_EQ(screen.width, record->DesktopRect.right);
    EXPECT_EQ(screen.height, record->DesktopRect.bottom);
    EXPECT_EQ(0x21100u, record->GetFormat());
    EXPECT_EQ(3, record->GetBandCount());
    EXPECT_EQ(kVideoMemory + static_cast<uint32_t>(modeWidth * modeHeight * 4),
              record->VideoMemorySize)
        << "the primary surface is added to DirectDraw's figure";
    EXPECT_EQ(0u, record->FrameBufferAddress) << "set by the driver, not by the enumeration";
}

TEST_F(AdapterListFamilyTest, EnumeratesTheDisplayOfThisFamily) {
    AdapterList* list = GetAdapterList();
#if defined(DIVEDU_FAMILY_WIN7)
    // No variant exists for NT 6: no list, so no adapters and no DirectDraw devices.
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(0, ddraw.DirectDrawCreateCalls(DDrawInterposer::kAnywhere));
#else
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(list, GetAdapterList()) << "made once";
#if defined(DIVEDU_FAMILY_WIN98)
    EXPECT_NE(nullptr, dynamic_cast<AdapterList9x*>(list));
#elif defined(DIVEDU_FAMILY_NT40)
    AdapterListNt4* nt4 = dynamic_cast<AdapterListNt4*>(list);
    ASSERT_NE(nullptr, nt4);
    EXPECT_TRUE(nt4->UsedDirectDraw()) << "Wine's display driver answers no private escape";
#else
    EXPECT_NE(nullptr, dynamic_cast<AdapterListNt5*>(list));
#endif

#if defined(DIVEDU_FAMILY_DUAL)
    // The null-GUID primary driver, then one device per monitor.
    EXPECT_EQ(3, list->EnumerationCalls());
    ASSERT_EQ(2, list->RecordCount());
    EXPECT_TRUE(list->SeveralAdapters());
    // Wine limit: DirectDraw of the second monitor reports the first one's mode; on Windows
    // the second record's mode is 800 x 600.
    ExpectScreenRecord(list->GetRecord(0), Screen{"\\\\.\\DISPLAY1", 1024, 768}, 1024, 768);
    ExpectScreenRecord(list->GetRecord(1), Screen{"\\\\.\\DISPLAY2", 800, 600}, 1024, 768);
    EXPECT_NE(list->GetRecord(0)->Monitor, list->GetRecord(1)->Monitor);
    // Wine gives both monitors the same GUID value; the records keep copies of their own.
    EXPECT_NE(list->GetRecord(0)->Guid, list->GetRecord(1)->Guid);
    EXPECT_EQ(list->GetRecord(1), list->FindByGuid(list->GetRecord(1)->Guid));
#else
    EXPECT_EQ(2, list->EnumerationCalls());
    ASSERT_EQ(1, list->RecordCount());
    EXPECT_FALSE(list->SeveralAdapters());
    ExpectScreenRecord(list->GetRecord(0), Screen{"\\\\.\\DISPLAY1", 1280, 1024}, 1280, 1024);
    EXPECT_EQ(0, list->FindAdapterForRect(5000, 5000, 10, 10)) << "the only adapter";
    int32_t x = 100;
    int32_t y = 200;
    EXPECT_FALSE(list->ToAdapterCoordinates(0, &x, &y));
    EXPECT_EQ(100, x);
    EXPECT_EQ(200, y);
#endif
    EXPECT_EQ(nullptr, list->GetRecord(list->RecordCount())) << "past the records";
    EXPECT_EQ(nullptr, list->GetRecord(-1));
    EXPECT_FALSE(list->SecondHeadAddsNoDesktop()) << "Wine answers no head-state escape";
    EXPECT_EQ(nullptr, list->FindByGuid(nullptr)) << "no record of the primary driver is kept";
#endif
}

}  // namespace
