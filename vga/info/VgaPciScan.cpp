// The PCI source of VGA identification: the scan of the bus for the maker's chips (after the
// Windows 9x driver's own answer), and the core's PCI access that the sources share.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/ChipIds.h"
#include "vga/info/VgaInfo.h"
#include "vga/info/VgaInfoInternal.h"
#include "command/ResultWord.h"

namespace {

constexpr long kPciConfig = 0;
constexpr long kPciFind = 1;
constexpr long kAccessRead = 1;
constexpr long kItemSystemType = 2000;
constexpr long kCoreObjectsWalked = 50;
// A bus holds far fewer devices of one kind; the bound only keeps a misbehaving core from
// holding the scan for ever.
constexpr long kMaxInstances = 256;

constexpr long kCommandDword = 1;
constexpr long kClassDword = 2;
constexpr long kMakerEnableDword = 16;
constexpr uint32_t kMakerEnableBit = 0x100;
constexpr uint32_t kIoAndMemoryDecoding = 0x3;

struct Candidate {
    uint32_t vendor;
    uint32_t device;
    long barIndex;
    uint32_t offset;
};

using namespace chip_ids;

bool Qualifies(long system, const Candidate& row, long instance) {
    uint32_t word = 0;
    if (row.vendor == kMakerVendor &&
        (!vga_info::PciReadDword(system, row.vendor, row.device, instance, kMakerEnableDword,
                                 &word) ||
         (word & kMakerEnableBit) == 0)) {
        return false;
    }
    return vga_info::PciReadDword(system, row.vendor, row.device, instance, kCommandDword,
                                  &word) &&
           (word & kIoAndMemoryDecoding) == kIoAndMemoryDecoding;
}

// The address the frame buffer shows the desktop at: some chips keep a line of their own in
// front of it in the wider modes.
uint32_t DesktopCorrection(uint32_t device) {
    const vga_info::DesktopMode mode = vga_info::ScreenMode();
    const long bits = mode.bitsPerPixel;
    if (device == kPvkA) {
        if (bits == 32 && vga_info::ModeIsMultipleOf(mode, 1280, 1024)) {
            return 0x400;
        }
        if (bits == 24 && vga_info::ModeIsMultipleOf(mode, 1600, 1200)) {
            return 0x480;
        }
        return 0;
    }
    if (device == kPvkC || device == kPvkC2 || device == kPvkH || device == kPvkH2) {
        if (bits == 32 && vga_info::ModeIsMultipleOf(mode, 1280, 1024)) {
            return 0x400;
        }
        if (bits == 24 && mode.width > 0 && mode.width % 1600 == 0) {
            return 0x480;
        }
    }
    if (device == kPvkH || device == kPvkH2) {
        switch (bits) {
        case 32: return 0x400;
        case 24: return 0x300;
        case 16: return 0x200;
        case 8: return 0x100;
        default: return 0;
        }
    }
    return 0;
}

}  // namespace

namespace vga_info {

bool PciFind(long system, uint32_t vendor, uint32_t device, long instance) {
    long present = 0;
    return CorePciAccess(system, long(vendor), long(device), instance, kPciFind, VALUE_DEFAULT,
                         VALUE_DEFAULT, VALUE_DEFAULT, &present) == 1 &&
           present == 1;
}

bool PciReadDword(long system, uint32_t vendor, uint32_t device, long instance, long reg,
                  uint32_t* value) {
    uint32_t word = 0;
    if (CorePciAccess(system, long(vendor), long(device), instance, kPciConfig, kAccessRead, reg,
                      1, &word) != 1) {
        return false;
    }
    *value = word;
    return true;
}

}  // namespace vga_info

long PickPciSystem(long system) {
    if (!vga_info::RunningWin9x()) {
        return system;
    }
    const long type = CoreSysInquire(system, kItemSystemType, nullptr);
    if (type != CORE_SYSTEM_TYPE_HOST && type != CORE_SYSTEM_TYPE_VGA) {
        return system;
    }
    for (long id = 0; id < kCoreObjectsWalked; ++id) {
        const long kind = CoreObjInquireKind(0, id);
        if (kind == -1) {
            break;
        }
        if (kind != CORE_KIND_SYSTEM) {
            continue;
        }
        const long otherType = CoreSysInquire(id, kItemSystemType, nullptr);
        if (otherType != CORE_SYSTEM_TYPE_HOST && otherType != CORE_SYSTEM_TYPE_VGA) {
            return id;
        }
    }
    return system;
}

void QueryVgaInfoByEscape9x(long system, uint32_t* vendor, uint32_t* device, uint32_t* address) {
    PutResultWord(vendor, 0);
    PutResultWord(device, 0);
    PutResultWord(address, 0);
    Candidate rows[] = {
        {kMakerVendor, kPvkF, 0, 0},  // the chip the display driver names, when it does
        {kMakerVendor, kPvkF, 0, 0},  {kMakerVendor, kPvkJ, 0, 0},
        {kMakerVendor, kPvkA, 1, 0},  {kMakerVendor, kPvkB, 1, 0},
        {kMakerVendor, kPvkC, 0, 0},  {kMakerVendor, kPvkE, 0, 0},
        {kMakerVendor, kPvkC2, 0, 0}, {kMakerVendor, kPvkH, 0, 0},
        {kMakerVendor, kPvkH2, 0, 0}, {kMakerVendor, kPvkD, 0, 0},
        {kMakerVendor, kPvkD2, 0, 0},
    };
    if (vga_info::RunningWin9x()) {
        const uint32_t named = vga_info::ProbeMakerChip9x();
        if (named != 0) {
            rows[0].device = named;
            rows[0].barIndex = named == kPvkA || named == kPvkB ? 1 : 0;
        }
    }
    const long pciSystem = PickPciSystem(system);
    for (const Candidate& row : rows) {
        // Each row counts its own instances from 0, so that a board at instance 0 of a later
        // row is not skipped because an earlier row's boards did not qualify.
        for (long n = 0; n < kMaxInstances && vga_info::PciFind(pciSystem, row.vendor,
                                                                row.device, n);
             ++n) {
            if (!Qualifies(pciSystem, row, n)) {
                continue;
            }
            long barIndex = row.barIndex;
            if (row.device == kPvkB) {
                uint32_t classWord = 0;
                vga_info::PciReadDword(pciSystem, row.vendor, row.device, n, kClassDword,
                                       &classWord);
                barIndex = (classWord & 0xFF) >= 3 ? 0 : 1;
            }
            uint32_t bar = 0;
            vga_info::PciReadDword(pciSystem, row.vendor, row.device, n, barIndex + 4, &bar);
            PutResultWord(vendor, row.vendor);
            PutResultWord(device, row.device);
            PutResultWord(address, (bar & ~0xFu) + row.offset + DesktopCorrection(row.device));
            return;
        }
    }
    if (vga_info::PciFind(pciSystem, kOmbrixVendor, kOmbrixGraphicsDevice, 0)) {
        PutResultWord(vendor, kOmbrixVendor);
        PutResultWord(device, kOmbrixGraphicsDevice);
        PutResultWord(address, vga_info::kOmbrixFrameBuffer);
    }
}
