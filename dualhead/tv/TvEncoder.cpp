/*
 * Programs a TV encoder through image_, a copy of its registers: most methods change the copy and
 * then write the registers concerned. Construction loads a default table, then a standard and an
 * output format. SetStandard, SetOutputFormat and SetFilterMode call one another, since a new
 * standard resets the format and each filter change applies the standard again. Enable and Disable
 * also switch the DAC routing and put it back. The adjustments work out black and white levels
 * from the image, not from the hardware.
 */
#include "dualhead/tv/TvEncoder.h"

#include <initializer_list>

#include "dualhead/OutputValues.h"
#include "dualhead/tv/TvEncoderRegs.h"

using namespace output_value;
using namespace tv_encoder;

namespace {

constexpr uint32_t kFilterNarrow = 32768;
constexpr uint32_t kFilterWide = 8192;
constexpr uint32_t kFilterUnset = 0x40000000;
// Fixed-point factor: a step is held in millionths of a level, so that dividing the range by
// kSteps keeps its fraction.
constexpr uint32_t kScale = 1000000;
constexpr uint32_t kSteps = 256;
constexpr uint32_t kAdjustMax = 255;

// width is the number of low bits the entry sets; the bits above them are left alone.
struct Default {
    uint8_t reg;
    uint8_t value;
    uint8_t width;
};

// The encoder's start, in the order it is written.
constexpr Default kDefaults[] = {
    {50, 0, 8},   {49, 180, 8}, {55, 163, 8}, {10, 118, 8}, {15, 2, 8},   {14, 70, 8},
    {17, 0, 8},   {16, 60, 8},  {56, 200, 8}, {41, 22, 8},  {11, 59, 8},  {32, 137, 8},
    {9, 68, 8},
    {3, 31, 8},   {2, 124, 8},  {1, 240, 8},  {0, 33, 8},   {4, 0, 8},    {5, 0, 8},
    {6, 9, 8},    {7, 0, 8},    {13, 0, 8},   {52, 2, 8},   {12, 0, 8},   {34, 137, 8},
    {51, 21, 8},  {44, 32, 8},  {8, 126, 8},  {25, 62, 8},
    {18, 23, 6},  {59, 21, 7},  {19, 33, 6},  {57, 21, 7},  {29, 5, 3},   {58, 5, 3},
    {36, 2, 2},   {20, 27, 6},  {21, 27, 6},  {22, 36, 6},
    {46, 120, 7}, {45, 15, 8},  {48, 0, 7},   {47, 0, 8},   {26, 15, 8},  {27, 15, 8},
    {28, 96, 8},  {35, 1, 1},   {38, 10, 4},  {40, 0, 4},   {39, 5, 4},   {33, 4, 3},
    {43, 3, 2},   {42, 255, 8}, {54, 0, 1},
    {24, 1, 8},   {23, 131, 8}, {63, 32, 8},  {62, 1, 8},   {53, 72, 8},  {37, 0, 8},
    {61, 0, 8},   {60, 74, 8},  {31, 0, 8},   {30, 200, 8},
    {128, 0, 8},  {130, 21, 8}, {131, 0, 8},  {132, 1, 8},  {133, 0, 8},
};

// SetStandard sends only the registers listed here, in this order. A register it newly changes in
// the image must be added, or the change stays in the image.
constexpr uint8_t kStandardOrder[] = {8,  10, 50, 49, 44, 51, 130, 131, 24, 23, 128, 132,
                                      133, 3, 2,  1,  0,  4,  52,  34,  32, 12, 11,  9,
                                      41, 17, 16, 61, 60, 15, 14,  31,  30, 53};

constexpr uint8_t kNtscSubcarrier[4] = {36, 196, 134, 116};
constexpr uint8_t kNtscVariantSubcarrier[4] = {37, 85, 85, 85};
constexpr uint8_t kPalSubcarrier[4] = {38, 121, 140, 12};

}  // namespace

TvEncoder::TvEncoder(const ChipContext* context, uint8_t kind)
    : RegisterAccess(context), kind_(kind) {
    Initialize();
}

// Disabling puts back the DAC routing that Enable replaced.
TvEncoder::~TvEncoder() {
    if (enabled_ != 0) {
        Disable();
    }
}

