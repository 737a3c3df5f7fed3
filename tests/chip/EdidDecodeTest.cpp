// EDID decoding: the mode tables against the DMT, version 1 established, standard and detailed
// modes, version 2 timing codes and detailed timings, the rewrite of version 2 as version 1,
// aspect classes, versions, and blocks whose counts reach past their end.

#include "ChipTestBoard.h"
#include "EdidBlocks.h"
#include "chip/edid/EdidModeTables.h"
#include "chip/edid/EdidServices.h"
#include "chip/monitor/MonitorApi.h"

namespace chiptest {
namespace {

// Checks how EDID bytes become mode records, from the fixed timing tables up to the entries that
// list a head's modes. Blocks are built by hand, given a checksum where they are version 1, and
// placed in a head's monitor record as if they had been read. A query record carrying only a size
// and depth then goes in, and the decoder fills in the timing of the nth mode of that size.
// Counting and fetching go together: an index equal to the count is the first that must be
// refused. Decoders keep their status in the shared context, so some tests set it back to kChipOk
// between calls.
class EdidDecode : public ChipBoardTest {
protected:
    ChipContext& Chip() { return Bind(Identity(0x0530)); }
    // All timing fields start at 0, which lets a test tell a refused query, whose clock stays 0,
    // from a filled one.
    static ModeRecord Query(uint32_t width, uint32_t height) {
        ModeRecord mode{};
        mode.Width = width;
        mode.Height = height;
        mode.BitsPerPixel = 8;
        return mode;
    }
};

struct Timing {
    // The rows below are brace lists in this order: rates and clock, then the four horizontal
    // values, the four vertical ones and the flags. Swapping two members would compile and compare
    // the wrong fields.
    uint32_t refresh, khz, clock, hfp, hs, hbp, hborder, vfp, vs, vbp, vborder, flags;
};

// Width and Height are not compared; callers check them on their own where the decoder is the one
// to set them.
void ExpectTiming(const ModeRecord& m, const Timing& t) {
    EXPECT_EQ(m.RefreshHz, t.refresh);
    EXPECT_EQ(m.HorizontalRate, t.khz);
    EXPECT_EQ(m.PixelClockKhz, t.clock);
    EXPECT_EQ(m.HFrontPorch, t.hfp);
    EXPECT_EQ(m.HSync, t.hs);
    EXPECT_EQ(m.HBackPorch, t.hbp);
    EXPECT_EQ(m.HBorder, t.hborder);
    EXPECT_EQ(m.VFrontPorch, t.vfp);
    EXPECT_EQ(m.VSync, t.vs);
    EXPECT_EQ(m.VBackPorch, t.vbp);
    EXPECT_EQ(m.VBorder, t.vborder);
    EXPECT_EQ(m.TimingFlags, t.flags);
}

// Rows checked against edid-decode --dmt (borders folded into the porches).
TEST_F(EdidDecode, TableRowsAreTheDmtTimings) {
    // The tables store rates already rounded: 40000 kHz over 1056 clocks is 37.9 and stands as 38.
    // In the flags 1 is interlace, 4 positive horizontal sync and 8 positive vertical sync, so 13
    // is interlaced with both positive. Established rows follow the EDID bits from byte 35 on: row
    // 1 is bit 1 of that byte, and row 12 is bit 4 of byte 36.
    const struct {
        const ModeTiming& row;
        Timing t;
    } rows[] = {
        {kDmtModeTable[0].Timing, {60, 31, 25175, 16, 96, 48, 0, 10, 2, 33, 0, 0}},
        {kDmtModeTable[4].Timing, {60, 38, 40000, 40, 128, 88, 0, 1, 4, 23, 0, 12}},
        {kDmtModeTable[14].Timing, {75, 68, 110150, 128, 128, 256, 0, 1, 3, 32, 0, 12}},
        {kDmtModeTable[25].Timing, {60, 84, 204750, 128, 200, 328, 0, 1, 3, 46, 0, 8}},
        {kDmtModeTable[28].Timing, {75, 113, 288000, 128, 224, 352, 0, 1, 3, 104, 0, 8}},
        {kEstablishedModeTable[12], {43, 36, 44900, 8, 176, 56, 0, 0, 4, 20, 0, 13}},
        {kEstablishedModeTable[1], {56, 35, 36000, 24, 72, 128, 0, 1, 2, 22, 0, 12}},
        {kTimingCodeModeTable[7], {85, 38, 31500, 32, 64, 96, 0, 32, 3, 60, 0, 4}},
        {kTimingCodeModeTable[13], {85, 38, 35500, 36, 72, 108, 0, 1, 3, 42, 0, 8}},
    };
    for (const auto& r : rows) {
        ModeRecord mode{};
        CopyModeTiming(r.row, &mode);
        SCOPED_TRACE(r.row.Width);
        ExpectTiming(mode, r.t);
    }
    // The standard-timing codes are the EDID's (--list-dmts), and the ends are where they are.
    EXPECT_EQ(kDmtModeTable[0].Code[0], 0x31);
    EXPECT_EQ(kDmtModeTable[0].Code[1], 0x40);
    EXPECT_EQ(kDmtModeTable[19].Code[0], 0x81);  // 1280 x 1024 at 85
    EXPECT_EQ(kDmtModeTable[19].Code[1], 0x99);
    // The first byte is width / 8 - 31, so (0xD1 + 31) * 8 = 1920. In 0x4F the top two bits give
    // 4:3 and the rest 15 + 60 = 75 Hz, making 1920 x 1440 at 75.
    EXPECT_EQ(kDmtModeTable[30].Code[0], 0xD1);
    EXPECT_EQ(kDmtModeTable[30].Code[1], 0x4F);
    // The row after the last one carries the end mark that bounds a walk over the table.
    EXPECT_EQ(kDmtModeTable[kDmtModeRows].Timing.Width, kModeTableEnd);
    EXPECT_EQ(kTimingCodeModeTable[kTimingCodeModeRows - 1].Width, 1920u);
    EXPECT_EQ(kTimingCodeModeTable[kTimingCodeModeRows].Width, kModeTableEnd);
    // A bit without a timing keeps its row so that later rows still line up with their bits; with
    // a width of 0 it matches no real size.
    EXPECT_EQ(kEstablishedModeTable[4].Width, 0u);
}

TEST_F(EdidDecode, EstablishedModesByBitAndSize) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid1Block();
    b[35] = 0x21;  // 800 x 600 at 60, 640 x 480 at 60
    SetChecksum(b);
    PutMonitor(chip, 0, b, 0x13);

