/*
 * Reads a mode's timing from a text file, derives the mode record from it and has the chip layer
 * check and set that record. LoadVcfMode comes first: it fills values_, then mode_, and runs the
 * two checks, but does not call ChipSetMode. SelectBuffer and DeselectBuffer do that, after
 * changing the display start or the routing flags in the same mode_. Selecting before a mode is
 * loaded is refused, because a record with 0 bits per pixel gives no pixel size to divide by.
 */
#include "dualhead/head/VgaHeadContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chip/core/ChipApi.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/RegAccess.h"
#include "command/CoreApi.h"
#include "dualhead/head/VcfFileName.h"

namespace {

constexpr uint32_t kMakerVendor = 0x1E3D;
constexpr uint32_t kCannotRead = 1;
constexpr uint32_t kOutside = 1;

// Each enumerator is the index of its key in both kKeyNames and values_, so a key added or moved
// here must be added or moved there too.
enum VcfKey : uint32_t {
    kPixelClock, kHDisplay, kHFrontPorch, kHSync, kHBackPorch, kHSyncPolarity,
    kVDisplay, kVFrontPorch, kVSync, kVBackPorch, kVSyncPolarity, kInterlace, kBitsPerPixel,
};

// A list shorter than kVcfKeys would end in null pointers, which the key comparison in ReadVcfFile
// would dereference.
constexpr const char* kKeyNames[VgaHeadContext::kVcfKeys] = {
    "Pixel_clk", "H_Disp", "H_Front_Porch", "H_Sync", "H_Back_Porch", "H_Sync_Pol", "V_Disp",
    "V_Front_Porch", "V_Sync", "V_Back_Porch", "V_Sync_Pol", "Interlace_Enable", "BPP"};

// Output routing (mode record word 5) of each head, and of a blanked head.
constexpr uint32_t kRoutingHead0 = 0x1200000;
constexpr uint32_t kRoutingHead1 = 0x8480000;
constexpr uint32_t kRoutingFirstWithSecond = 0x1100000;
constexpr uint32_t kRoutingBlanked[2] = {0x100000, 0x180000};

constexpr long kErrorPendingItem = 13;
constexpr long kInquirePhysical = 0x40000000;
constexpr long kControlWriteCombining = 5103;
constexpr double kValueEnable = -9997.0;

constexpr uint32_t kGreyRampIndex = 100;

bool IsComment(char c) { return c == ';' || c == '/'; }

// Bytes per pixel, 15-bit modes taking two.
uint32_t BytesPerPixel(uint32_t bits) { return (bits + 7) / 8; }

}  // namespace

// The records are cleared before the PCI location is stored, since clearing afterwards would wipe
// it. A saved flags word of 0 means that no routing has been saved for that head.
VgaHeadContext::VgaHeadContext(uint32_t instance, uint32_t deviceId) {
    std::memset(&chip_, 0, sizeof(chip_));
    std::memset(&mode_, 0, sizeof(mode_));
    std::memset(values_, 0, sizeof(values_));
    savedFlags_[0] = savedFlags_[1] = 0;
    chip_.PciLocation = ChipPciLocation{kMakerVendor, deviceId, instance};
}

// Keys that the file does not name keep the values of the previous load; nothing is reset here.
bool VgaHeadContext::ReadVcfFile(const char* modeName) {
    char path[vcf::kPathLength + 1];
    if (vcf::ResolveVcfFileName(modeName, path) != 0) {
        return true;
    }
    FILE* file = std::fopen(path, "rt");
    if (file == nullptr) {
        return true;
    }
    // fgets takes at most 255 characters at a time, so the rest of a longer line is parsed as a
    // line of its own.
    char line[vcf::kPathLength + 1];
    char key[vcf::kPathLength + 1];
    char value[vcf::kPathLength + 1];
    // Before any line with a value, a key alone takes 0.
    char lastValue[vcf::kPathLength + 1] = "0";
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        if (IsComment(line[0])) {
            continue;
        }
        // The widths of 255 match the buffers, which have one more place for the terminator. A
        // blank line gives a negative count, and the test of key[0] catches comments that are
        // indented.
        const int tokens = std::sscanf(line, "%255s %255s", key, value);
        if (tokens < 1 || IsComment(key[0])) {
            continue;
        }
        // A key without a value repeats the last value read: "H_Sync 136" followed by a bare
        // "V_Sync" sets both to 136. The value of an unknown key is remembered as well.
        if (tokens == 2) {
            std::strcpy(lastValue, value);
        }
        for (uint32_t k = 0; k < kVcfKeys; ++k) {
            if (vcf::EqualIgnoringCase(kKeyNames[k], key)) {
                // Conversion stops at the first character that is not a digit, so "65.5" gives 65
                // and plain text gives 0.
                values_[k] = static_cast<int32_t>(std::strtol(lastValue, nullptr, 10));
                break;
            }
        }
    }
    std::fclose(file);
    return false;
}

