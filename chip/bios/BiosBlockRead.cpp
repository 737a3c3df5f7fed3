// Finding the parameter block in the video BIOS, which the chip shows in the frame-buffer
// aperture while the ROM is enabled.
#include <cstring>
#include <initializer_list>

#include "chip/bios/BiosBlock.h"
#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/platform/ApertureRegs.h"

namespace {

constexpr uint32_t kRomBarEnable = 1;
constexpr uint8_t kTvWalkMark0 = 0x28;  // "(V"
constexpr uint8_t kTvWalkMark1 = 0x56;
constexpr uint32_t kTvMarkDistance = 6;

uint8_t RomByte(ChipContext* context, uint32_t offset) {
    uint8_t value = 0;
    context->Services.Platform->FrameBufferReadByte(context, offset, &value);
    return value;
}

// Built from two byte reads, low byte first, so any offset will do, odd ones included.
uint32_t RomWord(ChipContext* context, uint32_t offset) {
    return RomByte(context, offset) | uint32_t{RomByte(context, offset + 1)} << 8;
}

uint32_t RomDword(ChipContext* context, uint32_t offset) {
    uint32_t value = 0;
    context->Services.Platform->FrameBufferReadDword(context, offset, &value);
    return value;
}

// The ROM shown over the frame buffer, and put away again.
struct RomWindow {
    // Both values as they were before ShowRom; HideRom needs them to put the configuration back.
    uint32_t option;
    uint32_t romBar;
};

RomWindow ShowRom(ChipContext* context) {
    PlatformServiceTable* platform = context->Services.Platform;
    RomWindow saved{};
    // Both registers are saved before either is written, because HideRom restores from these
    // copies alone.
    platform->PciConfigReadDword(context, kPciOption, &saved.option);
    platform->PciConfigReadDword(context, kPciRomBar, &saved.romBar);
    platform->PciConfigWriteDword(context, kPciOption, saved.option | kOptionRomEnable);
    // The ROM's base address is set to the frame buffer's, so the platform's frame-buffer reads
    // return ROM bytes until HideRom runs.
    platform->PciConfigWriteDword(context, kPciRomBar, context->FrameBufferPhys | kRomBarEnable);
    return saved;
}

// Undoes ShowRom in reverse order: first the ROM's address, then the option bit. Every ShowRom
// needs this call on its way out.
void HideRom(ChipContext* context, const RomWindow& saved) {
    PlatformServiceTable* platform = context->Services.Platform;
    platform->PciConfigWriteDword(context, kPciRomBar, saved.romBar);
    platform->PciConfigWriteDword(context, kPciOption, saved.option);
}

// A pointer of 0x8000 or more, such as 0xFFFF, becomes 0, so the search then starts at the
// beginning of the ROM.
uint32_t BlockPointer(ChipContext* context) {
    const uint32_t pointer = RomWord(context, kRomBlockPointer);
    return pointer < kRomBlockPointerLimit ? pointer : 0;
}

// The first block from the pointer on whose bytes add up to 0. A length of 0 would add up to
// 0 as well and hide the real block behind any stray marks: it is no block.
bool ScanForBlock(ChipContext* context, uint32_t from) {
    for (uint32_t at = from; at <= kRomScanEnd; ++at) {
        // One dword holds both marks and the length: bytes 2E 41 80 read as 0x..80412E, which
        // gives a length of 128.
        const uint32_t head = RomDword(context, at);
        const uint32_t length = (head >> 16) & 0xFF;
        if ((head & 0xFF) != kBlockMark0 || ((head >> 8) & 0xFF) != kBlockMark1 ||
            length == 0 || length > kBlockMaxLength) {
            // The upper limit also bounds the copy below to 128 bytes of BiosParams.
            continue;
        }
        uint8_t sum = 0;
        for (uint32_t i = 0; i < length; ++i) {
            // Candidates are copied while they are summed, so BiosParams holds a checked block
            // only once the function returns true.
            context->BiosParams[i] = RomByte(context, at + i);
            sum = static_cast<uint8_t>(sum + context->BiosParams[i]);
        }
        if (sum == 0) {
            return true;
        }
    }
    return false;
}

// Unlike the scan, this looks only at the pointer's target and checks the mark alone, without a
// checksum. The 64 bytes are copied whether or not the mark fits.
bool ReadOldBlock(ChipContext* context) {
    const uint32_t at = BlockPointer(context);
    for (uint32_t i = 0; i < kOldBlockLength; ++i) {
        context->BiosParams[i] = RomByte(context, at + i);
    }
    return context->BiosParams[0] == kOldBlockMark;
}

bool HasSignature(ChipContext* context) {
    return RomWord(context, kRomSignatureOffset) == kRomSignature;
}

// The version from the PCI data structure, 0 without one.
uint32_t PciDataVersion(ChipContext* context) {
    const uint32_t data = RomWord(context, kRomPciDataPointer);
    if (RomDword(context, data) != kPciDataSignature) {
        return 0;
    }
    // Bytes 3 and 7 give 0x3007: the first byte lands at bit 12, the second in the low bits.
    return uint32_t{RomByte(context, data + kPciDataVersion)} << 12 |
           RomByte(context, data + kPciDataVersion + 1);
}

// The board byte, and whether the BIOS names a TV output after its VGA signature.
void ReadBoardByte(ChipContext* context) {
    const uint8_t board = RomByte(context, kRomBoardByte);
    // Assigned before the walk, which may add bit 8. That bit lies above the byte's range, so it
    // cannot clash with the board byte.
    context->BiosRomByte = board == 0xFF ? 0 : board;
    if (RomDword(context, kRomVgaSignatureOffset) != kRomVgaSignature) {
        return;
    }
    // The walk ends at a zero byte, at offset 128 or at the first "(V", whichever comes first.
    for (uint32_t at = kRomVgaSignatureOffset; at < kRomWalkEnd; ++at) {
        const uint8_t here = RomByte(context, at);
        if (here == 0) {
            return;
        }
        if (here == kTvWalkMark0 && RomByte(context, at + 1) == kTvWalkMark1) {
            // Counted from the "(": with "(V" at 60, the letters "TVO" must stand at 66 to 68. The
            // first "(V" settles the matter, found or not.
            const uint32_t mark = at + kTvMarkDistance;
            if (RomByte(context, mark) == 'T' && RomByte(context, mark + 1) == 'V' &&
                RomByte(context, mark + 2) == 'O') {
                context->BiosRomByte |= kBiosRomByteTv;
            }
            return;
        }
    }
}

}  // namespace