    ModeRecord mode = Query(640, 480);
    uint32_t count = 9;
    EXPECT_EQ(CountEdid1EstablishedModes(&chip, &mode, 0, &count), kChipOk);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(GetEdid1EstablishedMode(&chip, &mode, 0, 0), kChipOk);
    ExpectTiming(mode, {60, 31, 25175, 16, 96, 48, 0, 10, 2, 33, 0, 0});
    EXPECT_EQ(mode.BitsPerPixel, 8u);

    ModeRecord untouched = Query(640, 480);
    // Past means that the size has modes but fewer than the index asks for. None, expected further
    // down, means that the block has no mode of that size.
    EXPECT_EQ(GetEdid1EstablishedMode(&chip, &untouched, 0, 1), kEdidEstablishedPast);
    EXPECT_EQ(untouched.PixelClockKhz, 0u);
    chip.Status = kChipOk;
    ModeRecord other = Query(1024, 768);
    EXPECT_EQ(CountEdid1EstablishedModes(&chip, &other, 0, &count), kChipOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetEdid1EstablishedMode(&chip, &other, 0, 0), kEdidEstablishedNone);
}

TEST_F(EdidDecode, StandardTimingsMatchEveryRowOfTheirCode) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid1Block();
    b[38] = 0x71; b[39] = 0x4F;  // 1152 x 864 at 75
    b[40] = 0x01; b[41] = 0x4F;  // unused slots never count
    b[42] = 0x71; b[43] = 0x01;
    SetChecksum(b);
    PutMonitor(chip, 0, b, 0x13);
    ModeRecord mode = Query(1152, 864);
    uint32_t count = 0;
    EXPECT_EQ(CountEdid1StandardModes(&chip, &mode, 0, &count), kChipOk);
    // One code, three modes: three table rows share 0x71 0x4F, and each counts. The two
    // half-filled slots add nothing, since 0x01 in either byte marks a slot as unused.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(GetEdid1StandardMode(&chip, &mode, 0, 2), kChipOk);
    EXPECT_EQ(mode.PixelClockKhz, 110150u);
    EXPECT_EQ(mode.HFrontPorch, 128u);
    EXPECT_EQ(GetEdid1StandardMode(&chip, &mode, 0, 3), kEdidStandardPast);
}