// The sums are unsigned, so extreme values wrap instead of overflowing. The product is tested
// separately because it can wrap to 0 although both totals are not: 65536 * 65536 is 0 in 32 bits,
// and BuildModeFromVcf divides by it.
bool VgaHeadContext::VcfValuesUsable() const {
    const uint32_t hTotal = static_cast<uint32_t>(values_[kHDisplay]) + values_[kHFrontPorch] +
                            values_[kHSync] + values_[kHBackPorch];
    const uint32_t vTotal = static_cast<uint32_t>(values_[kVDisplay]) + values_[kVFrontPorch] +
                            values_[kVSync] + values_[kVBackPorch];
    return hTotal != 0 && vTotal != 0 && hTotal * vTotal != 0 && values_[kBitsPerPixel] >= 8;
}

void VgaHeadContext::BuildModeFromVcf(uint32_t head) {
    const uint32_t hTotal = static_cast<uint32_t>(values_[kHDisplay]) + values_[kHFrontPorch] +
                            values_[kHSync] + values_[kHBackPorch];
    const uint32_t vTotal = static_cast<uint32_t>(values_[kVDisplay]) + values_[kVFrontPorch] +
                            values_[kVSync] + values_[kVBackPorch];
    const uint32_t bits = static_cast<uint32_t>(values_[kBitsPerPixel]);
    // The clock is in kHz; in 32 bits the product would wrap above 4294967 kHz.
    const uint64_t pixelHz = uint64_t{static_cast<uint32_t>(values_[kPixelClock])} * 1000;
    const bool interlaced = values_[kInterlace] == 1;

    std::memset(&mode_, 0, sizeof(mode_));
    mode_.Width = mode_.VirtualWidth = static_cast<uint32_t>(values_[kHDisplay]);
    mode_.Height = mode_.VirtualHeight = static_cast<uint32_t>(values_[kVDisplay]);
    mode_.BitsPerPixel = bits;
    mode_.PixelClockKhz = static_cast<uint32_t>(values_[kPixelClock]);
    mode_.HFrontPorch = static_cast<uint32_t>(values_[kHFrontPorch]);
    mode_.HSync = static_cast<uint32_t>(values_[kHSync]);
    mode_.HBackPorch = static_cast<uint32_t>(values_[kHBackPorch]);
    mode_.VFrontPorch = static_cast<uint32_t>(values_[kVFrontPorch]);
    mode_.VSync = static_cast<uint32_t>(values_[kVSync]);
    mode_.VBackPorch = static_cast<uint32_t>(values_[kVBackPorch]);
    mode_.Pitch = mode_.Width;
    mode_.TimingFlags = (values_[kHSyncPolarity] == 1 ? kTimingPositiveHSync : 0) |
                        (values_[kVSyncPolarity] == 1 ? kTimingPositiveVSync : 0) |
                        (interlaced ? kTimingInterlaced : 0);
    mode_.Zoom = 1;
    const uint32_t frame = hTotal * vTotal;
    // Both rates are cut to whole numbers. A clock of 25175 with totals of 800 and 525 gives
    // 25175000 / 420000 = 59 for the refresh and 25175000 / 800 = 31468 for the horizontal rate.
    mode_.RefreshHz = frame != 0 ? static_cast<uint32_t>(pixelHz / frame) : 0;
    mode_.HorizontalRate = hTotal != 0 ? static_cast<uint32_t>(pixelHz / hTotal) : 0;
    mode_.StartOffset = 0;
    // One line in bytes for an interlaced mode: 640 pixels of 16 bits give 1280.
    mode_.SecondStart = interlaced ? BytesPerPixel(bits) * mode_.Width : 0;
    mode_.Alignment = 1;
    mode_.AlignmentSet = 1;

    if (head == 0) {
        mode_.Flags = kRoutingHead0;
        return;
    }
    mode_.Flags = kRoutingHead1;
    // The whole monitor entry is copied before its first word is replaced. These entries belong to
    // this object's own context; the object of the other head is not changed here.
    chip_.Monitor[1] = chip_.Monitor[0];
    chip_.Monitor[1].Words[0] = 1;
    chip_.CurrentMode[0].Flags = kRoutingFirstWithSecond;
    chip_.CurrentMode[1].BitsPerPixel = bits;
    chip_.Capabilities |= kCapNativeMode;
}

