// A simulated PCI bus: the configuration space (64 dwords, type-0 header) of the devices that
// tests put on it, read and written as the hardware would answer. The stand-in core answers
// CorePciAccess from one of these; the bus itself takes no lock, its owner serialises.
#pragma once

#include <cstdint>
#include <vector>

namespace standin::pci {

constexpr int kConfigDwords = 64;
constexpr int kBars = 6;

// Configuration dwords with rules of their own.
constexpr int kIdsDword = 0;
constexpr int kCommandDword = 1;
constexpr int kClassDword = 2;
constexpr int kHeaderDword = 3;
constexpr int kFirstBarDword = 4;
constexpr int kSubsystemDword = 11;
constexpr int kRomDword = 12;
constexpr int kInterruptDword = 15;

constexpr uint32_t kBarIo = 0x1;
constexpr uint32_t kBarPrefetchable = 0x8;

struct Bar {
    uint32_t address;  // aligned to the size
    uint32_t size;     // a power of two (16 or more for memory, 4 or more for I/O); 0: none
    uint32_t flags;    // kBarIo, or for memory bits 1-3 (kBarPrefetchable)
};

struct DeviceFacts {
    uint16_t vendor;
    uint16_t device;
    uint8_t revision;
    uint32_t classCode;  // 24 bits
    uint16_t subsystemVendor;
    uint16_t subsystemDevice;
    uint16_t command;
    Bar bars[kBars];
    uint32_t romAddress;  // bit 0 enables the ROM
    uint32_t romSize;     // a power of two, 2048 or more; 0: none
};

enum class Access { kOk, kNoDevice, kBadRegister };

class Bus {
public:
    // Adds a device after those already there: its instance number among the devices of its
    // vendor and device, or -1 when no device could be so (vendor 0 or 0xFFFF, a size that is
    // not a power of two or too small, an address not aligned to its size).
    int Add(const DeviceFacts& facts);
    void Clear();

    bool Present(long vendor, long device, long instance) const;
    // count dwords from dword reg on; a write changes only the bits the header lets it.
    Access Read(long vendor, long device, long instance, long reg, long count,
                uint32_t* out) const;
    Access Write(long vendor, long device, long instance, long reg, long count,
                 const uint32_t* in);
    // One dword as the hardware holds it, past the write rules (the ids too: the device is then
    // found by its new ones).
    Access SetRaw(long vendor, long device, long instance, long reg, uint32_t value);

private:
    struct Device {
        uint32_t config[kConfigDwords];
        uint32_t writable[kConfigDwords];  // bits a write changes
    };

    const Device* Find(long vendor, long device, long instance) const;
    Device* Find(long vendor, long device, long instance);

    std::vector<Device> devices_;
};

}  // namespace standin::pci