void TvEncoder::Write(uint8_t reg) { WriteTvEncoderField(reg, kByte, image_[reg]); }

void TvEncoder::Set(uint8_t reg, uint8_t value) {
    image_[reg] = value;
    Write(reg);
}

// Alters the image only; the caller has to Write the register. With register 44 at 32, keep 238
// and add 46 give (32 & 238) | 46 = 46.
void TvEncoder::Change(uint8_t reg, uint8_t keep, uint8_t add) {
    image_[reg] = static_cast<uint8_t>((image_[reg] & keep) | add);
}

// Joins a 10-bit level from two neighbouring registers: the first holds the upper 8 bits and the
// next one the lower 2. 70 and 2 make 70 * 4 + 2 = 282.
uint32_t TvEncoder::Level(uint8_t high) const {
    return uint32_t{image_[high]} * 4 + (image_[high + 1] & 3u);
}

// The reverse of Level, in the image only: 282 is stored as 70 and 2, and the other six bits of
// the second register survive. The level must not exceed 1023, as 1024 / 4 would wrap to 0 in a
// byte.
void TvEncoder::SetLevel(uint8_t high, uint32_t level) {
    image_[high] = static_cast<uint8_t>(level / 4);
    Change(static_cast<uint8_t>(high + 1), 0xFC, static_cast<uint8_t>(level & 3));
}

void TvEncoder::Initialize() {
    for (const Default& d : kDefaults) {
        // A narrower field goes into bits 0 upwards; the encoder keeps its other bits.
        const uint8_t mask = static_cast<uint8_t>((1u << d.width) - 1);
        // A width of 6 gives the mask 63, so bits 6 and 7 of the image keep their value.
        image_[d.reg] = static_cast<uint8_t>((image_[d.reg] & ~mask) | (d.value & mask));
        WriteTvEncoderField(d.reg, Low(d.width), d.value);
    }
    SetStandard(kDefaultStandard);
    SetOutputFormat(static_cast<uint32_t>(kDefault));
}

uint32_t TvEncoder::Enable() {
    // Routing a second time would save the already switched DAC registers as the originals, and
    // Disable could then not restore them.
    if (enabled_ != 0) {
        return 1;
    }
    RouteOutput(1);
    image_[kPower] |= 5;
    Write(kPower);
    enabled_ = 1;
    return kOk;
}

uint32_t TvEncoder::Disable() {
    if (enabled_ == 0) {
        return kOk;
    }
    // Clears bit 0 and leaves bit 2 set, so bit 0 is what tells on from off. The steps run in the
    // reverse order of Enable.
    Change(kPower, 254, 4);
    Write(kPower);
    RouteOutput(0);
    enabled_ = 0;
    return kOk;
}

// 1 saves both routing registers and switches them, 0 writes the saved values back, and other
// values do nothing. A 0 must therefore follow a 1.
uint32_t TvEncoder::RouteOutput(uint32_t on) {
    if (on == 1) {
        ReadDacField(kDacRouting42, kDacByte, &savedRouting42_);
        WriteDacField(kDacRouting42, kDacByte, savedRouting42_ | kDacRoutingBit);
        ReadDacField(kDacRouting43, kDacByte, &savedRouting43_);
        // Kind 3 sets the routing bit in this second register and the other kinds clear it; the
        // first register gets it in both cases.
        const uint32_t routed43 = kind_ == 3 ? (savedRouting43_ | kDacRoutingBit)
                                             : (savedRouting43_ & ~uint32_t{kDacRoutingBit});
        WriteDacField(kDacRouting43, kDacByte, routed43);
        WriteDacField(kDacOutputControl, register_field::kDac | 0x20, 1);
        WriteDacField(kDacOutputSelect, kOutputSelectField, 3);
    } else if (on == 0) {
        WriteDacField(kDacRouting42, kDacByte, savedRouting42_);
        WriteDacField(kDacRouting43, kDacByte, savedRouting43_);
        WriteDacField(kDacOutputControl, register_field::kDac | 0x20, 0);
        WriteDacField(kDacOutputSelect, kOutputSelectField, 0);
    }
    return kOk;
}