uint32_t VgaHeadContext::LoadVcfMode(const char* modeName, uint32_t head) {
    if (head > 1) {
        return kCannotRead;
    }
    // Kept so that a file without a usable mode leaves the earlier values in force. A refusal by
    // the checks further down does not restore them, and mode_ then holds the refused mode.
    int32_t before[kVcfKeys];
    std::memcpy(before, values_, sizeof(before));
    if (ReadVcfFile(modeName)) {
        return kCannotRead;
    }
    if (!VcfValuesUsable()) {
        std::memcpy(values_, before, sizeof(before));
        return kCannotRead;
    }
    BuildModeFromVcf(head);
    ChipStatus status = ChipCheckModeMemory(&chip_, &mode_);
    if (status == kChipOk) {
        status = ChipCheckModeClock(&chip_, &mode_);
    }
    if (status != kChipOk) {
        return status;
    }
    // Sampled before the control call, so that an error already pending is not mistaken for one
    // raised by it.
    const long pending = CoreErrGetCode(kErrorPendingItem, 0);
    CoreBufControl(static_cast<long>(chip_.FrameBufferHandle), kControlWriteCombining,
                   kValueEnable);
    // Write combining is an optimisation: its refusal is no error of the load.
    if (pending == 0 && CoreErrGetCode(kErrorPendingItem, 0) != 0) {
        CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    }
    return 0;
}

uint32_t VgaHeadContext::GetBufferAddress(uint32_t* address) {
    if (chip_.FrameBufferHandle == 0) {
        return 1;
    }
    *address = static_cast<uint32_t>(
        CoreBufInquire(static_cast<long>(chip_.FrameBufferHandle), kInquirePhysical, nullptr));
    return 0;
}

uint32_t VgaHeadContext::SetStartAddress(uint32_t address) {
    uint32_t frameBuffer = 0;
    if (GetBufferAddress(&frameBuffer) != 0) {
        return kOutside;
    }
    // Unsigned, so an address below the frame buffer wraps to a huge offset and fails the size
    // test. With the frame buffer at 0xE0000000 and 32 bits per pixel, address 0xE0300000 gives
    // offset 3145728 and a start of 786432 pixels.
    const uint32_t offset = address - frameBuffer;
    const uint32_t bytes = BytesPerPixel(mode_.BitsPerPixel);
    if (offset >= chip_.MemorySize || bytes == 0) {
        return kOutside;
    }
    mode_.StartOffset = offset / bytes;
    if ((mode_.TimingFlags & kTimingInterlaced) != 0) {
        mode_.SecondStart = mode_.Width * bytes + mode_.StartOffset;
    }
    // LoadVcfMode has already checked the mode with a start of 0.
    if (mode_.StartOffset == 0) {
        return 0;
    }
    ChipStatus status = ChipCheckModeMemory(&chip_, &mode_);
    if (status == kChipOk) {
        status = ChipCheckModeClock(&chip_, &mode_);
    }
    return status;
}

uint32_t VgaHeadContext::SelectBuffer(uint32_t address, uint32_t head) {
    if (head > 1) {
        return kOutside;
    }
    const uint32_t status = SetStartAddress(address);
    // The routing that DeselectBuffer replaced comes back even when the address was refused, so
    // mode_ is not left with the blanked routing. Before the first deselection the word is 0 and
    // the built routing stands.
    if (savedFlags_[head] != 0) {
        mode_.Flags = savedFlags_[head];
    }
    if (status != 0) {
        return status;
    }
    return ChipSetMode(&chip_, &mode_);
}

// Must alternate with SelectBuffer: a second call in a row would save the blanked routing as the
// one to restore. The mode is set again with its timing and start unchanged.
uint32_t VgaHeadContext::DeselectBuffer(uint32_t head) {
    if (head > 1) {
        return kOutside;
    }
    savedFlags_[head] = mode_.Flags;
    mode_.Flags = kRoutingBlanked[head];
    return ChipSetMode(&chip_, &mode_);
}

uint32_t VgaHeadContext::LoadPalette(const uint32_t* colour, uint32_t index) {
    if (index == kGreyRampIndex) {
        // The index is written once for all 768 data writes; the DAC moves on to the next entry
        // after every three.
        WriteReg8(&chip_, kRegDacIndex, 0);
        for (uint32_t v = 0; v < 256; ++v) {
            for (int component = 0; component < 3; ++component) {
                WriteReg8(&chip_, kRegDacPaletteData, static_cast<uint8_t>(v));
            }
        }
        return 0;
    }
    if (colour == nullptr) {
        return 0;
    }
    // The components go out from the lowest byte up: 0x112233 is written as 0x33, 0x22, 0x11.
    WriteReg8(&chip_, kRegDacIndex, static_cast<uint8_t>(index));
    WriteReg8(&chip_, kRegDacPaletteData, static_cast<uint8_t>(*colour));
    WriteReg8(&chip_, kRegDacPaletteData, static_cast<uint8_t>(*colour >> 8));
    WriteReg8(&chip_, kRegDacPaletteData, static_cast<uint8_t>(*colour >> 16));
    return 0;
}