// Finding no block is not an error: the status stays as it was, and the caller can tell only by
// the missing kCapBiosBlockRead. Without a ROM signature, version is left untouched too.
ChipStatus ReadBiosParameterBlock(ChipContext* context, uint32_t* version) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const RomWindow saved = ShowRom(context);
    bool valid = false;
    if (HasSignature(context)) {
        // The old layout is tried only after the scan fails, because it overwrites the first 64
        // bytes of BiosParams.
        valid = ScanForBlock(context, BlockPointer(context)) || ReadOldBlock(context);
        uint32_t found = PciDataVersion(context);
        if (found == 0) {
            // The fallback byte is shifted like the PCI structure's first version byte, so both
            // sources compare alike.
            found = uint32_t{RomByte(context, kRomVersionByte)} << 12;
        }
        *version = found;
        ReadBoardByte(context);
    }
    // The configuration is restored before the platform hook runs, so the hook meets the normal
    // frame buffer.
    HideRom(context, saved);
    if (valid) {
        context->Services.Platform->PlatformBiosBlockHook(context, context->BiosParams,
                                                          *version);
        context->Capabilities |= kCapBiosBlockRead;
    }
    return context->Status;
}

// Stricter than ReadBiosParameterBlock: there is no fallback to the ROM's version byte, and a
// missing version sets an error status and leaves version unwritten.
ChipStatus ReadBiosVersion(ChipContext* context, uint32_t* version) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const RomWindow saved = ShowRom(context);
    const uint32_t found = HasSignature(context) ? PciDataVersion(context) : 0;
    HideRom(context, saved);
    if (found == 0) {
        return SetStatus(context, kBiosVersionMissing);
    }
    *version = found;
    return context->Status;
}

ChipStatus SetBiosDefaults(ChipContext* context) {
    uint8_t* block = context->BiosParams;
    // Clears the whole array first, so every byte not set below is 0.
    std::memset(block, 0, sizeof context->BiosParams);
    const auto put = [block](uint32_t at, uint8_t value) { block[at] = value; };
    const auto putDword = [block](uint32_t at, uint32_t value) {
        for (uint32_t i = 0; i < 4; ++i) {
            // Stored low byte first, as the parsers read it: 0x0190A419 becomes 19 A4 90 01.
            block[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    put(0, kBlockMark0);
    put(1, kBlockMark1);
    put(2, 0x80);
    // Bytes 4 and 5 form the structure version, low byte first: 0x0400.
    put(4, 0x00);
    put(5, 0x04);
    for (uint32_t at : {36u, 37u, 53u, 54u, 56u}) {
        put(at, 0xFF);
    }
    for (uint32_t at = 38; at <= 43; ++at) {
        put(at, 0x3F);
    }
    put(52, 0x3F);
    put(44, 0x28);
    put(45, 0x28);
    putDword(48, 0);
    put(55, 0xCA);
    for (uint32_t at : {57u, 68u, 80u}) {
        put(at, 0x32);
    }
    for (uint32_t at : {60u, 72u, 84u}) {
        putDword(at, 0x0190A419);
    }
    for (uint32_t at : {64u, 76u, 88u}) {
        putDword(at, 0x04A450A1);
    }
    put(92, 0xBB);
    put(93, 0x77);
    put(95, 0x77);
    put(94, 0x0C);
    put(96, 0x0C);
    put(97, 0xEE);
    put(98, 0xEE);
    put(99, 0x26);
    return context->Status;
}