TEST_F(EdidDecode, DetailedTimingsAsEdidDecodePrintsThem) {
    ChipContext& chip = Chip();
    ModeRecord mode{};
    EXPECT_EQ(DetailedTimingToMode(&chip, &mode, k1080pTiming), kChipOk);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
    // Totals are 1920 + 280 = 2200 and 1080 + 45 = 1125, so 148500 kHz gives 60 Hz and 67.5 kHz,
    // cut to 67. The back porch is what remains of the blanking: 280 - 88 - 44 = 148.
    ExpectTiming(mode, {60, 67, 148500, 88, 44, 148, 0, 4, 5, 36, 0, 12});

    // Borders stay out of the totals; interlace with digital separate sync.
    uint8_t bordered[18];
    std::memcpy(bordered, k1080pTiming, 18);
    // The clock counts in units of 10 kHz, low byte first: 0x0A92 = 2706, or 27060 kHz. In the
    // last byte 0x80 adds interlace to the sync bits of 0x1E.
    bordered[0] = 0x92; bordered[1] = 0x0A;
    bordered[15] = 4; bordered[16] = 2; bordered[17] = 0x9E;
    EXPECT_EQ(DetailedTimingToMode(&chip, &mode, bordered), kChipOk);
    EXPECT_EQ(mode.PixelClockKhz, 27060u);
    EXPECT_EQ(mode.HBorder, 4u);
    EXPECT_EQ(mode.VBorder, 2u);
    EXPECT_EQ(mode.HBackPorch, 148u);
    EXPECT_EQ(mode.RefreshHz, 27060u * 1000u / (2200u * 1125u));
    EXPECT_EQ(mode.TimingFlags, 0x0Du);

    // Totals of 0, and totals whose product wraps to 0, do not divide.
    const uint8_t empty[18] = {0x01, 0x00};
    EXPECT_EQ(DetailedTimingToMode(&chip, &mode, empty), kChipOk);
    EXPECT_EQ(mode.RefreshHz, 0u);
    EXPECT_EQ(mode.HorizontalRate, 0u);
    uint8_t wrapping[18] = {0x01, 0x00};
    wrapping[3] = 0xFF; wrapping[8] = 0x01; wrapping[4] = 0x0F;  // h blank 4095, fp 1
    wrapping[9] = 0x00;
    EXPECT_EQ(DetailedTimingToMode(&chip, &mode, wrapping), kChipOk);
}

TEST_F(EdidDecode, TimingCodesAndTheirSizes) {
    ChipContext& chip = Chip();
    // Width is (0x18 + 16) * 16 = 640, the third byte is the aspect times 100 and the fourth the
    // refresh. 640 / 1.25 = 512, and 640 / 1.33 = 481 comes out as 480. An aspect of 0 gives no
    // height, so the 77 set beforehand stays, though width and refresh are still filled in.
    const struct {
        uint8_t code[4];
        uint32_t width, height, refresh;
        ChipStatus status;
    } cases[] = {
        {{0x18, 0x00, 0x7D, 0x4B}, 640, 512, 75, kChipOk},
        {{0x18, 0x00, 0x85, 0x4B}, 640, 480, 75, kChipOk},
        {{0x18, 0x00, 0x00, 0x4B}, 640, 77, 75, kEdidTimingCodeNoAspect},
    };
    for (const auto& c : cases) {
        chip.Status = kChipOk;
        ModeRecord mode{};
        mode.Height = 77;
        EXPECT_EQ(TimingCodeToMode(&chip, &mode, c.code), c.status);
        EXPECT_EQ(mode.Width, c.width);
        EXPECT_EQ(mode.Height, c.height);
        EXPECT_EQ(mode.RefreshHz, c.refresh);
        EXPECT_EQ(mode.TimingFlags, 0u);
    }
}

