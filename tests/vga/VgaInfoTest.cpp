// VGA identification from each of its sources: the settings file (where it is looked for, how
// its keys and hexadecimal values are read), the PCI scan over the stand-in core's bus, the NT
// display driver's escapes, the core's own VGA system, the tables of known modes, and on
// Windows 98 the driver's own answer and the registry's 16-bit format. Every source fails
// silently and a later one fills only what is still unknown.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/DriverFixture.h"
#include "standins/core/app/QorTestApi.h"
#include "support/ScriptedDisplayDriver.h"
#include "vga/adapters/ChipIds.h"
#include "vga/adapters/DisplayEscapes.h"
#include "vga/info/VgaInfo.h"
#include "vga/info/VgaSettingsFile.h"

namespace {

using namespace chip_ids;
using test::ScriptedDisplayDriver;

// Sets up one source of VGA identification at a time and checks the vendor, device, address, pitch
// and format that the queries write through their pointers. Settings files come from a directory
// tree of the test's own, boards from the test PCI bus, and screen size and escape answers from a
// ScriptedDisplayDriver that lives for one case. What is unknown is answered as 0, and several
// tests also check that no error is left pending. The fixture redirects the current directory and
// windir to that tree and puts both back afterwards. The tests behind the preprocessor switch
// differ between the NT and the Windows 98 build.
constexpr long kHost = DEFAULT_HOST_SYSTEM_ID;

// The fields start with all bits set, so one that a query never wrote cannot pass for the 0 that
// means not found.
struct Ids {
    uint32_t vendor = 0xFFFFFFFFu;
    uint32_t device = 0xFFFFFFFFu;
    uint32_t address = 0xFFFFFFFFu;
    bool operator==(const Ids& o) const {
        return vendor == o.vendor && device == o.device && address == o.address;
    }
};

// Lets a failed EXPECT_EQ print the ids in hexadecimal. It must stay in the namespace of Ids,
// where GoogleTest finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const Ids& ids) {
    char text[64];
    std::snprintf(text, sizeof text, "{%04X, %04X, %08X}", ids.vendor, ids.device, ids.address);
    return out << text;
}

// Builds the expected values in one expression; under C++11 the default member values of Ids rule
// out plain brace initialisation.
Ids Make(uint32_t vendor, uint32_t device, uint32_t address) {
    Ids ids;
    ids.vendor = vendor;
    ids.device = device;
    ids.address = address;
    return ids;
}

// Sets what the queries read as the desktop. Address corrections, pitch tables and formats depend
// on these three numbers, so they are set before the query runs.
void SetScreen(ScriptedDisplayDriver& display, int width, int height, int bits) {
    display.SetDeviceCaps(HORZRES, width);
    display.SetDeviceCaps(VERTRES, height);
    display.SetDeviceCaps(BITSPIXEL, bits);
}

// A board of the maker that decodes memory and I/O and has the enable bit in dword 16; its
// frame buffer in BAR 0 and a second aperture in BAR 1.
struct Board {
    uint32_t vendor = kMakerVendor;
    uint32_t device = kPvkC;
    long revision = 0;
    // In the PCI command register bit 0 is I/O decoding, bit 1 memory decoding and bit 2 bus
    // mastering, so 0x7 sets all three.
    long command = 0x7;
    bool enabled = true;
};

constexpr uint32_t kBar0 = 0xD0000000u;
constexpr uint32_t kBar1 = 0xC8000000u;

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the calling test goes on.
void AddBoard(const Board& board) {
    QorTestPciDevice device{};
    device.vendor = long(board.vendor);
    device.device = long(board.device);
    device.revision = board.revision;
    device.classCode = 0x030000;
    device.command = board.command;
    device.bars[0] = {kBar0, 0x4000000, 0x8};
    device.bars[1] = {kBar1, 0x1000000, 0x0};
    // Boards with the same ids are told apart by this number, so the enable bit below goes to this
    // very board.
    const long instance = QorTestPciAddDevice(&device);
    ASSERT_GE(instance, 0);
    if (board.enabled) {
        // Dword 16 is byte offset 0x40 of the configuration space, the first one after the
        // standard header.
        ASSERT_EQ(1, QorTestPciSetConfig(device.vendor, device.device, instance, 16, 0x100));
    }
}

