// Head contexts on the simulated board: VCF file names and VGAVCF, reading and building the
// mode, loading it through recording check slots, start addresses, selection and the palette,
// and the files and names that must be refused.

#include <cstring>
#include <string>

#include "HeadsTestBoard.h"
#include "VcfTestFiles.h"
#include "dualhead/head/VcfFileName.h"
#include "dualhead/head/VgaHeadContext.h"

namespace chiptest {
namespace {

// What the recording slots saw. The slots are plain functions without an object of their own, so
// the record is global and has to be reset for each test.
struct Recorded {
    int memory = 0;
    int clock = 0;
    int set = 0;
    // The answer RecordMemory gives; a test sets it to a nonzero status to make the memory check
    // fail.
    ChipStatus memoryStatus = 0;
    ModeRecord lastSet{};
};
Recorded g_calls;

ChipStatus RecordMemory(ChipContext*, ModeRecord*) {
    ++g_calls.memory;
    return g_calls.memoryStatus;
}
ChipStatus RecordClock(ChipContext*, ModeRecord*) {
    ++g_calls.clock;
    return 0;
}
ChipStatus RecordSet(ChipContext*, ModeRecord* mode) {
    ++g_calls.set;
    // A copy, so the flags of this call can still be compared after the head changes its mode
    // again.
    g_calls.lastSet = *mode;
    return 0;
}

// Mixes what the reader must cope with: two comment styles, keys in any case, words after a value,
// a blank line and a Colour_Key that no expected value depends on. The totals are 1024 + 24 + 136
// + 160 = 1344 pixels a line and 768 + 3 + 6 + 29 = 806 lines.
constexpr char kXga[] =
    "; a 1024 x 768 mode\n"
    "/ at 60 Hz\n"
    "pixel_clk 65000\n"
    "H_DISP 1024\n"
    "H_Front_Porch 24 trailing words\n"
    "H_Sync 136\n"
    "H_Back_Porch 160\n"
    "Colour_Key 7\n"
    "\n"
    "V_Disp 768\n"
    "V_Front_Porch 3\n"
    "V_Sync 6\n"
    "V_Back_Porch 29\n"
    "BPP 32\n"
    "H_Sync_Pol 1\n"
    "V_Sync_Pol 0\n";

// Gives each test two empty directories to list in VGAVCF. The variable belongs to the whole
// process, so it is cleared at both ends and neither an outside value nor one test's value reaches
// another.
class VgaHeadContextTest : public HeadsBoardTest {
protected:
    void SetUp() override {
        HeadsBoardTest::SetUp();
        g_calls = Recorded{};
        a_ = vcftest::MakeFolder("A");
        b_ = vcftest::MakeFolder("B");
        vcftest::SetVgaVcf(nullptr);
    }
    void TearDown() override {
        vcftest::SetVgaVcf(nullptr);
        // The files go before their directories, which could not be removed while they still hold
        // something.
        for (const auto& file : files_) {
            vcftest::RemoveFile(file);
        }
        vcftest::RemoveFolder(a_);
        vcftest::RemoveFolder(b_);
        HeadsBoardTest::TearDown();
    }

    std::string Write(const std::string& directory, const std::string& name,
                      const std::string& text) {
        files_.push_back(vcftest::WriteFile(directory, name, text));
        return files_.back();
    }

    // A head on the bound board, with recording check and set slots.
    std::unique_ptr<VgaHeadContext> Head() {
        auto head = std::make_unique<VgaHeadContext>(0, kPvkG);
        // The whole chip context is assigned first; done later, it would overwrite the memory size
        // and the slots set below.
        head->Chip() = chip();
        // Four megabytes, the limit that the start address tests run into.
        head->Chip().MemorySize = 0x400000;
        head->Chip().Ops.CheckModeMemory = RecordMemory;
        head->Chip().Ops.CheckModeClock = RecordClock;
        head->Chip().Ops.SetMode = RecordSet;
        return head;
    }
    std::string Resolve(const char* name, uint32_t* result = nullptr) {
        // The buffer starts with a text that no test expects, so a refused name has to empty it
        // actively to yield "". Its 256 bytes include the terminator, which sets the limits for
        // overlong names.
        char path[256] = "unset";
        const uint32_t status = vcf::ResolveVcfFileName(name, path);
        if (result != nullptr) {
            *result = status;
        }
        return path;
    }
    uint32_t FrameBufferAddress(VgaHeadContext& head) {
        uint32_t address = 0;
        EXPECT_EQ(0u, head.GetBufferAddress(&address));
        return address;
    }
    long WriteCombining(VgaHeadContext& head) {
        QorTestBufferInfo info{};
        QorTestGetBufferInfo(static_cast<long>(head.Chip().FrameBufferHandle), &info);
        return info.writeCombining;
    }

