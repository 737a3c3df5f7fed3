/*
 * Drives a hardware scaler by writing its registers. The constructor maps the register aperture
 * twice, as bytes and as dwords; DAC writes go through the first, scaler registers through the
 * second, and both do nothing while Ok() is false. Allocate places a buffer in board memory. Show
 * sets the colour key and has ProgramWindow compute and write the window, skipping the work when
 * rectangles and format are unchanged. UpdateFrame then moves to new frame addresses through
 * NextFrame, and falls back to Show when pitch or format changes.
 */
#include "dualhead/scaler/VideoScalerB.h"

#include <algorithm>

#include "command/CoreApi.h"
#include "vga/adapters/ChipIds.h"

namespace {

constexpr long kPciConfig = 0;
constexpr long kPciRead = 1;
constexpr long kBar0Dword = 4;
constexpr long kBar1Dword = 5;
// The low four bits of a memory BAR are flags, not address: 0xE0000008 gives 0xE0000000.
constexpr uint32_t kBarAddressMask = ~0xFu;
constexpr long kInstancesTried = 5;

constexpr uint32_t kApertureBytes = 16384;
constexpr long kWindowLocation = 0x60000000;     // a physical address
constexpr long kRegistersLocation = static_cast<long>(0xA0000000u);  // a host address
constexpr long kItemPhysical = 0x40000000;
constexpr long kItemHost = static_cast<long>(0x80000000u);
constexpr long kItemPitch = 0x20000000;
constexpr long kItemSizeX = 1002;
constexpr long kItemSizeY = 1003;
constexpr long kItemAttribute = 1010;

// The buffer lies 4 MB behind the desktop, inside the board's 32 MB aperture.
constexpr uint32_t kBehindDesktop = 0x400000;
constexpr uint64_t kBoardMemoryBytes = 32u << 20;
constexpr long kAttributeCleared = 0x40880020;
constexpr long kPacked = 0x20000;

// Registers.
constexpr uint32_t kSecondPlane = 0x3D10;
constexpr uint32_t kControl = 0x3D20;
constexpr uint32_t kPitch = 0x3D24;
constexpr uint32_t kHorizontalWindow = 0x3D28;
constexpr uint32_t kVerticalWindow = 0x3D2C;
constexpr uint32_t kHorizontalIncrement = 0x3D30;
constexpr uint32_t kVerticalIncrement = 0x3D34;
constexpr uint32_t kSourceStart = 0x3D38;
constexpr uint32_t kSourceEnd = 0x3D3C;
constexpr uint32_t kReg3D48 = 0x3D48;
constexpr uint32_t kReg3D4C = 0x3D4C;
constexpr uint32_t kSourceWidth = 0x3D50;
constexpr uint32_t kLastLine = 0x3D54;
constexpr uint32_t kLastLine2 = 0x3D58;
constexpr uint32_t kThirdPlane = 0x3D60;
constexpr uint32_t kFormatControl = 0x3DC0;

// Field words: shift | width << 5.
constexpr uint32_t Bits(uint32_t low, uint32_t high) { return low | (high - low + 1) << 5; }
constexpr uint32_t kBit0 = Bits(0, 0);
constexpr uint32_t kBit6 = Bits(6, 6);
constexpr uint32_t kBit7 = Bits(7, 7);
constexpr uint32_t kBits8To9 = Bits(8, 9);
constexpr uint32_t kBit17 = Bits(17, 17);
constexpr uint32_t kBit20 = Bits(20, 20);
constexpr uint32_t kBit21 = Bits(21, 21);
constexpr uint32_t kBit24 = Bits(24, 24);
constexpr uint32_t kBits25To26 = Bits(25, 26);
// Bits 2 to 20 are 19 bits wide, so the word is 2 | 19 << 5 = 610; WriteField takes it apart
// again.
constexpr uint32_t kIncrementField = Bits(2, 20);
constexpr uint32_t kSourceField = Bits(2, 25);
constexpr uint32_t kSourceWidthField = Bits(16, 25);

// DAC: the port pair in the register window and the keying registers.
constexpr uint32_t kDacIndexPort = 0x3C00;
constexpr uint32_t kDacDataPort = 0x3C0A;
constexpr uint8_t kDacFrameControl = 6;
constexpr uint8_t kDacKeyEnable = 81;
constexpr uint8_t kDacKeyMask = 82;   // to 84
constexpr uint8_t kDacKeyColour = 85; // to 87
constexpr uint32_t kKeyIsColour = 1u << 30;
constexpr long kKeyEveryColour = 2;
constexpr long kKeyOff = 3;

constexpr long kSourceLimit = 1024;
constexpr uint32_t kUnityScale = 0x10000;

// Formats (attribute bits 0x3F00).
constexpr long kFormatMask = 0x3F00;
constexpr long kPlanar420 = 0x200;
constexpr long kYuv1C = 0x1C00;
constexpr long kYuv1D = 0x1D00;
constexpr long kBgr32 = 0x1100;

// Gives 0 when the access fails, so callers can treat a missing device like an unassigned BAR.
uint32_t ReadPci(long instance, long dword) {
    uint32_t value = 0;
    if (CorePciAccess(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(chip_ids::kMakerVendor),
                      static_cast<long>(chip_ids::kPvkF), instance, kPciConfig, kPciRead, dword, 1,
                      &value) != 1) {
        return 0;
    }
    return value;
}

uint32_t DesktopBytes() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 0;
    }
    // Multiplied in 64 bits and capped at the board's 32 MB, so the cast cannot cut the result. A
    // desktop of 1024 by 768 at 16 bits gives 1,572,864 bytes; one at the cap leaves Allocate no
    // room, and it returns 0.
    const uint64_t bytes = uint64_t(GetDeviceCaps(screen, BITSPIXEL)) *
                           uint64_t(GetDeviceCaps(screen, VERTRES)) *
                           uint64_t(GetDeviceCaps(screen, HORZRES)) / 8;
    ReleaseDC(nullptr, screen);
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, kBoardMemoryBytes));
}

