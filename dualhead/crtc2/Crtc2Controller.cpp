/*
 * Programs the second CRTC by changing a word in images_ and then writing that whole register, so
 * that bits set by one method survive the writes of another. The constructor saves clock and
 * output settings before it changes them, and the destructor puts the output control and clock
 * configuration back. SetStandard chooses the timing that the TV clock, the priorities and the
 * display-end tracking depend on, and SetPitch supplies the line step of the field addresses, so
 * both precede the calls that use them. Changing the standard of a running controller stops it
 * until Enable is called again.
 */
#include <initializer_list>

#include "dualhead/crtc2/Crtc2Controller.h"

#include "dualhead/OutputValues.h"
#include "dualhead/crtc2/Crtc2Regs.h"

using namespace crtc2;
using namespace output_value;

namespace {

constexpr uint8_t kVariant = 2;
constexpr uint32_t kInitialBytesPerPixel = 4;
constexpr uint32_t kInitialWidth = 640;
constexpr uint32_t kAnyField = 0x11000000;
constexpr uint64_t kScanLineTimeoutNs = 200000000;
// Where the timer is inert it never times out: the counter is then read at most this often.
constexpr uint32_t kScanLineReadLimit = 10000000;
// Half the width of the window around the display's end: with 240 lines shown it spans counter
// values 230 to 250.
constexpr uint32_t kNearLines = 10;
constexpr uint32_t kLockCount = 15;
// Twice kLockCount. Each counted call adds one, so the sum reaches 30 either at 15 and 15, or
// unevenly, which restarts the count.
constexpr uint32_t kLockSum = 30;
constexpr uint32_t kPitchLimit = 32767;
constexpr uint32_t kHalfMask = 0xFFF;
// The flags are not in the order of the mode bits: 0x2000 gives bit 0 and 0x1000 gives bit 1.
constexpr uint32_t kDataFlagBit0 = 0x2000;
constexpr uint32_t kDataFlagBit1 = 0x1000;
constexpr uint32_t kDataFlagBit2 = 0x4000;

// Y, Cr, Cb of the 16 default entries.
constexpr uint8_t kDefaultPalette[16][3] = {
    {29, 128, 128}, {58, 177, 111}, {86, 86, 95},    {114, 135, 78},
    {40, 120, 177}, {69, 169, 160}, {97, 78, 144},   {180, 128, 128},
    {222, 128, 128}, {164, 29, 161}, {109, 210, 193}, {51, 112, 226},
    {200, 143, 29}, {142, 45, 62},  {87, 226, 94},   {125, 128, 128}};

// Registers that read back from the shadow, written whole.
bool IsWriteOnly(uint32_t offset) {
    return offset != kControl && offset != kFieldControl && offset != kVerticalCounter &&
           offset != kDataControl;
}

}  // namespace

Crtc2Controller::Crtc2Controller(const ChipContext* context, uint32_t clockMode)
    : Crtc2Interface(kVariant, clockMode), RegisterAccess(context) {
    pitch_ = kInitialBytesPerPixel * kInitialWidth;
    Initialize();
    LoadDefaultPalette();
    // The standard must be known before the pixel format is set: that call computes the
    // priorities, and without a standard the TV clock counts as 1 Hz, which the formula refuses.
    // The pitch likewise precedes the start address, whose field 1 begins one pitch further on.
    SetStandard(kDefaultStandard);
    SetPixelFormat(kFormatRgb32);
    SetPitch(kInitialBytesPerPixel * kInitialWidth);
    SetStartAddress(0, kBothFields);
    locked_ = 0;
    entering_[0] = entering_[1] = leaving_[0] = leaving_[1] = 0;
}

// Disable has to run first because it rewrites the control image. The hold bit then stays set in
// the register, and the clock configuration is restored last.
Crtc2Controller::~Crtc2Controller() {
    if (enabled_ != 0) {
        Disable();
    }
    uint32_t& control = Image(kControl);
    control = (control & ~(kControlEnable | kControlInterlace)) | kControlHold;
    WriteRegister(kControl);
    WriteDacField(kDacOutputControl, kDacByte, savedOutputControl_);
    WritePciConfig(kPciClockConfig, savedPciClock_);
}

// Maps a register offset to its word: 0x3C10 is word 0 and 0x3C58 is 72 / 4 = 18, the last. The
// offset is not checked, so it must lie in that range.
uint32_t& Crtc2Controller::Image(uint32_t offset) { return images_[(offset - kControl) / 4]; }