    std::string a_, b_;
    std::vector<std::string> files_;
};

TEST_F(VgaHeadContextTest, NamesResolveThroughTheTableAndTheDirectoriesOfVgavcf) {
    uint32_t result = 7;
    const std::string list = a_ + ";" + b_;
    vcftest::SetVgaVcf(list.c_str());
    // The name table ignores case and supplies the file name with its refresh rate, here 70 Hz.
    // With no file in either directory the last path is still returned.
    EXPECT_EQ(b_ + "\\1152X864X16@70HZ.VCF", Resolve("1152x864x16pp")) << "in neither: the last";
    Write(b_, "1152X864X16@70HZ.VCF", "BPP 16\n");
    EXPECT_EQ(b_ + "\\1152X864X16@70HZ.VCF", Resolve("1152X864X16PP"));
    Write(a_, "1152X864X16@70HZ.VCF", "BPP 16\n");
    EXPECT_EQ(a_ + "\\1152X864X16@70HZ.VCF", Resolve("1152X864X16PP")) << "the first that opens";

    vcftest::SetVgaVcf(a_.c_str());
    // With one directory there is nothing to choose between, so the path comes back with result 0
    // although no such file exists.
    EXPECT_EQ(a_ + "\\NTSC.VCF", Resolve("Q_NTSC", &result)) << "not opened";
    EXPECT_EQ(0u, result);
    // A directory that already ends in a backslash gets no second one.
    vcftest::SetVgaVcf((a_ + "\\").c_str());
    EXPECT_EQ(a_ + "\\PAL.VCF", Resolve("q_ccir"));
    vcftest::SetVgaVcf((a_ + ";").c_str());
    EXPECT_EQ("\\800X600X8@60HZ.VCF", Resolve("800X600X8PP")) << "an empty last directory";

    vcftest::SetVgaVcf(a_.c_str());
    const struct {
        const char* name;
        const char* path;
        uint32_t result;
    } cases[] = {
        {"C:mode", "C:mode.VCF", 0},
        {"sub\\mode.vcf", "sub\\mode.vcf", 0},
        {"D:\\x.txt", "D:\\x.txt", 0x40000000},
    };
    // VGAVCF is still set here, yet a name with a colon or backslash is not put under its
    // directory. Another extension than VCF keeps its path but is flagged with 0x40000000.
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, Resolve(c.name, &result)) << c.name;
        EXPECT_EQ(c.result, result) << c.name;
    }

    vcftest::SetVgaVcf(nullptr);
    const struct {
        const char* name;
        const char* path;
        uint32_t result;
    } plain[] = {
        {"mode", "mode.VCF", 0},      {"x.txt", "x.txt", 0x40000000}, {"x.vcf", "x.vcf", 0},
        {"A", "A.VCF", 0},            {"", ".VCF", 0},                {"Q_PAL", "PAL.VCF", 0},
        {"640x480x15pp", "640X480X15@60HZ.VCF", 0},
    };
    // Without the variable no directory is added. Names outside the table keep their case, as mode
    // becomes mode.VCF, while table names come out in capitals.
    for (const auto& c : plain) {
        EXPECT_EQ(c.path, Resolve(c.name, &result)) << c.name;
        EXPECT_EQ(c.result, result) << c.name;
    }
}

