// The seams reach DIVEDU.DLL itself: a DirectDraw interposer on the DLL's imports decides what
// the driver that the stand-in core loads can open.
#include <gtest/gtest.h>

#include <windows.h>

#include "standins/core/app/QorApp.h"
#include "support/DDrawInterposer.h"

namespace {

using test::DDrawInterposer;

TEST(DllSeamsTest, AnInterposerOnTheDllsImportsDecidesItsDirectDraw) {
    qor::app::ResetCore();
    // Held by the test, so that the patched DLL stays loaded between the core's commands.
    HMODULE dll = LoadLibraryA("DIVEDU.DLL");
    ASSERT_NE(nullptr, dll);
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "without DDRAW.DLL" : "with DDRAW.DLL");
        {
            DDrawInterposer ddraw(dll);
            ASSERT_TRUE(ddraw.Installed());
            if (missing) {
                ddraw.SimulateMissingDdraw();
            }
            const qor::app::SystemAllocation system = qor::app::AllocVgaSystem();
            ASSERT_EQ(1, system.status);
            int32_t hasDevice = -1;
            EXPECT_EQ(1, qor::app::InquireSystem(system.id, 2065, &hasDevice));
            EXPECT_EQ(missing ? 0 : 1, hasDevice);
            EXPECT_EQ(missing ? 0 : 1, ddraw.DirectDrawCreateCalls(DDrawInterposer::kOutsideEnumeration));
            EXPECT_EQ(1, qor::app::FreeVgaSystem(system.id));
            // The module fetch of a caller without systems destroys the driver.
            qor::app::FetchErrorModule();
        }
        EXPECT_EQ(0, DDrawInterposer::LiveObjects());
    }
    qor::app::ResetCore();
    FreeLibrary(dll);
}

}  // namespace
