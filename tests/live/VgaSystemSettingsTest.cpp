// The system object's qor.ini settings (section "Vga" of the file in the Windows directory):
// what a key does when present, and that an absent key keeps the built-in default.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"
#include "dualhead/DualScreen.h"
#include "live/VgaSystem.h"
#include "support/QorIniFile.h"

#ifndef DIVEDU_HOOK_END_OF_GRAB_DEFAULT
// A build that defines this macro itself keeps its own value. The defaults test below compares the
// system's setting with it, so it has to agree with the value the driver was built with.
#define DIVEDU_HOOK_END_OF_GRAB_DEFAULT 1
#endif

namespace {

using Keys = test::QorIniFile::Keys;

class VgaSystemSettingsTest : public test::LinkedDriverTest {
protected:
    void SetUp() override {
        test::LinkedDriverTest::SetUp();
        // A key left in the file would be read by the first system a test makes, so the test body
        // does not run unless the file is gone.
        ASSERT_TRUE(ini_.Remove());
    }

    void TearDown() override {
        ini_.Remove();
        test::LinkedDriverTest::TearDown();
    }

    // A system made under the keys; the driver is made anew for it.
    long AllocUnder(const Keys& keys, long flags = 0) {
        // The keys have to be on disk before the allocation, because the system picks them up
        // while it is being made.
        ini_.Write(keys);
        const qor::app::SystemAllocation allocation = driver.AllocVgaSystem(0, flags);
        EXPECT_EQ(1, allocation.status);
        // Tells a file changed by another process apart from a key the system misread.
        EXPECT_TRUE(test::QorIniFile::ReadsBack(keys))
            << "qor.ini changed while the system was made";
        return allocation.id;
    }

    int32_t Value(long sys, long item) {
        // A refused inquiry fails the test and names the item, but the test goes on.
        int32_t value = 0;
        EXPECT_EQ(1, driver.InquireSystem(sys, item, &value)) << item;
        return value;
    }

    void FreeAll(long sys) {
        driver.FreeVgaSystem(sys);
        // Freeing the last system also takes the driver away. The next AllocUnder depends on that:
        // a driver that survived could carry what it read under the earlier keys.
        ASSERT_EQ(nullptr, DriverSingleton);
    }

    test::QorIniFile ini_;
};

TEST_F(VgaSystemSettingsTest, OnlyOneTurnsEnhancedWindowTrackingOn) {
    struct Case {
        const char* value;  // null: no key
        long initFlags;
    };
    // Item 1012 gives back the caller's init flags, with bit 0x80000 added while tracking is off.
    // From 0x5, a key of 1 leaves 0x5, and an absent key, 2, 0 and -1 all give 0x80005.
    const Case cases[] = {
        {nullptr, 0x80005}, {"1", 0x5}, {"2", 0x80005}, {"0", 0x80005}, {"-1", 0x80005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        // A null value becomes an empty key list, so the key is really absent from the file and
        // not present with an empty text.
        const long sys = AllocUnder(c.value != nullptr ? Keys{{"EnhancedWindowTracking", c.value}}
                                                       : Keys{},
                                    0x5);
        EXPECT_EQ(c.initFlags, Value(sys, 1012));
        FreeAll(sys);
    }
    // The caller's own bit stays whatever the setting.
    const long sys = AllocUnder({{"EnhancedWindowTracking", "1"}}, 0x80000);
    EXPECT_EQ(0x80000, Value(sys, 1012));
    FreeAll(sys);
}

TEST_F(VgaSystemSettingsTest, DirectDrawSwitchesOverrideTheirDefaults) {
    struct Case {
        Keys keys;
        int32_t underlay;  // item 2135
        int32_t directDraw;  // item 3217
    };
    // Wine's adapter is not the maker's: no underlay unless the setting asks for one.
    const Case cases[] = {
        {{}, VALUE_DISABLE, VALUE_ENABLE},
        {{{"UseDDrawUnderlay", "1"}}, VALUE_ENABLE, VALUE_ENABLE},
        {{{"UseDDrawUnderlay", "-1"}, {"UseDirectDraw", "-1"}}, VALUE_DISABLE, VALUE_ENABLE},
        {{{"UseDDrawUnderlay", "0"}, {"UseDirectDraw", "0"}}, VALUE_DISABLE, VALUE_DISABLE},
        {{{"UseDDrawUnderlay", "7"}, {"UseDirectDraw", "7"}}, VALUE_ENABLE, VALUE_ENABLE},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace shows the index, taken as the distance from the
        // start of the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const long sys = AllocUnder(c.keys);
        EXPECT_EQ(c.underlay, Value(sys, 2135));
        EXPECT_EQ(c.directDraw, Value(sys, 3217));
        FreeAll(sys);
    }
}

TEST_F(VgaSystemSettingsTest, EngineSwitchesKeepTheirDefaultsWhenAbsent) {
    long sys = AllocUnder({});
    // The settings are copied out, so the copy stays valid after FreeAll has destroyed the system
    // they came from.
    const VgaSystemSettings defaults = DriverSingleton->FindSystem(sys)->Settings();
    EXPECT_EQ(DIVEDU_HOOK_END_OF_GRAB_DEFAULT, defaults.hookEndOfGrabForLiveGrabInUnderlay);
    EXPECT_EQ(1, defaults.liveGrabEnabled);
    EXPECT_EQ(0, defaults.liveGrabNoTearingEnabled);
    EXPECT_EQ(0, defaults.listOfForbiddenPseudoLiveGrabModes);
    EXPECT_EQ(1, defaults.liveGrabInVgaEnabled);
    EXPECT_EQ(0, defaults.emulateOmbrix);
    FreeAll(sys);

    // Switches are reduced to 0 or 1, so 5 and -2 both read back as 1. The list of forbidden modes
    // keeps its number, 7.
    sys = AllocUnder({{"HookEndOfGrabForLiveGrabInUnderlay", "0"},
                      {"LiveGrabEnabled", "0"},
                      {"LiveGrabNoTearingEnabled", "5"},
                      {"ListOfForbiddenPseudoLiveGrabModes", "7"},
                      {"LiveGrabInVgaEnabled", "0"},
                      {"EmulateOmbrix", "-2"}});
    const VgaSystemSettings read = DriverSingleton->FindSystem(sys)->Settings();
    EXPECT_EQ(0, read.hookEndOfGrabForLiveGrabInUnderlay);
    EXPECT_EQ(0, read.liveGrabEnabled);
    EXPECT_EQ(1, read.liveGrabNoTearingEnabled);
    EXPECT_EQ(7, read.listOfForbiddenPseudoLiveGrabModes);
    EXPECT_EQ(0, read.liveGrabInVgaEnabled);
    EXPECT_EQ(1, read.emulateOmbrix);
    FreeAll(sys);
}

TEST_F(VgaSystemSettingsTest, DualScreenTableOnlyWhenNotSwitchedOff) {
    long sys = AllocUnder({{"DualScreenEnabled", "0"}});
    EXPECT_EQ(nullptr, DriverSingleton->GetDualScreen());
    EXPECT_EQ(0, Value(sys, 2169)) << "no board table, no map entries";
    FreeAll(sys);

    // Without the key the table exists even when it holds no board: BoardCount is 0, while item
    // 2169 still counts one entry for the display adapter.
    sys = AllocUnder({});
    ASSERT_NE(nullptr, DriverSingleton->GetDualScreen());
    EXPECT_EQ(0, DriverSingleton->GetDualScreen()->BoardCount());
    EXPECT_EQ(1, Value(sys, 2169)) << "Wine's adapter and no board";
    FreeAll(sys);
}

}  // namespace