void Crtc2Controller::WriteRegister(uint32_t offset) {
    WriteMmioField(offset, IsWriteOnly(offset) ? kWholeWriteOnly : kWhole, Image(offset));
}

// The old settings are read before the TV clock configuration replaces them. All registers are
// then written from the images, zero except for the two initial values, so image and chip agree
// from here on.
void Crtc2Controller::Initialize() {
    for (uint32_t& image : images_) {
        image = 0;
    }
    pllM_ = pllN_ = pllPs_ = 0;
    ReadMmioField(kCrtcExtPriority, kCrtcExtByte, &savedCrtcExt6_);
    ReadDacField(kDacOutputControl, kDacByte, &savedOutputControl_);
    ReadPciConfig(kPciClockConfig, &savedPciClock_);
    ReadDacField(kDacVideoPllM, kDacByte, &savedPllM_);
    ReadDacField(kDacVideoPllN, kDacByte, &savedPllN_);
    ReadDacField(kDacVideoPllP, kDacByte, &savedPllP_);
    WritePciConfig(kPciClockConfig, kPciClockConfigTv);
    Image(kControl) = kControlInitial;
    Image(kFieldControl) = kFieldControlInitial;
    for (uint32_t offset : {kControl, kDataControl, kHorizontal, kHorizontalSync, kFieldControl,
                            kOffset, kPlane1A, kPlane1B, kPlane2A, kPlane2B, kHalfValues,
                            kSecondFieldA, kSecondFieldB, kStartField1, kStartField2, kLut,
                            kVerticalCounter, kVertical, kVerticalSync}) {
        WriteRegister(offset);
    }
}

// Index and colour share one register, so each write loads one entry and the image remembers just
// the latest. Entry 1 of the default palette (Y 58, Cb 111, Cr 177) becomes 0xB16F3A01.
void Crtc2Controller::WriteLut(uint32_t index, uint32_t y, uint32_t cb, uint32_t cr) {
    Image(kLut) = (index & 15) | (y & 0xFF) << 8 | (cb & 0xFF) << 16 | (cr & 0xFF) << 24;
    WriteRegister(kLut);
}

void Crtc2Controller::LoadDefaultPalette() {
    for (uint32_t index = 0; index < 16; ++index) {
        const uint8_t* entry = kDefaultPalette[index];
        // The table holds Cr before Cb while WriteLut takes Cb first, hence the crossed indexes.
        WriteLut(index, entry[0], entry[2], entry[1]);
    }
    uint32_t& data = Image(kDataControl);
    data &= ~(kDataBit5 | kDataBit6 | 0x1Fu << kDataHighShift);
    data |= 1u << kDataHighShift;
    WriteRegister(kDataControl);
}

uint32_t Crtc2Controller::Enable() {
    if (enabled_ != 0) {
        Disable();
    }
    if (clockMode_ == 3) {
        // The PLL has to lock before the control register selects it; on failure the controller
        // stays disabled and the PLL's status is returned.
        const uint32_t status = SetTvPixelPll(standard_);
        if (status != kOk) {
            return status;
        }
    }
    uint32_t& control = Image(kControl);
    control &= ~(kControlModeBit2 | kControlClockMask | kControlInterlace);
    // Bit 2 of the clock mode has a control bit of its own and the low two bits go to the clock
    // field: mode 3 gives field 3 with the bit clear, mode 4 gives field 0 with it set.
    control |= (clockMode_ & 4) != 0 ? kControlModeBit2 : 0;
    control |= (clockMode_ & 3) << kControlClockShift;
    // Hold stays set while the priorities are loaded. ApplyMemoryPriority writes the same control
    // image, so it keeps the hold until the next write releases it.
    control |= kControlEnable | kControlHold;
    WriteRegister(kControl);
    ApplyMemoryPriority();
    Image(kControl) &= ~kControlHold;
    WriteRegister(kControl);
    if (interlaced_ != 0) {
        Image(kControl) |= kControlInterlace;
        WaitForScanLine(0, 0);
        WriteRegister(kControl);
    }
    enabled_ = 1;
    return kOk;
}