class VgaInfoTest : public test::LinkedDriverTest {
protected:
    void SetUp() override {
        // The base class goes first here and last in TearDown, so its set-up is in place for as
        // long as this fixture changes things.
        test::LinkedDriverTest::SetUp();
        // The core's VGA system, asked by one source, is this linked driver's.
        QorTestSetDecoder(&QDVgaCommandDecoder);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps two runs at the same time out of each other's files.
        root_ = std::string(temp) + "vga_info_" + std::to_string(GetCurrentProcessId());
        // The empty name comes first because the root must exist before the directories in it.
        // Failures are ignored, since a directory left from before serves as well.
        for (const char* dir : {"", "\\cwd", "\\ini", "\\win"}) {
            CreateDirectoryA((root_ + dir).c_str(), nullptr);
        }
        // Saved before the change below, for TearDown to go back to.
        GetCurrentDirectoryA(MAX_PATH, oldDirectory_);
        ASSERT_TRUE(SetCurrentDirectoryA(Dir("cwd").c_str()));
        GetEnvironmentVariableA("windir", oldWindir_, MAX_PATH);
        // The Windows directory's qor.ini belongs to the whole machine; the readers look in the
        // directory that windir names, so they get one of the test's own.
        SetEnvironmentVariableA("windir", Dir("win").c_str());
        // A null value removes the variable, so a setting of the machine cannot lead the search to
        // another file.
        SetEnvironmentVariableA("qorinidir", nullptr);
    }

    void TearDown() override {
        for (const std::string& file : files_) {
            DeleteFileA(file.c_str());
        }
        // Has to come before the directories are removed: Windows does not remove a directory that
        // is a process's current one, and it removes only empty ones, which is why the files go
        // first.
        SetCurrentDirectoryA(oldDirectory_);
        SetEnvironmentVariableA("windir", oldWindir_);
        SetEnvironmentVariableA("qorinidir", nullptr);
        // The reverse of the order in SetUp, with the root last when it is empty.
        for (const char* dir : {"\\cwd", "\\ini", "\\win", ""}) {
            RemoveDirectoryA((root_ + dir).c_str());
        }
        test::LinkedDriverTest::TearDown();
    }

    std::string Dir(const char* name) const { return root_ + "\\" + name; }

    // The file is written in text mode, so the runtime turns each \n into \r\n. The full path is
    // remembered for Clear and TearDown, which therefore do not depend on the current directory.
    void Write(const char* dir, const char* name, const std::string& text) {
        const std::string path = Dir(dir) + "\\" + name;
        FILE* file = std::fopen(path.c_str(), "wt");
        ASSERT_NE(nullptr, file);
        std::fputs(text.c_str(), file);
        std::fclose(file);
        files_.push_back(path);
    }

    // Called between the cases of a table; a file left from one case could be found first in the
    // next.
    void Clear() {
        for (const std::string& file : files_) {
            DeleteFileA(file.c_str());
        }
        files_.clear();
    }

    // Runs the full chain of sources. The pitch and format pointers are null, which GetVgaInfo
    // takes as not asked for.
    static Ids Info() {
        Ids ids;
        GetVgaInfo(kHost, &ids.vendor, &ids.device, &ids.address, nullptr, nullptr);
        return ids;
    }

    // Asks through QueryVgaInfoByEscape9x alone, so no settings file or later source can fill in
    // the answer.
    static Ids Scan() {
        Ids ids;
        QueryVgaInfoByEscape9x(kHost, &ids.vendor, &ids.device, &ids.address);
        return ids;
    }

    std::string root_;
    char oldDirectory_[MAX_PATH] = {};
    char oldWindir_[MAX_PATH] = {};
    std::vector<std::string> files_;
};