// Builds the register images of a standard and writes them in one pass. The variant flag is taken
// off the code before it is checked and stored, and the plain code is what standard_ holds.
uint32_t TvEncoder::SetStandard(uint32_t code) {
    const bool variant = (code & kStandardVariant) != 0;
    code &= ~kStandardVariant;
    if (code == static_cast<uint32_t>(kDefault)) {
        code = kDefaultStandard;
    }
    Set(kUpdate, 1);
    // The update register is set back before returning, so a refused code leaves the rest of the
    // encoder as it was.
    if (!IsNtscFamily(code) && !IsPalFamily(code)) {
        Set(kUpdate, 0);
        return kRefused;
    }
    const bool pal = IsPalFamily(code);
    // The variant flag matters only for the NTSC family; PAL codes use one table with or without
    // it.
    const uint8_t* subcarrier = pal ? kPalSubcarrier : variant ? kNtscVariantSubcarrier : kNtscSubcarrier;
    if (pal) {
        image_[8] = 138, image_[10] = 168, image_[49] = 192, image_[51] = 22;
        // Shared registers are changed by mask, so their bits outside the standard's fields stay
        // as they are.
        Change(44, 238, 46);
        image_[23] = 156, image_[130] = 23, image_[32] = image_[34] = 145;
        Change(52, 249, 73);
        Change(9, 198, 70);
        Change(41, 252, 28);
        image_[12] = 31, image_[11] = 44, image_[16] = image_[60] = 62, image_[14] = 62;
        Change(15, 0xFF, 3);
        Change(17, 0xFF, 3);
        Change(61, 0xFF, 3);
    } else {
        image_[8] = variant ? 114 : 120, image_[10] = variant ? 122 : 126;
        image_[49] = variant ? 160 : 161, image_[51] = variant ? 19 : 20;
        if (variant) {
            Change(44, 236, 44);
        } else {
            Change(44, 242, 50);
        }
        image_[23] = 131, image_[130] = 20, image_[32] = image_[34] = 137;
        Change(52, 180, 4);
        Change(9, 192, 64);
        Change(41, 244, 20);
        image_[12] = 0, image_[11] = 59, image_[16] = image_[60] = 60, image_[14] = 70;
        Change(15, 254, 2);
        Change(17, 252, 0);
        Change(61, 252, 0);
    }
    for (int i = 0; i < 4; ++i) {
        image_[kSubcarrier0 + i] = subcarrier[i];
    }
    Change(50, 248, 0);
    Change(131, 252, 0);
    Change(133, 254, 0);
    Change(128, 247, 0);
    Change(24, 253, 1);
    image_[132] = 1;
    Change(31, 252, 0);
    image_[4] = 0, image_[30] = 200, image_[53] = 16;

    const uint32_t previous = standard_;
    // Stored before the format changes below, which apply the standard again.
    standard_ = code;
    for (uint8_t reg : kStandardOrder) {
        Write(reg);
    }
    // Kept for SetOutputFormat, which puts these blank values back on leaving format 8.
    savedBlank61_ = image_[61];
    savedBlank60_ = image_[60];
    // Also what ends the recursion: SetOutputFormat reaches this method again through
    // SetFilterMode, and that inner call finds code equal to previous and skips this block.
    if (code != previous) {
        // Codes 5 and 6 are the RGB standards and start in format 8. Codes 1 and 3, RS-170 and
        // CCIR, are monochrome and have the subcarrier turned off.
        const bool colourVariant = code == 5 || code == 6;
        SetOutputFormat(colourVariant ? 8 : static_cast<uint32_t>(kDefault));
        SetChromaSubcarrier(code == 1 || code == 3 ? kDisable : kEnable);
    }
    Set(kUpdate, 0);
    return kOk;
}