TEST_F(VgaHeadContextTest, OverlongNamesAndVariablesAreRefused) {
    uint32_t result = 0;
    // 256 characters fill the buffer and leave no room for the terminator.
    const std::string longName(256, 'n');
    EXPECT_EQ("", Resolve(longName.c_str(), &result));
    EXPECT_EQ(1u, result);
    EXPECT_EQ(1u, Head()->LoadVcfMode(longName.c_str(), 0));

    const std::string longValue(300, 'd');
    vcftest::SetVgaVcf(longValue.c_str());
    EXPECT_EQ("", Resolve("mode", &result));
    EXPECT_EQ(1u, result);
    // The list itself is only 241 characters long. The first directory makes 200 + 1 + 60 + 4 =
    // 265, too long, and the name is refused although the second would need just 105.
    const std::string longList = std::string(200, 'd') + ";" + std::string(40, 'e');
    vcftest::SetVgaVcf(longList.c_str());
    EXPECT_EQ("", Resolve(std::string(60, 'f').c_str(), &result)) << "directory and name";
    EXPECT_EQ(1u, result);
    vcftest::SetVgaVcf(nullptr);
    // 253 characters fit by themselves, but with the four of .VCF they make 257.
    EXPECT_EQ("", Resolve(std::string(253, 'g').c_str(), &result)) << "no room for .VCF";
    EXPECT_EQ(1u, result);
}

TEST_F(VgaHeadContextTest, AFileBuildsTheModeOfEitherHead) {
    vcftest::SetVgaVcf(a_.c_str());
    Write(a_, "XGA.VCF", kXga);
    auto head = Head();
    ASSERT_EQ(0u, head->LoadVcfMode("xga", 0));
    const ModeRecord& m = head->Mode();
    EXPECT_EQ(1024u, m.Width);
    EXPECT_EQ(768u, m.Height);
    EXPECT_EQ(1024u, m.VirtualWidth);
    EXPECT_EQ(1024u, m.Pitch);
    EXPECT_EQ(65000u, m.PixelClockKhz);
    // The rates follow from the totals: 65000 kHz / 1344 gives 48363 lines a second, and that over
    // 806 lines gives 60 frames, both rounded down.
    EXPECT_EQ(60u, m.RefreshHz);
    EXPECT_EQ(48363u, m.HorizontalRate);
    EXPECT_EQ(4u, m.TimingFlags);
    EXPECT_EQ(1u, m.Zoom);
    EXPECT_EQ(0x1200000u, m.Flags);
    EXPECT_EQ(32u, m.BitsPerPixel);
    EXPECT_EQ(0u, m.SecondStart);
    EXPECT_EQ(1u, m.Alignment);
    EXPECT_EQ(1u, m.AlignmentSet);
    EXPECT_EQ(1, g_calls.memory);
    EXPECT_EQ(1, g_calls.clock);
    EXPECT_EQ(0, g_calls.set) << "checked, not set";

    // Loading head 1 takes over head 0's monitor words. The 0x5555 must arrive there, while word
    // 0, cleared here, must be 1 in the copy.
    head->Chip().Monitor[0].Words[0] = 0;
    head->Chip().Monitor[0].Words[5] = 0x5555;
    ASSERT_EQ(0u, head->LoadVcfMode("xga", 1));
    EXPECT_EQ(0x8480000u, head->Mode().Flags);
    EXPECT_EQ(1u, head->Chip().Monitor[1].Words[0]);
    EXPECT_EQ(0x5555u, head->Chip().Monitor[1].Words[5]);
    EXPECT_EQ(0x1100000u, head->Chip().CurrentMode[0].Flags);
    EXPECT_EQ(32u, head->Chip().CurrentMode[1].BitsPerPixel);
    EXPECT_NE(0u, head->Chip().Capabilities & 2);

    // Keys a file leaves out keep the last file's values; a key alone takes the last value.
    Write(a_, "NEXT.VCF", "H_Disp 640\nInterlace_Enable 1\nV_Sync_Pol\n");
    ASSERT_EQ(0u, head->LoadVcfMode("next", 0));
    EXPECT_EQ(32u, head->Mode().BitsPerPixel);
    // The second field starts one line down, in bytes: the new width 640 times the 4 bytes of the
    // kept 32 bits per pixel.
    EXPECT_EQ(2560u, head->Mode().SecondStart);
    EXPECT_EQ(1u | 4u | 8u, head->Mode().TimingFlags) << "V_Sync_Pol took the 1 before it";
}