// Leaves the clock field at 1 and clears this CRTC's priorities, while the first CRTC gets its
// saved priority byte back. Enable must therefore compute both again.
uint32_t Crtc2Controller::Disable() {
    uint32_t& control = Image(kControl);
    control |= kControlModeBit2 | (1u << kControlClockShift);
    control &= ~(kControlEnable | (2u << kControlClockShift) | kControlHold | kControlInterlace |
                 kControlLevelMask | kControlClassMask);
    enabled_ = 0;
    WriteRegister(kControl);
    WriteMmioField(kCrtcExtPriority, kCrtcExtByte, savedCrtcExt6_);
    return kOk;
}

uint32_t Crtc2Controller::ReadVerticalCounter() {
    uint32_t value = 0;
    ReadMmioField(kVerticalCounter, kWhole, &value);
    return value;
}

// The line must match exactly, so a line missed between two reads is caught in a later field. With
// 262 lines of 63560 ns a field takes about 16.7 ms, and the limit covers about twelve of them.
// Both exits call Unpin after Start.
uint32_t Crtc2Controller::WaitForScanLine(uint32_t line, uint32_t field) {
    timer_.Start();
    for (uint32_t reads = 0; reads < kScanLineReadLimit; ++reads) {
        const uint32_t counter = ReadVerticalCounter();
        if ((counter & kCounterLineMask) == line &&
            (field == kAnyField || ((counter >> kCounterFieldShift) & 1) == field)) {
            timer_.Unpin();
            return kOk;
        }
        if (timer_.GetElapsed() >= kScanLineTimeoutNs) {
            break;
        }
    }
    timer_.Unpin();
    return kRefused;
}

// A running controller is stopped even if the code is then refused; a refusal leaves the previous
// standard and timing in place.
uint32_t Crtc2Controller::SetStandard(uint32_t code) {
    if (enabled_ != 0) {
        Disable();
    }
    // The variant bit is removed before the code is compared, so 0x80000002 means standard 2 with
    // the 784 total instead of 792. The PAL family ignores it.
    const bool variant = (code & kStandardVariant) != 0;
    code &= ~kStandardVariant;
    if (code == static_cast<uint32_t>(kDefault)) {
        code = kDefaultStandard;
    }
    if (!IsNtscFamily(code) && !IsPalFamily(code)) {
        return kRefused;
    }
    Image(kDataControl) &= ~kDataBit4;
    interlaced_ = 1;
    standard_ = code;
    uint32_t& field = Image(kFieldControl);
    field &= ~0x77u;
    if (IsPalFamily(code)) {
        timing_ = {944, 768, 24, 72, 312, 288, 11, 4, 64000};
        field |= 0x22;
    } else {
        timing_ = variant ? Timing{784, 640, 16, 56, 262, 240, 3, 3, 63560}
                          : Timing{792, 640, 16, 64, 262, 240, 3, 3, 63560};
        field |= 0x33;
    }
    const Timing& t = timing_;
    // Horizontal values are stored less 8 and vertical ones less 1. For standard 2 the totals
    // become 784 and 261, the display ends 632 and 239, and the syncs run from 648 to 712 and from
    // 242 to 245.
    Image(kHorizontal) = (t.hTotal - 8) | (t.hDisplay - 8) << 16;
    Image(kHorizontalSync) =
        (t.hDisplay + t.hFrontPorch - 8) | (t.hDisplay + t.hFrontPorch + t.hSync - 8) << 16;
    Image(kVertical) = (t.vTotal - 1) | (t.vDisplay - 1) << 16;
    Image(kVerticalSync) =
        (t.vDisplay + t.vFrontPorch - 1) | (t.vDisplay + t.vFrontPorch + t.vSync - 1) << 16;
    for (uint32_t offset :
         {kDataControl, kFieldControl, kHorizontal, kHorizontalSync, kVertical, kVerticalSync}) {
        WriteRegister(offset);
    }
    return kOk;
}

// When interlaced, the register gets twice the pitch so that a field steps over the other field's
// lines: 2560 is written as 5120, and the largest accepted pitch is 16383. pitch_ keeps the single
// step. Field addresses already set are not recalculated, so set them again after a change.
uint32_t Crtc2Controller::SetPitch(uint32_t bytes) {
    if (bytes > kPitchLimit || (interlaced_ != 0 && 2 * bytes > kPitchLimit)) {
        return kRefused;
    }
    pitch_ = bytes;
    uint32_t& offset = Image(kOffset);
    offset = (offset & ~kOffsetMask) | ((interlaced_ != 0 ? 2 * bytes : bytes) & kOffsetMask);
    WriteRegister(kOffset);
    return kOk;
}