// An address without ids is answered with 1 for vendor and device. An address that reads as 0
// counts as absent, and as no board is on the bus the whole answer is then 0. That is what happens
// to 0xE0000000, whose digits stop at the x after a first 0.
TEST_F(VgaInfoTest, SettingsFileAddressIsAnsweredAsWrittenInHexadecimal) {
    const struct {
        const char* text;
        Ids expected;
    } cases[] = {
        {"VgaPhysicalAddress=E0000000\n", Make(1, 1, 0xE0000000u)},
        {"[Vga]\nVgaPhysicalAddress e0a0f000\r\n", Make(1, 1, 0xE0A0F000u)},
        {"VgaVendorId=1E3D\nVgaDeviceId=520\nVgaPhysicalAddress=E0000000\n",
         Make(kMakerVendor, kPvkC, 0xE0000000u)},
        // Only hexadecimal digits are read: the parse stops at the first other character.
        {"VgaPhysicalAddress=E000:000\n", Make(1, 1, 0xE000u)},
        {"VgaPhysicalAddress=E0[0\n", Make(1, 1, 0xE0u)},
        {"VgaPhysicalAddress=0xE0000000\n", Make(0, 0, 0)},
        {"VgaPhysicalAddress = E0000000\n", Make(0, 0, 0)},
        {"VgaPhysicalAddress=\n", Make(0, 0, 0)},
        {"VgaPhysicalAddress", Make(0, 0, 0)},
    };
    for (const auto& c : cases) {
        Write("cwd", "qor.ini", c.text);
        EXPECT_EQ(c.expected, Info()) << c.text;
        Clear();
    }
    EXPECT_EQ(0, QorTestGetError(nullptr)) << "no source records an error";
}

TEST_F(VgaInfoTest, SettingsFileDeviceIsLookedForOnPci) {
    // Its vendor differs from kMakerVendor, so it is found through the ids in the file and not as
    // one of the maker's boards.
    Board board;
    board.vendor = 0x1AB5;
    board.device = 0x0525;
    AddBoard(board);
    Write("cwd", "qor.ini",
          "VgaVendorId=1AB5\nVgaDeviceId=525\nVgaBaseAddressIndex=1\nVgaBaseAddressOffset=100\n");
    // The file gives no address, so it is built from the board: base address 1 is 0xC8000000, and
    // the offset 100 is read as hexadecimal, which gives 0xC8000100.
    EXPECT_EQ(Make(0x1AB5, 0x525, kBar1 + 0x100), Info());
    Clear();
    Write("cwd", "qor.ini", "VgaVendorId=1AB5\nVgaDeviceId=526\n");
    // The ids from the file are not answered either when no board on the bus has them.
    EXPECT_EQ(Make(0, 0, 0), Info()) << "a device not on the bus";
}

// The current directory is searched first, then the one in qorinidir, then the one in windir.
// qor.ini is tried in all of them before the file that belongs to the system type: with type 15 a
// qor.ini in win beats a Tiramo.ini in cwd. With type 9 the Tiramo.ini is not considered at all.
TEST_F(VgaInfoTest, SettingsFilesAreLookedForInOrder) {
    const struct {
        std::vector<std::pair<const char*, const char*>> files;  // directory, name
        bool qorIniDir;
        long systemType;
        const char* path;  // relative to the test's root; null: none found
        const char* section;
    } cases[] = {
        {{{"cwd", "qor.ini"}, {"ini", "qor.ini"}}, true, 9, "qor.ini", "Vga"},
        {{{"ini", "qor.ini"}, {"win", "qor.ini"}}, true, 9, "\\ini\\qor.ini", "Vga"},
        {{{"ini", "qor.ini"}, {"win", "qor.ini"}}, false, 9, "\\win\\qor.ini", "Vga"},
        {{{"cwd", "Tiramo.ini"}, {"win", "qor.ini"}}, true, 15, "\\win\\qor.ini", "Vga"},
        {{{"cwd", "Tiramo.ini"}, {"ini", "Tiramo.ini"}}, true, 15, "Tiramo.ini", "Tiramo"},
        {{{"ini", "Tiramo.ini"}, {"win", "Tiramo.ini"}}, true, 15, "\\ini\\Tiramo.ini", "Tiramo"},
        {{{"win", "Tiramo.ini"}}, true, 15, "\\win\\Tiramo.ini", "Tiramo"},
        {{{"cwd", "Tiramo.ini"}}, true, 9, nullptr, ""},
        {{{"win", "Quenzo.ini"}}, false, 16, "\\win\\Quenzo.ini", "Quenzo"},
        {{{"cwd", "Vga.ini"}}, true, 13, "Vga.ini", "Vga"},
        {{}, true, 13, nullptr, ""},
    };
    for (const auto& c : cases) {
        for (const auto& file : c.files) {
            // The contents play no part, as only the place and the name decide.
            Write(file.first, file.second, "VgaPitch=1\n");
        }
        SetEnvironmentVariableA("qorinidir", c.qorIniDir ? Dir("ini").c_str() : nullptr);
        QorTestSetHostSystemItem(2000, c.systemType);
        char path[vga_settings::kPathSize] = {};
        char section[vga_settings::kSectionSize] = {};
        const int found = FindIniFile(kHost, path, section);
        // A file in the current directory is answered by its bare name, the others with their full
        // path; a leading backslash in the table marks the latter.
        const std::string where = c.path == nullptr       ? ""
                                  : c.path[0] == '\\' ? root_ + c.path
                                                      : std::string(c.path);
        EXPECT_EQ(c.path != nullptr ? 1 : 0, found) << where;
        if (found) {
            // Case is ignored, as it is in Windows file names.
            EXPECT_STRCASEEQ(where.c_str(), path);
            EXPECT_STREQ(c.section, section);
        }
        Clear();
    }
}

