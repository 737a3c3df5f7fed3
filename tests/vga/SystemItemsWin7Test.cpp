// A VGA system where the driver knows no adapter list (Windows 7: no variant of it): nothing
// of DirectDraw is there, and the adapter items answer as for no adapter.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"

namespace {

using SystemItemsWin7Test = test::LinkedDriverTest;

TEST_F(SystemItemsWin7Test, NoDeviceAndNoAdapterRecord) {
    const qor::app::SystemAllocation allocation = driver.AllocVgaSystem();
    ASSERT_EQ(1, allocation.status);
    struct Case {
        long item;
        int32_t value;
    };
    const Case cases[] = {
        {2065, 0}, {2288, 0}, {2103, 0}, {1022, 0}, {2061, 0}, {2136, 0},
        {3198, VALUE_DISABLE}, {3197, VALUE_DISABLE}, {3200, 0}, {2169, 0}, {2002, 1},
    };
    for (const Case& c : cases) {
        int32_t value = -12345;
        EXPECT_EQ(1, driver.InquireSystem(allocation.id, c.item, &value)) << c.item;
        EXPECT_EQ(c.value, value) << c.item;
    }
    HDC screen = GetDC(nullptr);
    int32_t depth = 0;
    driver.InquireSystem(allocation.id, 3167, &depth);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), depth) << "the screen's depth without DirectDraw";
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(3, driver.ControlSystem(allocation.id, 2053, VALUE_DISABLE));
}

}  // namespace