uint32_t Crtc2Controller::SetPixelFormat(uint32_t format) {
    uint32_t code = 0;
    if (format == kFormatRgb32 || format == static_cast<uint32_t>(kDefault)) {
        code = 4;
        format = kFormatRgb32;
    } else if (format == kFormatRgb16) {
        code = 5;
    } else if (format == kFormatPlanarYuv) {
        code = 7;
    } else {
        return kRefused;
    }
    pixelFormat_ = format;
    uint32_t& control = Image(kControl);
    control = (control & ~kControlFormatMask) | code << kControlFormatShift;
    WriteRegister(kControl);
    // The depth of this CRTC is taken from the control image, so the new format code must be in it
    // before the priorities are computed.
    ApplyMemoryPriority();
    return kOk;
}

// Learns whether address changes arrive near the end of the display. Locking takes 15 near calls
// for each field, and unlocking takes 15 distant ones for each; other field values are not
// counted. Distant calls before the lock change no counter, so the near calls need not be
// consecutive.
void Crtc2Controller::TrackDisplayEnd(uint32_t field) {
    const uint32_t line = ReadVerticalCounter() & kCounterLineMask;
    const uint32_t display = timing_.vDisplay;
    // Adding on both sides avoids an unsigned subtraction that would wrap for small line numbers.
    const bool near = line + kNearLines >= display && line <= display + kNearLines;
    const uint32_t which = field == 1 ? 0 : field == 2 ? 1 : 2;
    if (near && locked_ == 0) {
        leaving_[0] = leaving_[1] = 0;
        if (which < 2) {
            ++entering_[which];
        }
        if (entering_[0] >= kLockCount && entering_[1] >= kLockCount) {
            locked_ = 1;
            entering_[0] = entering_[1] = 0;
        } else if (entering_[0] + entering_[1] >= kLockSum) {
            entering_[0] = entering_[1] = 0;
        }
    } else if (!near && locked_ != 0) {
        entering_[0] = entering_[1] = 0;
        if (which < 2) {
            ++leaving_[which];
        }
        if (leaving_[0] >= kLockCount && leaving_[1] >= kLockCount) {
            locked_ = 0;
            leaving_[0] = leaving_[1] = 0;
        } else if (leaving_[0] + leaving_[1] >= kLockSum) {
            leaving_[0] = leaving_[1] = 0;
        }
    }
    if (locked_ != 0) {
        const int32_t lines = static_cast<int32_t>(display) - static_cast<int32_t>(line) + 10;
        if (lines > 0) {
            timer_.StartAndWait(static_cast<uint64_t>(lines) * timing_.linePeriodNs);
        }
    }
}

uint32_t Crtc2Controller::SetStartAddress(uint32_t address, uint32_t field) {
    if (address >= kAddressLimit) {
        return kRefused;
    }
    startAddress_ = address;
    if (interlaced_ == 0) {
        Image(kStartField1) = address;
        Image(kStartField2) = 0;
    } else {
        // The tracker may wait, so it runs before the new address reaches the registers. It
        // depends on the state kept by SetEnableState, not on whether the controller is running.
        if (enableState_ == kEnable) {
            TrackDisplayEnd(field);
        }
        if (field == 1 || field == static_cast<uint32_t>(kBothFields)) {
            // Field 1 starts one line below field 2: with a pitch of 2560, address 0x100000 gives
            // 0x100A00 for field 1.
            Image(kStartField1) = pitch_ + address;
        }
        if (field == 2 || field == static_cast<uint32_t>(kBothFields)) {
            Image(kStartField2) = address;
        }
    }
    WriteRegister(kStartField1);
    WriteRegister(kStartField2);
    return kOk;
}

uint32_t Crtc2Controller::SetPlane1Address(uint32_t address) {
    if (address >= kAddressLimit) {
        return kRefused;
    }
    plane1Address_ = address;
    // Both registers of the pair take the same address, without the pitch step that
    // SetStartAddress adds for field 1.
    Image(kPlane1A) = Image(kPlane1B) = address;
    WriteRegister(kPlane1A);
    WriteRegister(kPlane1B);
    return kOk;
}

uint32_t Crtc2Controller::SetPlane2Address(uint32_t address) {
    if (address >= kAddressLimit) {
        return kRefused;
    }
    Image(kPlane2A) = Image(kPlane2B) = address;
    WriteRegister(kPlane2A);
    WriteRegister(kPlane2B);
    return kOk;
}

