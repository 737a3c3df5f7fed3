// The settings-file source of VGA identification.
#include <cstdint>

#include "vga/info/VgaInfo.h"
#include "vga/info/VgaInfoInternal.h"
#include "vga/info/VgaSettingsFile.h"
#include "command/ResultWord.h"

namespace {

void Clear(uint32_t* out) {
    if (out != nullptr) {
        *out = 0;
    }
}

}  // namespace

// Takes one of two routes once a file is found. A nonzero physical address is passed on as it
// stands, without touching PCI; otherwise the device id must name a board that PCI confirms, and
// the address is computed from its base register.
void ReadVgaIdsFromIniFile(long system, uint32_t* vendor, uint32_t* device, uint32_t* address) {
    Clear(vendor);
    Clear(device);
    Clear(address);
    char path[vga_settings::kPathSize];
    char section[vga_settings::kSectionSize];
    if (!FindIniFile(system, path, section)) {
        return;
    }
    const uint32_t vendorId = ReadIniHexValue(path, section, "VgaVendorId", 0);
    const uint32_t deviceId = ReadIniHexValue(path, section, "VgaDeviceId", 0);
    const uint32_t barIndex = ReadIniHexValue(path, section, "VgaBaseAddressIndex", 0);
    const uint32_t barOffset = ReadIniHexValue(path, section, "VgaBaseAddressOffset", 0);
    const uint32_t physical = ReadIniHexValue(path, section, "VgaPhysicalAddress", 0);
    if (physical != 0) {
        // The user named the frame buffer: ids that the file leaves out are "some board".
        PutResultWord(vendor, vendorId != 0 ? vendorId : 1);
        PutResultWord(device, deviceId != 0 ? deviceId : 1);
        PutResultWord(address, physical);
        return;
    }
    // Without a device id there is nothing to search the bus for, so all results stay 0.
    if (deviceId == 0) {
        return;
    }
    const long pciSystem = PickPciSystem(system);
    if (!vga_info::PciFind(pciSystem, vendorId, deviceId, 0)) {
        return;
    }
    // Written before the register is read: if that read fails, the caller still gets the ids, with
    // address 0.
    PutResultWord(vendor, vendorId);
    PutResultWord(device, deviceId);
    // Six base-address registers; an index past them names no register.
    uint32_t bar = 0;
    if (barIndex < 6 &&
        vga_info::PciReadDword(pciSystem, vendorId, deviceId, 0, long(barIndex) + 4, &bar)) {
        // The low four bits of a memory base register are flags, not address. A register of
        // 0xE0000008 with offset 0x1000 gives 0xE0001000.
        PutResultWord(address, (bar & ~0xFu) + barOffset);
    }
}

void ReadVgaPitchFormatFromIniFile(long system, uint32_t* pitch, uint32_t* format) {
    Clear(pitch);
    Clear(format);
    char path[vga_settings::kPathSize];
    char section[vga_settings::kSectionSize];
    if (!FindIniFile(system, path, section)) {
        return;
    }
    // The pitch is read as hexadecimal like the other numbers: a file that says 320 means 800
    // pixels.
    PutResultWord(pitch, ReadIniHexValue(path, section, "VgaPitch", 0));
    PutResultWord(format, ParseVgaFormat(path, section, "VgaFormat", 0));
}