TEST_F(VgaInfoTest, ValuesAreCutAndLinesReadInPieces) {
    const std::string longValue(40, '7');
    // The first line is 140 spaces, longer than one read of the file takes, and the keys after it
    // must still be found. VgaFormat has no value, and VgaPitch stands twice.
    Write("cwd", "qor.ini",
          std::string(140, ' ') + "\nVgaFormat\nVgaPitch=" + longValue +
              "\nVgaPitch=2\nVgaVendorId=1e3D\n");
    const std::string path = Dir("cwd") + "\\qor.ini";
    char value[vga_settings::kValueSize + 8];
    // Filled with x so that a missing terminator shows up in the comparisons below.
    std::memset(value, 'x', sizeof value);
    // The cut at 31 comes from the reader and not from the buffer, which is larger than that.
    EXPECT_EQ(31, ReadIniLine("Vga", "VgaPitch", 0, value, sizeof value, path.c_str()));
    EXPECT_EQ(longValue.substr(0, 31), value) << "the first line wins, cut to 31";
    EXPECT_EQ(0, ReadIniLine("Vga", "VgaFormat", 0, value, sizeof value, path.c_str()));
    EXPECT_STREQ("", value) << "a key at the end of its line";
    EXPECT_EQ(0x1E3Du, ReadIniHexValue(path.c_str(), "Vga", "VgaVendorId", 7));
    // The last argument is the default, returned when the key is not in the file.
    EXPECT_EQ(7u, ReadIniHexValue(path.c_str(), "Vga", "VgaDeviceId", 7)) << "absent";
    // With a size of 0 there is no room even for a terminator, so 0 is answered.
    EXPECT_EQ(0, ReadIniLine("Vga", "VgaPitch", 0, value, 0, path.c_str()));
    EXPECT_EQ(0, FileExists((Dir("cwd") + "\\none.ini").c_str()));
    // Looking for a file that does not exist must not leave its Windows error code behind.
    EXPECT_EQ(0u, GetLastError());
}

// A name counts wherever it stands in the value, so text before or after it does no harm. Q_RGB8
// contains none of the known names and gives 0. The pitch is hexadecimal, so 500 means 1280.
TEST_F(VgaInfoTest, FormatNamesAreMatchedAsSubstrings) {
    const struct {
        const char* value;
        uint32_t format;
    } cases[] = {
        {"Q_BGR24", 0x21000},  {"Q_RGB16 and more", 0x20700}, {"xQ_MONO8", 0x200},
        {"Q_BGR15", 0x20E00},  {"Q_RGB32", 0x20900},          {"Q_BGR32", 0x21100},
        {"Q_RGB8", 0},
    };
    for (const auto& c : cases) {
        Write("cwd", "qor.ini", std::string("VgaPitch 500\nVgaFormat=") + c.value + "\n");
        // Both start at 1 so that an expected 0 must have been written by the call.
        uint32_t pitch = 1;
        uint32_t format = 1;
        ReadVgaPitchFormatFromIniFile(kHost, &pitch, &format);
        EXPECT_EQ(0x500u, pitch);
        EXPECT_EQ(c.format, format) << c.value;
        Clear();
    }
}