TEST_F(VgaHeadContextTest, FifteenBitModesTakeTwoBytesAPixel) {
    vcftest::SetVgaVcf(a_.c_str());
    Write(a_, "640X480X15@60HZ.VCF",
          "Pixel_clk 25175\nH_Disp 640\nH_Front_Porch 16\nH_Sync 96\nH_Back_Porch 48\n"
          "V_Disp 480\nV_Front_Porch 10\nV_Sync 2\nV_Back_Porch 33\nBPP 15\n"
          "Interlace_Enable 1\n");
    auto head = Head();
    ASSERT_EQ(0u, head->LoadVcfMode("640X480X15PP", 0));
    // 640 * 2 = 1280; counting 15 bits a pixel would give 1200.
    EXPECT_EQ(1280u, head->Mode().SecondStart);
    EXPECT_EQ(0u, head->SetStartAddress(FrameBufferAddress(*head) + 0x1000));
    // The start offset counts pixels: 0x1000 bytes at two bytes each are 0x800. The second field
    // moves along by the same amount.
    EXPECT_EQ(0x800u, head->Mode().StartOffset);
    EXPECT_EQ(1280u + 0x800u, head->Mode().SecondStart);
}

TEST_F(VgaHeadContextTest, FilesThatMakeNoModeAreUnreadable) {
    vcftest::SetVgaVcf(a_.c_str());
    Write(a_, "XGA.VCF", kXga);
    // Each file breaks one thing, and the keys it leaves out come from the good file loaded before
    // it. The zero totals would be divisors; in WRAP, 65536 * 65536 is 2^32, which becomes 0 in 32
    // bits.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"ZEROH", "H_Disp 0\nH_Front_Porch 0\nH_Sync 0\nH_Back_Porch 0\n"},
        {"ZEROV", "V_Disp 0\nV_Front_Porch 0\nV_Sync 0\nV_Back_Porch 0\n"},
        {"WRAP", "H_Disp 65536\nH_Front_Porch 0\nH_Sync 0\nH_Back_Porch 0\n"
                 "V_Disp 65536\nV_Front_Porch 0\nV_Sync 0\nV_Back_Porch 0\n"},
        {"SHALLOW", "BPP 4\n"},
        {"NEGATIVE", "BPP -32\n"},
        {"NOVALUE", "BPP\n"},  // a first key alone takes 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(a_, std::string(c.name) + ".VCF", c.text);
        auto head = Head();
        ASSERT_EQ(0u, head->LoadVcfMode("XGA", 0));
        // A failed load must leave the current mode untouched, so the record is kept for a
        // comparison byte by byte.
        const ModeRecord before = head->Mode();
        EXPECT_EQ(1u, head->LoadVcfMode(c.name, 0));
        EXPECT_EQ(0, std::memcmp(&before, &head->Mode(), sizeof(before)));
        EXPECT_EQ(0u, head->LoadVcfMode("XGA", 0)) << "the values of the good file survive";
    }
    auto head = Head();
    EXPECT_EQ(1u, head->LoadVcfMode("MISSING", 0));
    EXPECT_EQ(1u, head->LoadVcfMode("x.txt", 0));
    EXPECT_EQ(1u, head->LoadVcfMode("XGA", 2)) << "no third head";
    std::string longLine(1000, 'x');
    // The good text follows with its own BPP 32, so the load can still succeed after the bad
    // lines.
    Write(a_, "LONG.VCF", longLine + " 5\nBPP 99999999999999999999\n" + std::string(kXga));
    EXPECT_EQ(0u, head->LoadVcfMode("LONG", 0)) << "a long line and a huge value read safely";
}

TEST_F(VgaHeadContextTest, LoadingSwitchesWriteCombiningOnlyAfterTheChecks) {
    vcftest::SetVgaVcf(a_.c_str());
    Write(a_, "XGA.VCF", kXga);
    auto head = Head();
    // The status of the memory check must come back unchanged and stop the load before the clock
    // check and before write combining is switched on.
    g_calls.memoryStatus = 0xB0001234;
    EXPECT_EQ(0xB0001234u, head->LoadVcfMode("XGA", 0));
    EXPECT_EQ(0, g_calls.clock);
    EXPECT_EQ(0, WriteCombining(*head));

    g_calls.memoryStatus = 0;
    EXPECT_EQ(0u, head->LoadVcfMode("XGA", 0));
    EXPECT_EQ(1, WriteCombining(*head));

    // A failure to switch write combining does not fail the load, and the core's error must be
    // cleared so that a later caller does not find it.
    ASSERT_TRUE(qor::app::InjectCoreFailure("CoreBufControl", 1));
    EXPECT_EQ(0u, head->LoadVcfMode("XGA", 0));
    EXPECT_EQ(0, qor::app::PendingCoreError().source) << "no error left pending";
}