// A version 2 block with two timing codes and two detailed timings after a luminance table.
EdidBytes Edid2Block() {
    EdidBytes b{};
    b[0] = 0x20;
    b[1] = 0x12; b[2] = 0x34; b[3] = 0x56; b[4] = 0x78;
    b[5] = 0x11; b[6] = 0x22;
    b[114] = 0xE0; b[115] = 0x01;  // 480 mm, low byte first as the rewrite reads it
    b[116] = 0x0E; b[117] = 0x01;  // 270 mm
    b[126] = 0x20 | 0x40 | (1 << 2);  // luminance table, preferred first, one range
    // The code count sits in the upper five bits and the detailed timing count in the lower three,
    // two of each here. The offsets build on one another: 128 + 3 for the luminance table, + 8 for
    // one range, + 2 * 4 for the codes, then 18 bytes per detailed timing.
    b[127] = (2 << 3) | 2;
    b[128] = 0x02;                   // a luminance table of 3 bytes
    // ranges at 131, codes at 139, detailed timings at 147
    const uint8_t codes[8] = {0x18, 0x00, 0x85, 0x4B, 0x60, 0x00, 0xB2, 0x82};
    std::memcpy(&b[139], codes, 8);
    std::memcpy(&b[147], k1080pTiming, 18);
    uint8_t second[18];
    std::memcpy(second, k1080pTiming, 18);
    // Only the clock differs from the first timing, 27060 against 148500 kHz, which is how the
    // tests tell which of the two they were given.
    second[0] = 0x92; second[1] = 0x0A;
    std::memcpy(&b[165], second, 18);
    return b;
}

TEST_F(EdidDecode, Version2TimingMapAndModes) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid2Block();
    Edid2TimingMap map{};
    EXPECT_EQ(DecodeEdid2TimingMap(&chip, b.data(), &map), kChipOk);
    EXPECT_EQ(map.RangeCount, 1);
    EXPECT_EQ(map.RangeOffset, 131);
    EXPECT_EQ(map.CodeOffset, 139);
    EXPECT_EQ(map.DetailedOffset, 147);
    PutMonitor(chip, 1, b, 0x20);

    ModeRecord mode = Query(640, 480);
    uint32_t count = 0;
    EXPECT_EQ(CountEdid2TimingCodeModes(&chip, &mode, 1, &count), kChipOk);
    // The second code is (0x60 + 16) * 16 = 1792 wide, so only the first one fits the query.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(GetEdid2TimingCodeMode(&chip, &mode, 1, 0), kChipOk);
    EXPECT_EQ(mode.PixelClockKhz, 31500u);  // 640 x 480 at 75
    EXPECT_EQ(GetEdid2TimingCodeMode(&chip, &mode, 1, 1), kEdid2TimingCodeNone);
    chip.Status = kChipOk;
    ModeRecord wide = Query(1920, 1080);
    EXPECT_EQ(CountEdid2DetailedModes(&chip, &wide, 1, &count), kChipOk);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(GetEdid2DetailedMode(&chip, &wide, 1, 1), kChipOk);
    EXPECT_EQ(wide.PixelClockKhz, 27060u);
    uint32_t w = 0;
    uint32_t h = 0;
    // Both searches look across the two kinds of timing: the smallest size comes from a code, the
    // largest from a detailed timing that is wider than the 1792 of the other code.
    EXPECT_EQ(FindSmallestEdid2Mode(&chip, 1, &w, &h), kChipOk);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(FindLargestEdid2Mode(&chip, 1, &w, &h), kChipOk);
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1080u);
}