// First the file gives only the pitch, then only the format. Each time its value must come through
// unchanged while the other one is filled from elsewhere.
TEST_F(VgaInfoTest, LaterSourcesFillOnlyWhatTheSettingsFileLeftUnknown) {
    // The core's VGA system knows the desktop's pitch and format; the file's pitch stays.
    Write("cwd", "qor.ini", "VgaPitch=300\n");
    uint32_t pitch = 0;
    uint32_t format = 0;
    GetVgaInfo(kHost, nullptr, nullptr, nullptr, &pitch, &format);
    EXPECT_EQ(0x300u, pitch);
    EXPECT_NE(0u, format) << "from the core's VGA system";
    Clear();

    Write("cwd", "qor.ini", "VgaFormat=Q_MONO8\n");
    GetVgaInfo(kHost, nullptr, nullptr, nullptr, &pitch, &format);
    EXPECT_EQ(0x200u, format);
    EXPECT_NE(0u, pitch);
    // Asking the core's VGA system opens one for a moment, and it must be closed again by the time
    // GetVgaInfo returns.
    EXPECT_EQ(nullptr, DriverSingleton) << "the temporary system is freed";
}

TEST_F(VgaInfoTest, TheCoresVgaSystemGivesItsPitchInPixels) {
    long system = 0;
    ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system));
    // The expected values are taken from a system opened by the test itself, so the check holds on
    // any desktop.
    const uint32_t format = uint32_t(CoreSysInquire(system, 2140, nullptr)) & 0x63F00;
    const uint32_t bytes = uint32_t(CoreSysInquire(system, 2058, nullptr));
    // The system answers its pitch in bytes, the query in pixels. With format 0x21100 a pixel is 4
    // bytes, so 4096 bytes a row are expected back as 1024.
    const uint32_t perPixel = format == 0x21100 ? 4 : format == 0x21000 ? 3
                              : format == 0x20700 || format == 0x20600 ? 2 : 1;
    uint32_t pitch = 0;
    uint32_t found = 0;
    QueryPitchFormatBySystem(kHost, &pitch, &found, 0, 0);
    EXPECT_EQ(format, found);
    EXPECT_EQ(bytes / perPixel, pitch);
    CoreSysFree(system);

    // A core that refuses the system: nothing found, and no error left behind.
    QorTestInjectFailure("CoreSysAlloc", 1, 9005);
    QueryPitchFormatBySystem(kHost, &pitch, &found, 0, 0);
    // Both variables still hold the results of the successful query, so 0 shows that a failure
    // clears them.
    EXPECT_EQ(0u, pitch);
    EXPECT_EQ(0u, found);
    EXPECT_EQ(0, QorTestGetError(nullptr));
}

// A board of the maker counts only if it decodes memory and its enable bit is set. The address
// comes from BAR 0 or BAR 1 depending on chip and revision, and some screen modes add a
// correction: PvkA at 1280 x 1024 with 32 bits gives 0xC8000000 + 0x400, with 24 bits at 3200 x
// 2400 the addition is 0x480, and at 1024 x 768 with 32 bits there is none.
TEST_F(VgaInfoTest, PciScanFindsTheMakersBoardsThatDecodeMemory) {
    Board pvkA;
    pvkA.device = kPvkA;
    Board pvkB2;
    pvkB2.device = kPvkB;
    pvkB2.revision = 2;
    Board pvkB3 = pvkB2;
    pvkB3.revision = 3;
    Board notDecoding;
    // Leaves I/O decoding on and memory decoding off, so the scan has to test the memory bit and
    // not merely a command word other than 0.
    notDecoding.command = 0x1;
    Board notEnabled;
    notEnabled.enabled = false;
    Board idleF;
    idleF.device = kPvkF;
    idleF.command = 0;
    Board pvkJ;
    pvkJ.device = kPvkJ;
    Board pvkH;
    pvkH.device = kPvkH;
    Board ombrix;
    ombrix.vendor = kOmbrixVendor;
    ombrix.device = kOmbrixGraphicsDevice;
    // This board is found with its enable bit clear, so that condition holds for the maker's
    // boards only. Its answer is device 1 and an address that is neither of the two BARs.
    ombrix.enabled = false;
    const struct {
        std::vector<Board> boards;
        int width, height, bits;
        Ids expected;
        const char* what;
    } cases[] = {
        {{Board()}, 1024, 768, 32, Make(kMakerVendor, kPvkC, kBar0), "PvkC in BAR 0"},
        {{pvkA}, 1280, 1024, 32, Make(kMakerVendor, kPvkA, kBar1 + 0x400), "PvkA, 1280 x 1024"},
        {{pvkA}, 3200, 2400, 24, Make(kMakerVendor, kPvkA, kBar1 + 0x480), "PvkA, 24 bits"},
        {{pvkA}, 1024, 768, 32, Make(kMakerVendor, kPvkA, kBar1), "PvkA, no correction"},
        {{Board()}, 1600, 900, 24, Make(kMakerVendor, kPvkC, kBar0 + 0x480), "PvkC, width 1600"},
        {{pvkB2}, 1024, 768, 32, Make(kMakerVendor, kPvkB, kBar1), "PvkB revision 2"},
        {{pvkB3}, 1024, 768, 32, Make(kMakerVendor, kPvkB, kBar0), "PvkB revision 3"},
        {{pvkH}, 1024, 768, 16, Make(kMakerVendor, kPvkH, kBar0 + 0x200), "PvkH, 16 bits"},
        {{notDecoding}, 1024, 768, 32, Make(0, 0, 0), "memory decoding off"},
        {{notEnabled}, 1024, 768, 32, Make(0, 0, 0), "enable bit clear"},
        {{notDecoding, Board()}, 1024, 768, 32, Make(kMakerVendor, kPvkC, kBar0),
         "the second instance of a row"},
        {{idleF, pvkJ}, 1024, 768, 32, Make(kMakerVendor, kPvkJ, kBar0),
         "instance 0 of a later row after a skipped one"},
        {{ombrix}, 1024, 768, 32, Make(kOmbrixVendor, 1, 0x40800000u), "the Ombrix device"},
    };
    for (const auto& c : cases) {
        ScriptedDisplayDriver display;
        SetScreen(display, c.width, c.height, c.bits);
        // Boards stay on the bus until cleared, and one from an earlier case could be found in
        // place of the expected one.
        QorTestPciClear();
        for (const Board& board : c.boards) {
            // Boards are added in table order, so in the case with two equal devices the one that
            // does not decode memory comes first and has to be passed over.
            AddBoard(board);
        }
        EXPECT_EQ(c.expected, Scan()) << c.what;
    }
    EXPECT_EQ(0, QorTestGetError(nullptr));
}