uint32_t Crtc2Controller::SetSecondFieldStart(uint32_t address) {
    if (address >= kAddressLimit) {
        return kRefused;
    }
    secondFieldStart_ = address;
    // The same split as in SetStartAddress, using the pitch current at this call.
    Image(kSecondFieldA) = interlaced_ != 0 ? pitch_ + address : address;
    Image(kSecondFieldB) = interlaced_ != 0 ? address : 0;
    WriteRegister(kSecondFieldA);
    WriteRegister(kSecondFieldB);
    return kOk;
}

// Only the low 12 bits of the value are kept, so 0x1234 is stored as 0x234. Disabling ignores the
// value and leaves the stored one in place.
uint32_t Crtc2Controller::SetLowHalfValue(int32_t enable, uint32_t value) {
    if (enable == kEnable) {
        Image(kControl) |= kControlLowHalf;
        Image(kHalfValues) = (Image(kHalfValues) & ~kHalfMask) | (value & kHalfMask);
    } else if (enable == kDisable) {
        Image(kControl) &= ~kControlLowHalf;
    } else {
        return kRefused;
    }
    WriteRegister(kControl);
    WriteRegister(kHalfValues);
    return kOk;
}

uint32_t Crtc2Controller::SetHighHalfValue(int32_t enable, uint32_t value) {
    if (enable == kEnable) {
        Image(kControl) |= kControlHighHalf;
        // Replaces bits 16 to 27 only, leaving the low half's value in the shared register.
        Image(kHalfValues) = (Image(kHalfValues) & ~(kHalfMask << 16)) | (value & kHalfMask) << 16;
    } else if (enable == kDisable) {
        Image(kControl) &= ~kControlHighHalf;
    } else {
        return kRefused;
    }
    WriteRegister(kControl);
    WriteRegister(kHalfValues);
    return kOk;
}

uint32_t Crtc2Controller::SetLutEntry(uint32_t index, uint32_t colour) {
    if (index > lutSize_ - 1) {
        return kUnknownValue;
    }
    const int32_t r = (colour >> 16) & 0xFF;
    const int32_t g = (colour >> 8) & 0xFF;
    const int32_t b = colour & 0xFF;
    // BT.601 conversion in thousandths, with the offsets 16 and 128 scaled alike. Red 0xFF0000
    // gives Y 81, Cr 239 and Cb 90. The chroma weights add up to zero, so greys give 128 and the
    // results stay within 16 to 239 without clamping.
    int32_t y = (257 * r + 504 * g + 98 * b + 16000) / 1000;
    y = y < 16 ? 16 : y > 235 ? 235 : y;
    const int32_t cr = (439 * r - 368 * g - 71 * b + 128000) / 1000;
    const int32_t cb = (-148 * r - 291 * g + 439 * b + 128000) / 1000;
    WriteLut(index, static_cast<uint32_t>(y), static_cast<uint32_t>(cb),
             static_cast<uint32_t>(cr));
    return kOk;
}

uint32_t Crtc2Controller::SetDataControlBit3(int32_t value) {
    if (value == kEnable) {
        Image(kDataControl) |= kDataBit3;
    } else if (value == kDisable || value == kDefault) {
        Image(kDataControl) &= ~kDataBit3;
    } else {
        return kRefused;
    }
    WriteRegister(kDataControl);
    return kOk;
}

uint32_t Crtc2Controller::SetDataControlMode(int32_t value) {
    uint32_t mode = 0;
    if (value == 0 || value == kDefault) {
        dataMode_ = 0;
    } else {
        const uint32_t flags = static_cast<uint32_t>(value);
        mode |= (flags & kDataFlagBit0) != 0 ? 1 : 0;
        mode |= (flags & kDataFlagBit1) != 0 ? 2 : 0;
        mode |= (flags & kDataFlagBit2) != 0 ? 4 : 0;
        // A value with none of the three flags is refused before the register or dataMode_
        // changes. 0x6000 gives mode 5, and dataMode_ keeps the caller's value rather than the
        // mode.
        if (mode == 0) {
            return kRefused;
        }
        dataMode_ = value;
    }
    Image(kDataControl) = (Image(kDataControl) & ~kDataModeMask) | mode;
    WriteRegister(kDataControl);
    return kOk;
}