TEST_F(VgaHeadContextTest, StartAddressesSelectionAndDeselection) {
    vcftest::SetVgaVcf(a_.c_str());
    Write(a_, "XGA.VCF", kXga);
    for (uint32_t h : {0u, 1u}) {
        SCOPED_TRACE(h);
        auto head = Head();
        ASSERT_EQ(0u, head->LoadVcfMode("XGA", h));
        const uint32_t base = FrameBufferAddress(*head);
        // Loading has already run the checks, so the counts restart here.
        g_calls = Recorded{};
        EXPECT_EQ(0u, head->SetStartAddress(base));
        EXPECT_EQ(0, g_calls.memory) << "no check at the start";
        // The offset equals the memory size, so this is the first address past the end.
        EXPECT_EQ(1u, head->SetStartAddress(base + 0x400000));
        EXPECT_EQ(1u, head->SetStartAddress(base - 4)) << "before the frame buffer";
        EXPECT_EQ(0, g_calls.memory);
        // 0x300000 bytes is exactly one 1024 x 768 frame at four bytes a pixel, or 786432 pixels.
        // The address lies inside the memory; whether a whole frame still fits is the memory
        // check's question, and the recording slot accepts it.
        EXPECT_EQ(0u, head->SetStartAddress(base + 0x300000));
        EXPECT_EQ(786432u, head->Mode().StartOffset);
        EXPECT_EQ(1, g_calls.memory);
        EXPECT_EQ(1, g_calls.clock);

        const uint32_t routing = h == 0 ? 0x1200000u : 0x8480000u;
        EXPECT_EQ(0u, head->SelectBuffer(base, h));
        EXPECT_EQ(routing, g_calls.lastSet.Flags);
        // Deselecting programs the mode with reduced flags, and the next selection must bring the
        // full routing back.
        EXPECT_EQ(0u, head->DeselectBuffer(h));
        EXPECT_EQ(h == 0 ? 0x100000u : 0x180000u, g_calls.lastSet.Flags);
        EXPECT_EQ(0u, head->SelectBuffer(base, h));
        EXPECT_EQ(routing, g_calls.lastSet.Flags) << "restored";
        // Kept to show that a refused address never reaches the set slot.
        const int sets = g_calls.set;
        EXPECT_EQ(1u, head->SelectBuffer(base + 0x400000, h));
        EXPECT_EQ(sets, g_calls.set) << "nothing programmed";
        EXPECT_EQ(1u, head->SelectBuffer(base, 2));
    }
    // This head was given no chip context and has no frame buffer, so even address 0 is refused.
    VgaHeadContext bare(0, kPvkG);
    uint32_t address = 0;
    EXPECT_EQ(1u, bare.GetBufferAddress(&address));
    EXPECT_EQ(1u, bare.SetStartAddress(0));
}

TEST_F(VgaHeadContextTest, PaletteEntriesAndTheGreyRamp) {
    auto head = Head();
    const uint32_t colour = 0x00332211;
    board().ClearLogs();
    EXPECT_EQ(0u, head->LoadPalette(&colour, 5));
    // The lowest byte of the colour is the first component: 0x00332211 gives 0x11, 0x22, 0x33.
    EXPECT_EQ((std::array<uint8_t, 3>{0x11, 0x22, 0x33}), board().Palette(5));
    EXPECT_EQ(3u, board().PaletteWrites());

    board().ClearLogs();
    // Index 100 ignores the colour and loads the grey ramp, 256 entries of three bytes, where
    // entry v is v, v, v.
    EXPECT_EQ(0u, head->LoadPalette(&colour, 100));
    EXPECT_EQ(768u, board().PaletteWrites()) << "from index 0, not entry 100 alone";
    for (int v : {0, 5, 100, 255}) {
        EXPECT_EQ((std::array<uint8_t, 3>{uint8_t(v), uint8_t(v), uint8_t(v)}),
                  board().Palette(static_cast<uint8_t>(v)));
    }
    EXPECT_EQ(0u, head->LoadPalette(nullptr, 6));
}

}  // namespace
}  // namespace chiptest