TEST_F(EdidDecode, CountsAndOffsetsPastTheBlockAreSkipped) {
    ChipContext& chip = Chip();
    EdidBytes b{};
    b[0] = 0x20;
    // 128 + 7 * 8 = 184, and the limit takes the 27 bytes up to 211. The 31 codes would run on to
    // 211 + 124 = 335, which is 79 in a byte, so a byte-sized offset alone cannot show that the
    // end was passed.
    b[126] = 0x1D;                 // seven ranges, one limit: codes start at 211
    b[127] = 0xFF;                 // 31 codes, 7 detailed timings
    for (uint32_t i = 211; i + 4 <= 256; i += 4) {
        b[i] = 0x18; b[i + 2] = 0x85; b[i + 3] = 0x4B;  // 640 x 480 at 75
    }
    PutMonitor(chip, 0, b, 0x20);
    ModeRecord mode = Query(640, 480);
    uint32_t count = 0;
    // Only the eleven codes from 211 to 254 lie inside; the detailed timings wrap to 79 and on.
    EXPECT_EQ(CountEdid2TimingCodeModes(&chip, &mode, 0, &count), kChipOk);
    EXPECT_EQ(count, 11u);
    uint32_t classes = 0;
    // The class value is not checked; this call and the conversion after it are here to show that
    // the same counts do not make them fail.
    EXPECT_EQ(GetEdid2AspectClasses(&chip, 0, &classes), kChipOk);
    uint8_t block[256];
    // This conversion rewrites the buffer it is given, so it works on a copy.
    std::memcpy(block, b.data(), 256);
    EXPECT_EQ(ConvertEdid2ToEdid1(&chip, block), kChipOk);
    EXPECT_EQ(block[38], 0x31);
}

TEST_F(EdidDecode, Version2RewrittenAsVersion1) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid2Block();
    uint8_t out[128] = {};
    EXPECT_EQ(ChipConvertEdid2Block(&chip, out, b.data()), kChipOk);
    EXPECT_EQ(b[0], 0x20);  // the caller's block stays
    uint8_t sum = 0;
    for (uint8_t byte : out) {
        sum = static_cast<uint8_t>(sum + byte);
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(out[8], 0x12);
    EXPECT_EQ(out[17], 0x22 + 0x3A);
    EXPECT_EQ(out[21], 48);
    EXPECT_EQ(out[22], 27);
    EXPECT_EQ(out[24] & 0x0A, 0x0A);
    EXPECT_EQ(out[38], 0x31);
    EXPECT_EQ(out[39], 0x40 | (75 - 60));
    // 1792 / 8 - 31 = 193. The refresh field has six bits above a base of 60, so 60 + 63 = 123 is
    // the highest rate it can hold.
    EXPECT_EQ(out[40], (0x60 + 16) * 16 / 8 - 31);
    EXPECT_EQ(out[41], 0xC0 | 63);  // aspect 178, refresh 130 held at 123
    EXPECT_EQ(out[42], 0);
    EXPECT_EQ(std::memcmp(out + 54, k1080pTiming, 18), 0);
    EXPECT_EQ(out[72], 0x92);
    // Version 1 has four descriptor slots and this block only two timings, so the second is
    // repeated in the last two.
    EXPECT_EQ(std::memcmp(out + 72, out + 90, 18), 0);
    EXPECT_EQ(std::memcmp(out + 72, out + 108, 18), 0);
    uint32_t version = 0;
    EXPECT_EQ(GetEdidVersion(&chip, out, &version), kChipOk);
    // Major version in the high nibble, minor in the low one. A version 2 block has that byte
    // ready at its start, while a version 1 block keeps the two apart in bytes 18 and 19.
    EXPECT_EQ(version, 0x11u);
    EXPECT_EQ(GetEdidVersion(&chip, b.data(), &version), kChipOk);
    EXPECT_EQ(version, 0x20u);
    EXPECT_EQ(GetEdidVersion(&chip, Edid1Block().data(), &version), kChipOk);
    EXPECT_EQ(version, 0x13u);
}