#ifndef DIVEDU_FAMILY_WIN98

// The chip index picks the device, but a PCI device id from the second escape wins over it: index
// 5 alone is PvkC, with kPvkH beside it PvkH. An unknown index such as 99 keeps the vendor and the
// address with device 0, while a frame buffer of 0 makes the whole answer 0.
TEST_F(VgaInfoTest, NtDisplayDriverNamesItsChipAndFrameBuffer) {
    const struct {
        uint32_t chipIndex;
        uint16_t pciDevice;  // 0: the escape's word left clear
        uint32_t frameBuffer;
        int width, height, bits;
        Ids expected;
    } cases[] = {
        {5, 0, 0xE0000008u, 1280, 1024, 32, Make(kMakerVendor, kPvkC, 0xE0000408u)},
        {3, 0, 0xE0000000u, 1600, 1200, 24, Make(kMakerVendor, kPvkA, 0xE0000480u)},
        {10, 0, 0xE0000000u, 1280, 1024, 32, Make(kMakerVendor, kPvkD, 0xE0000000u)},
        {5, uint16_t(kPvkH), 0xE0000000u, 1024, 768, 16, Make(kMakerVendor, kPvkH, 0xE0000200u)},
        {99, 0, 0xE0000000u, 1024, 768, 32, Make(kMakerVendor, 0, 0xE0000000u)},
        {5, 0, 0, 1024, 768, 32, Make(0, 0, 0)},
    };
    for (const auto& c : cases) {
        ScriptedDisplayDriver display;
        SetScreen(display, c.width, c.height, c.bits);
        uint32_t info[15] = {};
        info[2] = c.chipIndex;
        // The low flag bits of the address are dropped before the mode's correction is added:
        // 0xE0000008 becomes 0xE0000000, and with 0x400 for 1280 x 1024 at 32 bits the answer is
        // 0xE0000408.
        info[14] = c.frameBuffer;
        display.Answer(display_escapes::kQueryVgaInfo, info);
        const uint16_t pciIds[3] = {uint16_t(kMakerVendor), c.pciDevice, 0};
        display.Answer(display_escapes::kQueryPciIds, pciIds);
        Ids ids;
        QueryVgaInfoByEscapeNT(kHost, &ids.vendor, &ids.device, &ids.address);
        EXPECT_EQ(c.expected, ids) << c.chipIndex;
        // Every DC opened on the display driver has been closed again, also in the case that finds
        // nothing.
        EXPECT_EQ(0, display.OpenDisplayDcs());
    }
}