// Accepts 1, 8 and 9, with kDefault meaning 1. The blank level is worked out in locals first and
// stored last, because SetFilterMode overwrites its image on the way.
uint32_t TvEncoder::SetOutputFormat(uint32_t format) {
    if (format == static_cast<uint32_t>(kDefault)) {
        format = 1;
    }
    Set(kUpdate, 1);
    const bool ntsc = !IsPalFamily(standard_);
    uint8_t blank61 = image_[61];
    uint8_t blank60 = image_[60];
    if (format == 1 || format == 9) {
        blank61 = static_cast<uint8_t>((blank61 & 0xFC) | (savedBlank61_ & 3));
        blank60 = savedBlank60_;
    } else if (format == 8) {
        // The blank level becomes the black level.
        blank61 = static_cast<uint8_t>((blank61 & 0xFC) | (image_[kBlackLow] & 3));
        blank60 = image_[kBlackHigh];
    } else {
        // Nothing but the update register has been touched yet, so the old format stays in force.
        Set(kUpdate, 0);
        return kRefused;
    }
    image_[kControl6] &= static_cast<uint8_t>(~kControl6Bit7);
    outputFormat_ = format;
    if (format == 1) {
        image_[kFormat52] &= static_cast<uint8_t>(~kFormat52Bit5);
        // Bits 2 and 3 of this register go with the format: format 1 sets bit 2 alone, format 8
        // bit 3 alone, and format 9 neither for NTSC and bit 3 for PAL.
        Change(kControl7, 247, 4);
        SetFilterMode(kDisable);
    } else if (format == 8) {
        image_[kFormat52] |= kFormat52Bit5;
        Change(kControl7, 251, 8);
        SetFilterMode(kDefault);
    } else {
        image_[kFormat52] = static_cast<uint8_t>(ntsc ? image_[kFormat52] | kFormat52Bit5
                                                      : image_[kFormat52] & ~kFormat52Bit5);
        Change(kControl7, 243, ntsc ? 0 : 8);
        SetFilterMode(kDisable);
    }
    // The filter applied the standard again, which reset the images of 61 and 60.
    image_[61] = image_[kBlankLow] = blank61;
    image_[60] = image_[kBlankHigh] = blank60;
    for (uint8_t reg : {kBlankLow, kBlankHigh, kControl6, kControl7, kFormat52, kPower}) {
        Write(reg);
    }
    Set(kUpdate, 0);
    return kOk;
}

// Applies the standard before it looks at the value, which undoes an earlier filter's register 53.
// A value that names no filter returns kRefused, but the standard has been written again by then.
uint32_t TvEncoder::SetFilterMode(int32_t value) {
    SetStandard(standard_);
    const uint32_t filter = static_cast<uint32_t>(value);
    if (filter == kFilterNarrow) {
        image_[kPower] |= 64;
        image_[kControl6] &= 143;
        filterValue_ = kFilterNarrow;
        Set(kFilter53, 255);
    } else if (filter == kFilterWide || value == kDefault) {
        // The wide filter and kDefault are both recorded as kFilterUnset, so they cannot be told
        // apart afterwards.
        filterValue_ = kFilterUnset;
        image_[kControl6] |= 112;
        image_[kPower] |= 64;
    } else {
        return kRefused;
    }
    Write(kControl7);
    Write(kPower);
    return kOk;
}

// Turning the subcarrier off zeroes its four bytes and the two registers that go with it. Turning
// it on restores them for codes 2, 4, 5 and 6; codes 1 and 3 keep the image as it is.
uint32_t TvEncoder::SetChromaSubcarrier(int32_t value) {
    if (value == kDisable) {
        for (int i = 0; i < 4; ++i) {
            image_[kSubcarrier0 + i] = 0;
        }
        image_[kSubcarrierLow11] = image_[kSubcarrierLow12] = 0;
        image_[kFormat52] &= static_cast<uint8_t>(~kFormat52Subcarrier);
    } else if (value == kEnable || value == kDefault) {
        if (standard_ == 2 || standard_ == 5) {
            for (int i = 0; i < 4; ++i) {
                image_[kSubcarrier0 + i] = kNtscSubcarrier[i];
            }
            // These pairs, 59 and 0 here and 44 and 31 for PAL, match those in SetStandard and
            // must be changed together.
            image_[kSubcarrierLow11] = 59;
            image_[kSubcarrierLow12] = 0;
            image_[kFormat52] &= static_cast<uint8_t>(~kFormat52Subcarrier);
        } else if (standard_ == 4 || standard_ == 6) {
            for (int i = 0; i < 4; ++i) {
                image_[kSubcarrier0 + i] = kPalSubcarrier[i];
            }
            image_[kSubcarrierLow12] = 31;
            image_[kSubcarrierLow11] = 44;
            image_[kFormat52] |= kFormat52Subcarrier;
        }
    } else {
        return kRefused;
    }
    for (uint8_t reg : {3, 2, 1, 0, 52, 12, 11}) {
        Write(reg);
    }
    return kOk;
}

