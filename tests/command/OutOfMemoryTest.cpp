// Commands that run out of memory before an error record can carry their failure: the driver's
// construction, the thread's record and the caller's binding. Each is refused with -1 and told
// to the core as error 202.
#include <gtest/gtest.h>

#include <string>

#include "command/DriverFixture.h"
#include "support/AllocationFailures.h"

namespace {

using OutOfMemoryTest = test::LinkedDriverTest;

QorTestError TakePendingError() {
    QorTestError error{};
    QorTestGetError(&error);
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    return error;
}

TEST_F(OutOfMemoryTest, ADriverObjectThatCannotBeAllocatedIsReported) {
    test::FailNthAllocation(1);  // the driver object is the first allocation of the first command
    const qor::app::SystemAllocation allocation = driver.AllocVgaSystem();
    test::FailNthAllocation(0);
    EXPECT_EQ(-1, allocation.status);
    EXPECT_EQ(0, allocation.id);
    EXPECT_EQ(nullptr, DriverSingleton);
    const QorTestError error = TakePendingError();
    EXPECT_EQ(202, error.code);
    EXPECT_STREQ("Not enough host memory.", error.text);
}

TEST_F(OutOfMemoryTest, EveryFailedAllocationOfTheFirstCommandIsReportedOrRecorded) {
    test::FailNthAllocation(0);
    const qor::app::SystemAllocation clean = driver.AllocVgaSystem();
    const long allocations = test::AllocationsSeen();
    ASSERT_EQ(1, clean.status);
    ASSERT_EQ(1, driver.FreeVgaSystem(clean.id));
    ASSERT_EQ(nullptr, DriverSingleton);

    int refused = 0;
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations));
        test::FailNthAllocation(n);
        const qor::app::SystemAllocation allocation = driver.AllocVgaSystem();
        test::FailNthAllocation(0);
        if (allocation.status == -1) {
            // No record could carry it: the core is told (202; 105 for the DirectDraw objects).
            ++refused;
            const long code = TakePendingError().code;
            EXPECT_TRUE(code == 202 || code == 105) << "core error " << code;
        } else if (allocation.status == 3) {
            EXPECT_EQ(0, allocation.id);
            EXPECT_EQ(202, driver.FetchDriverError().code);
        } else {
            // An allocation the driver can do without (a DirectDraw device, for one).
            EXPECT_EQ(1, allocation.status);
        }
        if (allocation.id != 0) {
            driver.FreeVgaSystem(allocation.id);
        }
        if (DriverSingleton != nullptr) {
            driver.FetchErrorModule();
        }
        TakePendingError();
        ASSERT_EQ(nullptr, DriverSingleton);
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