TEST_F(EdidDecode, AspectClassesOfSizes) {
    const struct {
        uint32_t width, height, aspect;
    } sizes[] = {{640, 480, 1},  {639, 1000, 1}, {1920, 1080, 2},
                 {1680, 1050, 4}, {1280, 1024, 1}, {0, 600, 0}};
    for (const auto& s : sizes) {
        EXPECT_EQ(GetAspectClass(s.width, s.height), s.aspect) << s.width << "x" << s.height;
    }
}

TEST_F(EdidDecode, MonitorModeEntriesCountOneList) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid1Block();
    b[35] = 0x20;                // 640 x 480 at 60
    b[38] = 0x31; b[39] = 0x4F;  // 640 x 480 at 75
    uint8_t small[18];
    std::memcpy(small, k1080pTiming, 18);
    // Bytes 2 and 4 make the width 0x280 = 640 and bytes 5 and 7 the height 0x1E0 = 480. The clock
    // of the 1080 line timing is kept, so the entry is easy to recognise.
    small[2] = 0x80; small[4] = 0x21; small[5] = 0xE0; small[7] = 0x10;
    SetDescriptor(b, 0, small);  // 640 x 480
    SetChecksum(b);
    PutMonitor(chip, 1, b, 0x13);
    // The index runs on through the three sources in a fixed order: 0 is the established mode, 1
    // the standard one and 2 the detailed one.
    const uint32_t clocks[3] = {25175, 31500, 148500};
    for (uint32_t n = 0; n < 3; ++n) {
        ModeRecord mode = Query(640, 480);
        mode.Flags = kModeHead1;
        EXPECT_EQ(ChipGetMonitorMode(&chip, &mode, n), kChipOk);
        EXPECT_EQ(mode.PixelClockKhz, clocks[n]) << n;
    }
    ModeRecord mode = Query(640, 480);
    mode.Flags = kModeHead1;
    EXPECT_EQ(ChipGetMonitorMode(&chip, &mode, 3), kMonModePast);
    mode = Query(800, 600);
    mode.Flags = kModeHead1;
    EXPECT_EQ(ChipGetMonitorMode(&chip, &mode, 0), kMonModeNone);
    // Repeated with no status reset in between: the refusal before it must not change the answer.
    // The calls below also follow failures directly, and one of them succeeds.
    EXPECT_EQ(ChipGetMonitorMode(&chip, &mode, 0), kMonModeNone);
    mode.Flags = 0;  // head 0 has no EDID
    EXPECT_EQ(ChipGetMonitorMode(&chip, &mode, 0), kMonNoEdid);
    EXPECT_EQ(ChipGetDetailedMonitorMode(&chip, &mode, 2, 0), kMonNoEdid);
    mode = Query(640, 480);
    // Here the head is an argument, so it works although the query's flags do not name head 1.
    EXPECT_EQ(ChipGetDetailedMonitorMode(&chip, &mode, 1, 0), kChipOk);
    EXPECT_EQ(mode.PixelClockKhz, 148500u);
    // An unknown version is refused by kind.
    chip.Monitor[1].Words[kMonVersion] = 0x30;
    mode.Flags = kModeHead1;
    // The combined list counts established modes first, so that is the step whose refusal comes
    // back; asking for standard modes directly reports the standard step.
    EXPECT_EQ(ChipGetMonitorMode(&chip, &mode, 0), kMonCountEstablishedVersion);
    EXPECT_EQ(ChipGetStandardMonitorMode(&chip, &mode, 1, 0), kMonCountStandardVersion);
    // Version 2 blocks have no established modes.
    PutMonitor(chip, 0, Edid2Block(), 0x20);
    EXPECT_EQ(ChipGetEstablishedMonitorMode(&chip, &mode, 0, 0), kMonModeNone);
}

}  // namespace
}  // namespace chiptest