// Moves the white level and leaves black alone; value is a number of 256ths of the range from
// black to the top.
uint32_t TvEncoder::SetContrast(uint32_t value) {
    if (value > kAdjustMax) {
        return kRefused;
    }
    const uint32_t black = Level(kBlackHigh);
    // With black at 282 and kLevelMax 1023, a step is 741 * 1000000 / 256 = 2894531 millionths. A
    // value of 128 adds 370 and gives white 652; 255 gives 1020, just below the top.
    const uint32_t white = ((kLevelMax - black) * kScale / kSteps) * value / kScale + black;
    SetLevel(kWhiteHigh, white);
    Write(kWhiteLow);
    Write(kWhiteHigh);
    return kOk;
}

// Works back from the levels, so truncation can show: black 282 and white 652 read as 127 after
// 128 was set.
int32_t TvEncoder::GetContrast() {
    const int32_t black = static_cast<int32_t>(Level(kBlackHigh));
    const int32_t white = static_cast<int32_t>(Level(kWhiteHigh));
    const int32_t step = (static_cast<int32_t>(kLevelMax) - black) * 1000000 / 256;
    // A black level at the top leaves no range to measure in.
    return step == 0 ? 0 : (white - black) * 1000000 / step;
}

// Shifts black and white by the same amount, which keeps their distance, the picture's contrast.
// Black is measured upwards from the blank level.
uint32_t TvEncoder::SetBrightness(uint32_t value) {
    if (value > kAdjustMax) {
        return kRefused;
    }
    const int64_t black = Level(kBlackHigh);
    const int64_t white = Level(kWhiteHigh);
    const int64_t blank = Level(kBlankHigh);
    // The range is how far black can rise above blank before white meets the top. Black 282, white
    // 800 and blank 240 leave 265; a value of 128 then gives black 240 + 132 = 372 and white 890.
    const int64_t step = (black - blank - white + kLevelMax) * 1000000 / 256;
    int64_t newBlack = step * value / 1000000 + blank;
    int64_t newWhite = white - black + newBlack;
    // Levels outside the encoder's 10 bits would spill into the neighbouring fields.
    newBlack = newBlack < 0 ? 0 : newBlack > kLevelMax ? kLevelMax : newBlack;
    newWhite = newWhite < 0 ? 0 : newWhite > kLevelMax ? kLevelMax : newWhite;
    SetLevel(kWhiteHigh, static_cast<uint32_t>(newWhite));
    SetLevel(kBlackHigh, static_cast<uint32_t>(newBlack));
    for (uint8_t reg : {kWhiteLow, kWhiteHigh, kBlackLow, kBlackHigh}) {
        Write(reg);
    }
    return kOk;
}

// Arrives at the same step as SetBrightness, since moving both levels together leaves black -
// white unchanged unless one was clamped.
int32_t TvEncoder::GetBrightness() {
    const int64_t black = Level(kBlackHigh);
    const int64_t white = Level(kWhiteHigh);
    const int64_t blank = Level(kBlankHigh);
    const int64_t step = (black - white - blank + kLevelMax) * 1000000 / 256;
    return step == 0 ? 0 : static_cast<int32_t>((black - blank) * 1000000 / step);
}

// Values over 255 are refused, as the cast to a byte would turn 256 into 0. Both registers get the
// same value, which is why GetSaturation reads only one.
uint32_t TvEncoder::SetSaturation(uint32_t value) {
    if (value > kAdjustMax) {
        return kRefused;
    }
    Set(kSaturationU, static_cast<uint8_t>(value));
    Set(kSaturationV, static_cast<uint8_t>(value));
    return kOk;
}

uint32_t TvEncoder::SetHue(uint32_t value) {
    if (value > kAdjustMax) {
        return kRefused;
    }
    Set(kHue, static_cast<uint8_t>(value));
    return kOk;
}

int32_t TvEncoder::GetSaturation() { return image_[kSaturationU]; }

// Answers from the image, without reading the encoder.
int32_t TvEncoder::GetHue() { return image_[kHue]; }