TEST_F(VgaInfoTest, NtDisplayDriverGivesPitchAndFormat) {
    ScriptedDisplayDriver display;
    const uint32_t pitch = 0x500;
    // The fifth value is the number of bits per pixel; 16 gives format 0x20700.
    uint32_t mode[10] = {1280, 1024, 1280, 1024, 16};
    display.Answer(display_escapes::kQueryPitch, pitch);
    display.Answer(display_escapes::kQueryDisplayMode, mode);
    uint32_t found[2] = {0, 0};
    QueryPitchFormatByEscape(kHost, &found[0], &found[1]);
    EXPECT_EQ(0x500u, found[0]);
    EXPECT_EQ(0x20700u, found[1]);
    display.Refuse(display_escapes::kQueryPitch);
    // No format has 12 bits, so together with the refused pitch both answers must now be 0,
    // replacing the values found before.
    mode[4] = 12;
    display.Answer(display_escapes::kQueryDisplayMode, mode);
    QueryPitchFormatByEscape(kHost, &found[0], &found[1]);
    EXPECT_EQ(0u, found[0]);
    EXPECT_EQ(0u, found[1]);
    EXPECT_EQ(0, display.OpenDisplayDcs());
}

// The pitch is in pixels and may exceed the width: 1600 x 1000 at 24 bits on PvkC has 1664. A mode
// not in the tables gives 0, and so does a listed device number under another vendor, as in the
// last row.
TEST_F(VgaInfoTest, KnownModesGivePitchesAndTheMakersChipsNoFormatOnNt) {
    const struct {
        uint32_t vendor, device;
        int width, height, bits;
        uint32_t pitch;
    } cases[] = {
        {kMakerVendor, kPvkC, 1600, 1000, 24, 1664}, {kMakerVendor, kPvkC, 1024, 768, 8, 0},
        {kMakerVendor, kPvkA, 800, 600, 8, 960},     {kMakerVendor, kPvkB, 800, 600, 24, 832},
        {kMakerVendor, kPvkB, 1200, 1600, 8, 1280},  {kMakerVendor, kPvkE, 800, 600, 16, 832},
        {kMakerVendor, kPvkF, 800, 600, 16, 800},    {kMakerVendor, kPvkH2, 800, 600, 32, 832},
        {kOmbrixVendor, 1, 1280, 1024, 16, 2048},    {kOmbrixVendor, 1, 1024, 768, 16, 1024},
        {0x10DE, kPvkC, 800, 600, 8, 0},
    };
    for (const auto& c : cases) {
        ScriptedDisplayDriver display;
        SetScreen(display, c.width, c.height, c.bits);
        uint32_t pitch = 1;
        GuessVgaPitch(kHost, &pitch, c.vendor, c.device);
        EXPECT_EQ(c.pitch, pitch) << std::hex << c.device << std::dec << " " << c.width << "x"
                                  << c.height << "x" << c.bits;
    }
    ScriptedDisplayDriver display;
    SetScreen(display, 1024, 768, 16);
    uint32_t format = 1;
    GuessVgaFormat(kHost, &format, kMakerVendor, kPvkC);
    // On NT the maker's chips give no format even for a 16-bit screen, while the same screen gives
    // 0x20700 for the Ombrix vendor.
    EXPECT_EQ(0u, format);
    GuessVgaFormat(kHost, &format, kOmbrixVendor, 1);
    EXPECT_EQ(0x20700u, format);
}

#else  // Windows 98

// Holds a registry key for as long as the object lives, so each case sees only the key it made. A
// null value creates the key without HicolorMode, which is a different case from having no key.
class HicolorKey {
public:
    HicolorKey(const char* product, const char* value) {
        name_ = std::string("SOFTWARE\\Ostrel\\") + product + "\\Current Settings";
        HKEY key = nullptr;
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, name_.c_str(), &key));
        if (value != nullptr) {
            // The size of a REG_SZ value includes its terminating zero, hence the + 1.
            RegSetValueExA(key, "HicolorMode", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           DWORD(std::strlen(value) + 1));
        }
        RegCloseKey(key);
    }
    ~HicolorKey() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, name_.c_str());
        // Cutting the name at its last backslash gives the product's key. It goes second, after
        // the key inside it.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (name_.substr(0, name_.rfind('\\'))).c_str());
    }

private:
    std::string name_;
};

