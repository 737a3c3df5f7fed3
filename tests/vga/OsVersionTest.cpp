// The Windows family flags, from version records and from the Windows that Wine reports.
#include <gtest/gtest.h>

#include <cstring>

#include "vga/driver/OsVersion.h"

namespace {

// The Windows this build of the test runs under (its name asks Wine for it).
#if defined(DIVEDU_FAMILY_WIN98)
constexpr char kExpectedWindows[] = "Windows 98";
#elif defined(DIVEDU_FAMILY_NT40)
constexpr char kExpectedWindows[] = "Windows NT 4";
#elif defined(DIVEDU_FAMILY_WIN2K)
constexpr char kExpectedWindows[] = "Windows 2000";
#else
constexpr char kExpectedWindows[] = "Windows XP";
#endif

struct FamilyCase {
    const char* name;
    DWORD platform, major, minor;
    bool win9x, win9xAbove40, win95, ntBelow5, nt5;
};

const FamilyCase kFamilies[] = {
    {"Windows 95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, true, false, true, false, false},
    {"Windows 98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, true, true, false, false, false},
    {"Windows NT 4", VER_PLATFORM_WIN32_NT, 4, 0, false, false, false, true, false},
    {"Windows 2000", VER_PLATFORM_WIN32_NT, 5, 0, false, false, false, false, true},
    {"Windows XP", VER_PLATFORM_WIN32_NT, 5, 1, false, false, false, false, true},
    {"Windows 7", VER_PLATFORM_WIN32_NT, 6, 1, false, false, false, false, false},
    {"Win32s", VER_PLATFORM_WIN32s, 3, 1, false, false, false, false, false},
};

void ExpectFlags(const FamilyCase& c, const OsVersion& v) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.win9x, v.Win9x());
    EXPECT_EQ(c.win9xAbove40, v.Win9xAbove40());
    EXPECT_EQ(c.win95, v.Win95());
    EXPECT_EQ(c.ntBelow5, v.NtBelow5());
    EXPECT_EQ(c.nt5, v.Nt5());
}

TEST(OsVersion, FlagsFollowPlatformAndVersion) {
    for (const FamilyCase& c : kFamilies) {
        OSVERSIONINFOA info;
        std::memset(&info, 0, sizeof(info));
        info.dwOSVersionInfoSize = sizeof(info);
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        ExpectFlags(c, OsVersion(info));
    }
}

// Each build of this test runs under the Windows version its name asks Wine for.
TEST(OsVersion, ReportsTheRunningWindows) {
    OsVersion* first = GetOsVersion();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, GetOsVersion());
    const FamilyCase* running = nullptr;
    for (const FamilyCase& c : kFamilies) {
        if (std::strcmp(c.name, kExpectedWindows) == 0) {
            running = &c;
        }
    }
    ASSERT_NE(nullptr, running);
    ExpectFlags(*running, *first);
    // The first object is gone after the destroy: only a copy may be compared with the next.
    const OsVersion before = *first;
    DestroyOsVersion();
    DestroyOsVersion();  // nothing left to delete
    OsVersion* second = GetOsVersion();
    ASSERT_NE(nullptr, second);
    ExpectFlags(*running, *second);
    EXPECT_EQ(before.Win9x(), second->Win9x());
    EXPECT_EQ(before.Win9xAbove40(), second->Win9xAbove40());
    EXPECT_EQ(before.Win95(), second->Win95());
    EXPECT_EQ(before.NtBelow5(), second->NtBelow5());
    EXPECT_EQ(before.Nt5(), second->Nt5());
    EXPECT_EQ(before.Info().dwBuildNumber, second->Info().dwBuildNumber);
    DestroyOsVersion();
}

}  // namespace
