// Adapter items of a VGA system on a desktop of two monitors (two Xinerama screens).
#include <gtest/gtest.h>

#include <cstdint>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/AdapterList.h"

namespace {

using SystemItemsDualTest = test::LinkedDriverTest;

// Allocates one system on each adapter, then asks both, since the answers about the whole desktop
// must not depend on which adapter a system uses.
TEST_F(SystemItemsDualTest, BothAdaptersKnowThereAreSeveral) {
    const qor::app::SystemAllocation first = driver.AllocVgaSystem(0);
    const qor::app::SystemAllocation second = driver.AllocVgaSystem(1);
    ASSERT_EQ(1, first.status);
    ASSERT_EQ(1, second.status);
    ASSERT_NE(nullptr, GetAdapterList());
    EXPECT_EQ(2, GetAdapterList()->RecordCount());
    for (long sys : {first.id, second.id}) {
        int32_t several = 0;
        EXPECT_EQ(1, driver.InquireSystem(sys, 3198, &several));
        EXPECT_EQ(VALUE_ENABLE, several);
        int32_t device = 0;
        driver.InquireSystem(sys, 2065, &device);
        EXPECT_EQ(1, device) << "system " << sys;
    }
    // Starts at -1, so an inquiry that writes nothing cannot pass, and adapter 0 would fail too.
    int32_t adapter = -1;
    driver.InquireSystem(second.id, 2171, &adapter);
    EXPECT_EQ(1, adapter);
}

}  // namespace
