// Keys, overlays and underlays of a base display through the linked driver: the key operation
// (only in extended mode), the colour-conversion and underlay buffers that show through the key,
// overlay-attribute buffers and the buffer hooks of the shown buffers.
#include "display/DisplayFixture.h"

#include "command/CoreApi.h"
#include "command/DriverGlobals.h"
#include "standins/core/app/CommandPacket.h"
#include "support/LinkedDriver.h"
#include "display/record/VgaDisplay.h"
#include "live/VgaSystem.h"
#include "vga/driver/VgaDriver.h"

namespace {

constexpr long kRgb = 0x40000000;

class DisplayKeyTest : public test::DisplayFixture {
protected:
    DisplayKeyTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    void Extended() { ASSERT_EQ(1, commands_.ControlSystem(local_, 2017, -9997)); }
    VgaDisplay* Record(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        return system != nullptr ? system->DisplayRecord(display) : nullptr;
    }
    // The error of a key command as code * 10 + sub-code; 0 when none was recorded.
    long KeyError(long display, long mode, long condition, long mask, long colour) {
        const int32_t status =
            commands_.SetDisplayKey(local_, display, mode, condition, mask, colour);
        return (status & 2) != 0 ? Error() : 0;
    }
};

TEST_F(DisplayKeyTest, KeyOnlyInExtendedMode) {
    const long display = Display();
    EXPECT_EQ(-1, commands_.SetDisplayKey(local_, display, 1, 3, 255, 0));
    EXPECT_EQ(3, Inquire(display, 3007));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayKeyTest, KeyValuesAndRefusals) {
    Extended();
    const long display = Display();
    struct Case {
        long mode, condition, mask, colour;
        long error;
    } cases[] = {
        {1, 3, 255, kRgb | RGB(10, 20, 30), 0},
        {2, 0, 0, 7, 0},
        {3, 1, 1, 0, 0},
        {1, 2, 255, 0, 9121},  // keying on a colour needs "equal"
        {4, 3, 255, 0, 9121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.condition);
        EXPECT_EQ(c.error, KeyError(display, c.mode, c.condition, c.mask, c.colour));
        EXPECT_EQ(c.mode, Inquire(display, 3007));
        EXPECT_EQ(c.condition, Inquire(display, 3008));
        EXPECT_EQ(c.mask, Inquire(display, 3009));
        EXPECT_EQ(c.colour, Inquire(display, 3010));
    }
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayKeyTest, NoKeyRecordIsNotAvailable) {
    Extended();
    const long display = Display();
    VgaDisplay* record = Record(display);
    ASSERT_NE(nullptr, record);
    OverlayKey* kept = record->keyRecord_;
    record->keyRecord_ = nullptr;
    EXPECT_EQ(9033, KeyError(display, 1, 3, 255, 0));
    record->keyRecord_ = kept;
    EXPECT_EQ(3, Inquire(display, 3007));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

}  // namespace