// Only the value "0" gives 0x20600, with 15 bits as with 16. The value "1", a key without a value
// and no key at all give 0x20700. A 32-bit screen gives 0 whatever the registry holds.
TEST_F(VgaInfoTest, TheRegistryChoosesTheMakersSixteenBitFormat) {
    const struct {
        const char* product;  // null: no key
        const char* value;    // null: no value
        int bits;
        uint32_t format;
    } cases[] = {
        {"Kantivo", "0", 16, 0x20600}, {"Sarvant", "0", 15, 0x20600},
        {"Kantivo", "1", 16, 0x20700}, {"Kantivo", nullptr, 16, 0x20700},
        {nullptr, nullptr, 16, 0x20700}, {"Kantivo", "0", 32, 0},
    };
    for (const auto& c : cases) {
        ScriptedDisplayDriver display;
        SetScreen(display, 1024, 768, c.bits);
        // Declared inside the loop so that the key is deleted at the end of its case; the row
        // without a key depends on that.
        std::unique_ptr<HicolorKey> key;
        if (c.product != nullptr) {
            key.reset(new HicolorKey(c.product, c.value));
        }
        uint32_t format = 1;
        GuessVgaFormat(kHost, &format, kMakerVendor, kPvkF);
        EXPECT_EQ(c.format, format) << (c.product ? c.product : "no key") << " " << c.bits;
    }
}

TEST_F(VgaInfoTest, WithNoFormatFoundEarlierTheRegistryDecides) {
    ScriptedDisplayDriver display;
    SetScreen(display, 1024, 768, 16);
    HicolorKey key("Kantivo", "0");
    // Names the board and its address but neither pitch nor format, which leaves those two to the
    // later sources.
    Write("cwd", "qor.ini", "VgaVendorId=1E3D\nVgaDeviceId=540\nVgaPhysicalAddress=E0000000\n");
    // Takes the core's VGA system out of the chain, since it would otherwise give a format before
    // the registry is asked.
    QorTestInjectFailure("CoreSysAlloc", 1, 0);
    uint32_t vendor = 0;
    uint32_t pitch = 0;
    uint32_t format = 0;
    GetVgaInfo(kHost, &vendor, nullptr, nullptr, &pitch, &format);
    EXPECT_EQ(kMakerVendor, vendor);
    EXPECT_EQ(0x20600u, format);
    EXPECT_EQ(1024u, pitch) << "PvkF on Windows 9x: the screen width";
}

// The driver is asked twice: first to identify itself, then for its chip. Only with the maker's
// tag is the second answer used, so with a tag one higher the same board on the same bus is not
// found.
TEST_F(VgaInfoTest, TheMakersDriverNamesTheChipThatThePciScanLooksFor) {
    // Not among the devices that the scan looks for by itself, as the case with the wrong tag
    // shows; it can be found only through the driver's answer.
    constexpr uint32_t kUnlisted = 0x05F0;
    for (const uint32_t tag : {vga_info::kMakerDriverTag, vga_info::kMakerDriverTag + 1}) {
        ScriptedDisplayDriver display;
        SetScreen(display, 1024, 768, 32);
        display.Answer(display_escapes::kDriverRequest,
                       [tag](const void* input, int, void* output, int outputSize) {
                           uint32_t request[3];
                           // Copies three words of the request, so the caller has to pass at least
                           // 12 bytes.
                           std::memcpy(request, input, sizeof request);
                           uint32_t answer[17] = {};
                           if (request[0] == vga_info::kRequestIdentify) {
                               answer[0] = 4;
                               answer[1] = tag;
                           } else {
                               // Only the low half names the device: of 0xABCD05F0 the scan must
                               // use 0x05F0 and ignore the rest.
                               answer[0] = 0xABCD0000u | kUnlisted;
                           }
                           // Copies as many bytes as the caller has room for, which must not
                           // exceed the 68 bytes of answer.
                           std::memcpy(output, answer, size_t(outputSize));
                           return 1;
                       });
        QorTestPciClear();
        Board board;
        board.device = kUnlisted;
        // The driver names the chip only. The address is read from the board on the bus, so
        // without it there would be nothing to answer.
        AddBoard(board);
        const Ids expected = tag == vga_info::kMakerDriverTag
                                 ? Make(kMakerVendor, kUnlisted, kBar0)
                                 : Make(0, 0, 0);
        EXPECT_EQ(expected, Scan()) << std::hex << tag;
    }
}

#endif

}  // namespace