// Bytes of the largest pixel the buffer's memory holds, for the fit check.
uint64_t PixelBytes(long bands, long type, long attribute) {
    // The low byte of `type` is taken as a depth in bits: 8 gives 1 byte, 16 gives 2, and anything
    // under 8 is raised to 1.
    const uint64_t element = std::max<uint64_t>(1, uint64_t(type & 0xFF) / 8);
    return (attribute & kPacked) != 0 ? 4 : element * uint64_t(std::max(1L, bands));
}

// Increment, start and end of one direction (Algorithms, steps 5 and 6); false for a
// rectangle that names nothing to scale.
struct Increment {
    // Steps and positions carry 14 fraction bits: 0x4000 is one source pixel.
    uint32_t step;
    uint32_t start;
    uint32_t end;
};

// Finds how far to move through the source for each destination pixel. Needs high > low and target
// > 0, which ProgramWindow has checked. 640 source pixels onto 1280 give f = 0, span 640 and a
// step of 640 * 16384 / 1280 = 8192, half a source pixel.
Increment ComputeIncrement(long size, long low, long high, long target) {
    const long rest = size - high;  // R or B
    uint32_t f = (uint32_t(target) << 16) / uint32_t(high - low) < kUnityScale ? 1 : 0;
    // When reducing, f is 1 and both span and divisor are one less, so the step runs from first
    // pixel to last. With a target of 1 that divisor would be 0.
    if (target == 1 || size - rest - low == 1) {
        f = 0;
    }
    const uint32_t span = uint32_t(size - (long(f) + rest + low));
    const uint32_t divisor = uint32_t(target) - f;
    uint32_t i = (span << 14) / divisor;
    const uint32_t frac = uint32_t((uint64_t(span) << 20) / divisor) + f;
    const uint32_t reach = (uint32_t(target) - 1) * i;
    // Rounding down can leave the last destination pixel one source pixel short, so the step is
    // raised when the finer `frac` gets further. For 640 onto 320, f is 1, span 639 and i 32819;
    // 319 steps reach only pixel 638 while `frac` reaches 639, so i becomes 32820.
    if ((reach & ~0x3FFFu) < ((uint32_t((uint64_t(frac) * uint32_t(target - 1)) >> 6)) & 0x3FFC000u)) {
        i += 1;
    }
    return Increment{i, uint32_t(low) << 14, (uint32_t(target) - 1) * i + (uint32_t(low) << 14)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Maps the aperture as bytes by its physical address, then lays the dword buffer over the host
// address of that mapping, so both reach the same registers. If either step fails, both ids end at
// 0.
VideoScalerB::VideoScalerB(long registerBuffer) : givenBuffer_(registerBuffer) {
    const uint32_t physical =
        registerBuffer != 0
            ? static_cast<uint32_t>(CoreBufInquire(registerBuffer, kItemPhysical, nullptr))
            : ReadPci(0, kBar1Dword) & kBarAddressMask;
    // An absent device, or one whose BAR 1 was never assigned, has no registers to write.
    if (physical == 0) {
        return;
    }
    registerPhysical_ = physical;
    CoreBufCreateOnPhysical(DEFAULT_HOST_SYSTEM_ID, kApertureBytes, 1, 8, 4, kWindowLocation,
                            kApertureBytes, physical, &window_);
    const long host = window_ != 0 ? CoreBufInquire(window_, kItemHost, nullptr) : 0;
    if (host != 0) {
        CoreBufCreateOnPhysical(DEFAULT_HOST_SYSTEM_ID, kApertureBytes / 4, 1, 32, 4,
                                kRegistersLocation, kApertureBytes / 4,
                                static_cast<unsigned long>(host), &registers_);
    }
    if (registers_ == 0 && window_ != 0) {
        CoreBufFree(window_);
        window_ = 0;
    }
    // May find nothing; Allocate tries again before it gives up.
    boardMemory_ = FindBoardMemory();
}

// Disable writes through `registers_`, so it must run before the frees; `registers_` in turn goes
// before the window whose memory it lies over.
VideoScalerB::~VideoScalerB() {
    if (!Ok()) {
        return;
    }
    if (givenBuffer_ == 0) {
        Disable();
    }
    CoreBufFree(registers_);
    CoreBufFree(window_);
}

// Matching BAR 1 ensures that BAR 0 is read from the device that owns the mapped registers when
// several are present. Zero never matches, since ReadPci gives 0 for an absent device.
uint32_t VideoScalerB::FindBoardMemory() const {
    for (long instance = 0; instance < kInstancesTried; ++instance) {
        const uint32_t bar1 = ReadPci(instance, kBar1Dword) & kBarAddressMask;
        if (bar1 != 0 && bar1 == registerPhysical_) {
            return ReadPci(instance, kBar0Dword) & kBarAddressMask;
        }
    }
    return 0;
}

// Offsets are in bytes while the buffer counts dwords: 0x3D20 is element 0xF48. An offset past the
// aperture, or a missing mapping, reads as 0.
uint32_t VideoScalerB::ReadRegister(uint32_t offset) {
    uint32_t value = 0;
    if (Ok() && offset < kApertureBytes) {
        CoreBufGet1d(registers_, static_cast<long>(offset / 4), 1, &value);
    }
    return value;
}

void VideoScalerB::WriteRegister(uint32_t offset, uint32_t value) {
    if (Ok() && offset < kApertureBytes) {
        CoreBufPut1d(registers_, static_cast<long>(offset / 4), 1, &value);
    }
}

// Reads, replaces the field and writes back, so the register's other bits survive. kBits25To26 is
// 25 | 2 << 5 = 89, which gives the mask 0x06000000; bits of `value` beyond the field are dropped.
void VideoScalerB::WriteField(uint32_t offset, uint32_t field, uint32_t value) {
    const uint32_t shift = field & 0x1F;
    const uint32_t width = (field >> 5) & 0x3F;
    // A width of 0 would make the shift below 32 places, which is undefined for a 32-bit value.
    if (width == 0 || width > 32) {
        return;
    }
    const uint32_t mask = (0xFFFFFFFFu >> (32 - width)) << shift;
    WriteRegister(offset, (ReadRegister(offset) & ~mask) | ((value << shift) & mask));
}

void VideoScalerB::WriteDac(uint8_t index, uint8_t value) {
    if (!Ok()) {
        return;
    }
    // The index goes first: it selects the DAC register that the data byte then lands in. The byte
    // buffer is needed because 0x3C0A is not on a dword boundary.
    CoreBufPut1d(window_, kDacIndexPort, 1, &index);
    CoreBufPut1d(window_, kDacDataPort, 1, &value);
}

long VideoScalerB::Allocate(long system, long bands, long width, long height, long type,
                            long attribute) {
    if (!Ok() || width <= 0 || height <= 0) {
        return 0;
    }
    if (boardMemory_ == 0) {
        boardMemory_ = FindBoardMemory();
    }
    if (boardMemory_ == 0) {
        return 0;
    }
    // Summed in 64 bits so that a high base address cannot wrap before the fit check. Behind a
    // desktop of 1.5 MB the buffer starts 5.5 MB into board memory, which leaves 26.5 MB for it.
    const uint64_t frame = uint64_t(boardMemory_) + DesktopBytes() + kBehindDesktop;
    // Rounded up to a multiple of 32 pixels: 650 becomes 672, 640 stays.
    const long pitch = (width + 31) & ~31L;
    // The buffer must end inside the board's memory, not in whatever lies beyond it.
    const uint64_t bytes = uint64_t(pitch) * uint64_t(height) * PixelBytes(bands, type, attribute);
    if (frame + bytes > uint64_t(boardMemory_) + kBoardMemoryBytes) {
        return 0;
    }
    const uint32_t address = static_cast<uint32_t>(frame);
    long id = 0;
    CoreBufCreateOnMemory(system, bands, width, height, type, attribute & ~kAttributeCleared,
                          kWindowLocation, pitch, &address, &id);
    return id;
}

// Gives back the buffer alone; the scaler's registers are left as they are.
void VideoScalerB::Free(long buffer) {
    if (buffer != 0) {
        CoreBufFree(buffer);
    }
}

// Mode 2 is handled before the null test, so it works without rectangles; it changes only the key
// and leaves the window as programmed.
long VideoScalerB::Show(const RECT* source, long buffer, const RECT* destination, long keyMode,
                        long keyColour) {
    if (keyMode == kKeyEveryColour) {
        SetColorKey(kKeyEveryColour, 0);
        return 0;
    }
    if (source == nullptr || destination == nullptr) {
        return 0;
    }
    const long format = CoreBufInquire(buffer, kItemAttribute, nullptr);
    if (shown_ && SameRect(*source, lastSource_) && SameRect(*destination, lastDestination_) &&
        format == lastFormat_) {
        return 0;
    }
    // With bit 30 set the low 24 bits are the colour; without it the low byte is repeated, so 0x07
    // becomes 0x070707.
    const uint32_t key = (uint32_t(keyColour) & kKeyIsColour) != 0
                             ? uint32_t(keyColour) & 0xFFFFFF
                             : (uint32_t(keyColour) & 0xFF) * 0x010101u;
    lastFormat_ = format;
    SetColorKey(keyMode, key);
    ProgramWindow(*source, buffer, *destination);
    return 0;
}

void VideoScalerB::SetColorKey(long mode, uint32_t key) {
    // Kept in every mode, because UpdateFrame hands it back to Show.
    lastKey_ = key;
    if (mode == kKeyOff) {
        WriteDac(kDacKeyEnable, 0);
        return;
    }
    const bool every = mode == kKeyEveryColour;
    WriteDac(kDacKeyEnable, 1);
    for (uint8_t k = 0; k < 3; ++k) {
        // A mask of 0 leaves no bit to compare, so every colour matches; 255 compares all bits.
        WriteDac(static_cast<uint8_t>(kDacKeyMask + k), every ? 0 : 255);
    }
    for (uint8_t k = 0; k < 3; ++k) {
        // The highest byte goes first: key 0xFF8040 puts 0xFF, 0x80 and 0x40 into registers 85, 86
        // and 87.
        WriteDac(static_cast<uint8_t>(kDacKeyColour + k),
                 every ? 255 : static_cast<uint8_t>(key >> (16 - 8 * k)));
    }
}

// Clips copies of the rectangles, refuses impossible ones before any register is written, then
// writes position, steps, frame addresses and format, and enables the scaler at the end.
void VideoScalerB::ProgramWindow(const RECT& sourceIn, long buffer, const RECT& destinationIn) {
    RECT source = sourceIn;
    RECT destination = destinationIn;
    const long sizeX = CoreBufInquire(buffer, kItemSizeX, nullptr);
    const long sizeY = CoreBufInquire(buffer, kItemSizeY, nullptr);
    // The source is cut at 1024 and the destination loses the same number of pixels: 0 to 1280
    // shown unscaled becomes 0 to 1024 on both sides.
    if (source.right > kSourceLimit) {
        destination.right += kSourceLimit - source.right;
        source.right = kSourceLimit;
    }
    if (source.bottom > kSourceLimit) {
        destination.bottom += kSourceLimit - source.bottom;
        source.bottom = kSourceLimit;
    }
    // Empty or reversed rectangles, or a source outside the buffer: nothing to scale, and no
    // division by a zero width.
    if (source.left < 0 || source.top < 0 || source.right > sizeX || source.bottom > sizeY ||
        source.right <= source.left || source.bottom <= source.top ||
        destination.right <= destination.left || destination.bottom <= destination.top ||
        destination.left < 0 || destination.top < 0) {
        return;
    }
    const long h = source.bottom - source.top;
    const long bigH = destination.bottom - destination.top;
    // Vertical scale with 16 fraction bits: 480 lines shown on 960 give 0x20000.
    const uint32_t vs = (uint32_t(bigH) << 16) / uint32_t(h);
    const long pitch = CoreBufInquire(buffer, kItemPitch, nullptr);

    // The start sits in the high half and the last pixel, included, in the low half: 100 to 420 is
    // written as 100 << 16 | 419.
    WriteRegister(kHorizontalWindow,
                  uint32_t(destination.left) << 16 | uint32_t(destination.right - 1));
    WriteRegister(kVerticalWindow,
                  uint32_t(destination.top) << 16 | uint32_t(destination.bottom - 1));
    WriteRegister(kPitch, static_cast<uint32_t>(pitch));
    WriteField(kSourceWidth, kSourceWidthField, uint32_t(sizeX - 1));

    const Increment across =
        ComputeIncrement(sizeX, source.left, source.right, destination.right - destination.left);
    WriteField(kHorizontalIncrement, kIncrementField, across.step);
    WriteField(kSourceStart, kSourceField, across.start);
    WriteField(kSourceEnd, kSourceField, across.end);
    // Only the step is used here; the first line is reached through the frame address below.
    const Increment down = ComputeIncrement(sizeY, source.top, source.bottom, bigH);
    WriteField(kVerticalIncrement, kIncrementField, down.step);

    const long format = CoreBufInquire(buffer, kItemAttribute, nullptr) & kFormatMask;
    uint32_t factor = 0;
    switch (format) {
    case kPlanar420: factor = 1; break;
    case kYuv1C:
    case kYuv1D:
    case kBgr32: factor = 2; break;
    default: return;  // the scaler stays as it was
    }
    // The frame register takes an offset from the board's memory base, not a physical address.
    // Skipped lines are added to it: factor 2, pitch 640 and top 10 add 12800.
    const uint32_t top = uint32_t(source.top);
    const uint32_t offset =
        static_cast<uint32_t>(CoreBufInquire(buffer, kItemPhysical, nullptr)) - boardMemory_;
    WriteRegister(frameRegisters_[0], top * factor * uint32_t(pitch) + offset);
    WriteRegister(kSecondPlane, top / 2 * uint32_t(pitch));
    WriteRegister(kThirdPlane, top / 4 * uint32_t(pitch));
    WriteRegister(kReg3D48, 0);
    WriteRegister(kReg3D4C, 0);
    const uint32_t lastLine = static_cast<uint32_t>(std::min<long>(sizeY - long(top) - 1, 1023));
    WriteRegister(kLastLine, lastLine);
    WriteRegister(kLastLine2, lastLine);
    // An unscaled window, exactly 0x10000, counts as enlarging; the two bits then follow the
    // parity of the first line instead of the scale and the width.
    const bool enlarging = vs >= kUnityScale;
    WriteField(kControl, kBit6, enlarging ? top & 1 : vs & 1);
    WriteField(kControl, kBit7, enlarging ? top & 1 : uint32_t(sizeX) & 1);

    switch (format) {
    case kYuv1D:
    case kYuv1C:
        WriteField(kControl, kBit21, 0);
        WriteField(kFormatControl, kBit6, format == kYuv1D ? 1 : 0);
        WriteField(kFormatControl, kBits8To9, 0);
        WriteField(kControl, kBit17, 0);
        break;
    case kBgr32:
        WriteField(kFormatControl, kBit6, 0);
        WriteField(kFormatControl, kBits8To9, 3);
        WriteField(kControl, kBit21, 0);
        WriteField(kControl, kBit17, 0);
        break;
    default:  // planar
        WriteField(kControl, kBit21, 0);
        WriteField(kControl, kBit17, 1);
        break;
    }
    WriteField(kControl, kBit20, format == kPlanar420 ? 1 : 0);
    // Selects the first of the four frame registers, the one written above.
    WriteField(kControl, kBits25To26, 0);
    WriteField(kControl, kBit24, 0);
    // Enabled last, so that a scaler that was off does not start on half-written registers.
    WriteField(kControl, kBit0, 1);
    // The caller's rectangles are kept, not the clipped copies, because Show compares them with
    // what it is given.
    lastSource_ = sourceIn;
    lastDestination_ = destinationIn;
    shown_ = true;
}

// The first call takes the long way, as `lastPitch_` starts at -1. On that way `address` is not
// used: Show has the frame's place read from the buffer itself.
long VideoScalerB::UpdateFrame(const RECT* source, long buffer, const RECT* destination,
                               uint32_t address) {
    WriteDac(kDacFrameControl, 0);
    const long pitch = CoreBufInquire(buffer, kItemPitch, nullptr);
    const long format = CoreBufInquire(buffer, kItemAttribute, nullptr);
    if (pitch == lastPitch_ && format == lastFormat_) {
        NextFrame(address);
    } else {
        lastPitch_ = pitch;
        // The remembered key is already red, green and blue; without bit 30 only its low byte
        // would be taken, three times.
        Show(source, buffer, destination, 0, static_cast<long>(lastKey_ | kKeyIsColour));
    }
    // Turns the scaler back on after a Disable, which NextFrame alone would not do.
    WriteField(kControl, kBit0, 1);
    return 0;
}

// The address goes into the next register before bits 25 and 26 select it, so the one in use is
// not changed under the scaler. Index 3 wraps to 0.
void VideoScalerB::NextFrame(uint32_t address) {
    frameIndex_ = (frameIndex_ + 1) & 3;
    WriteRegister(frameRegisters_[frameIndex_], address);
    WriteField(kControl, kBits25To26, frameIndex_);
}

// Clears the enable bit alone; the window stays programmed, so setting the bit again resumes it.
void VideoScalerB::Disable() { WriteField(kControl, kBit0, 0); }
