/*
 * Keeps each simulated device as two arrays, its configuration dwords and a mask of the bits a
 * write may change. Add checks the facts and builds both; Read copies dwords out, Write merges
 * through the mask, and SetRaw bypasses it. All three accesses go through Find, which matches the
 * ids held in the configuration space itself, so changing those ids changes what a lookup finds.
 */
#include "standins/boards/PciBus.h"

namespace standin::pci {
namespace {

bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint16_t VendorOf(const uint32_t* config) { return static_cast<uint16_t>(config[kIdsDword]); }
uint16_t DeviceOf(const uint32_t* config) {
    return static_cast<uint16_t>(config[kIdsDword] >> 16);
}

// Compares count with the dwords left instead of adding reg and count, so huge values cannot
// overflow: reg 60 allows count 4 but not 5.
bool RegistersInRange(long reg, long count) {
    return reg >= 0 && count >= 1 && reg < kConfigDwords && count <= kConfigDwords - reg;
}

}  // namespace

int Bus::Add(const DeviceFacts& facts) {
    if (facts.vendor == 0 || facts.vendor == 0xFFFF) {
        return -1;
    }
    // Built aside and stored only after the last check, so a refused device leaves the bus
    // unchanged.
    Device device{};
    // The rest of the header and the device-specific dwords are plain storage.
    for (uint32_t& bits : device.writable) {
        bits = 0xFFFFFFFF;
    }
    device.config[kIdsDword] = uint32_t{facts.device} << 16 | facts.vendor;
    device.writable[kIdsDword] = 0;
    device.config[kCommandDword] = facts.command;
    device.writable[kCommandDword] = 0xFFFF;  // the status half is the device's
    device.config[kClassDword] = (facts.classCode & 0xFFFFFF) << 8 | facts.revision;
    device.writable[kClassDword] = 0;
    device.writable[kHeaderDword] = 0x0000FFFF;  // header type and self-test stay
    device.config[kSubsystemDword] = uint32_t{facts.subsystemDevice} << 16 | facts.subsystemVendor;
    device.writable[kSubsystemDword] = 0;
    device.writable[kInterruptDword] = 0xFF;  // the interrupt line; the pin is wired
    for (int i = 0; i < kBars; ++i) {
        const Bar& bar = facts.bars[i];
        uint32_t& value = device.config[kFirstBarDword + i];
        uint32_t& writable = device.writable[kFirstBarDword + i];
        if (bar.size == 0) {
            value = 0;
            writable = 0;
            continue;
        }
        const bool io = (bar.flags & kBarIo) != 0;
        // Memory flags keep bits 1-3 only, so bit 0 alone tells I/O from memory.
        const uint32_t flags = io ? kBarIo : bar.flags & 0xE;
        // The minimum sizes keep an aligned address clear of the flag bits below it.
        if (!PowerOfTwo(bar.size) || bar.size < (io ? 4u : 16u) || (bar.address & (bar.size - 1)) != 0) {
            return -1;
        }
        value = bar.address | flags;
        // The bits below the size stay fixed, which is how software measures a BAR: for 0x1000
        // bytes, writing all ones reads back 0xFFFFF000 plus the flags.
        writable = ~(bar.size - 1);
    }
    if (facts.romSize == 0) {
        device.config[kRomDword] = 0;
        device.writable[kRomDword] = 0;
    } else {
        // Bit 0 is left out of the alignment test because it is the enable bit, not part of the
        // address.
        if (!PowerOfTwo(facts.romSize) || facts.romSize < 2048 ||
            (facts.romAddress & (facts.romSize - 1) & ~1u) != 0) {
            return -1;
        }
        device.config[kRomDword] = facts.romAddress;
        device.writable[kRomDword] = ~(facts.romSize - 1) | 1;
    }
    // Counts the devices already there with the same ids, so the third of a kind gets 2.
    int instance = 0;
    for (const Device& other : devices_) {
        instance += VendorOf(other.config) == facts.vendor && DeviceOf(other.config) == facts.device;
    }
    devices_.push_back(device);
    return instance;
}

void Bus::Clear() { devices_.clear(); }

const Bus::Device* Bus::Find(long vendor, long device, long instance) const {
    if (instance < 0) {
        return nullptr;
    }
    for (const Device& candidate : devices_) {
        // The decrement runs only when both ids match, so instance counts matching devices and not
        // all devices; it must stay the last test.
        if (VendorOf(candidate.config) == vendor && DeviceOf(candidate.config) == device &&
            instance-- == 0) {
            return &candidate;
        }
    }
    return nullptr;
}

Bus::Device* Bus::Find(long vendor, long device, long instance) {
    return const_cast<Device*>(static_cast<const Bus*>(this)->Find(vendor, device, instance));
}

bool Bus::Present(long vendor, long device, long instance) const {
    return Find(vendor, device, instance) != nullptr;
}

// The device is looked up before the range is checked, and out is written only when the answer is
// kOk.
Access Bus::Read(long vendor, long device, long instance, long reg, long count,
                 uint32_t* out) const {
    const Device* found = Find(vendor, device, instance);
    if (found == nullptr) {
        return Access::kNoDevice;
    }
    if (!RegistersInRange(reg, count)) {
        return Access::kBadRegister;
    }
    for (long i = 0; i < count; ++i) {
        out[i] = found->config[reg + i];
    }
    return Access::kOk;
}

Access Bus::Write(long vendor, long device, long instance, long reg, long count,
                  const uint32_t* in) {
    Device* found = Find(vendor, device, instance);
    if (found == nullptr) {
        return Access::kNoDevice;
    }
    if (!RegistersInRange(reg, count)) {
        return Access::kBadRegister;
    }
    for (long i = 0; i < count; ++i) {
        const uint32_t writable = found->writable[reg + i];
        uint32_t& value = found->config[reg + i];
        // With mask 0xFFFF, a dword of 0x00000003 written with 0xFFFF0007 becomes 0x00000007.
        value = (value & ~writable) | (in[i] & writable);
    }
    return Access::kOk;
}

Access Bus::SetRaw(long vendor, long device, long instance, long reg, uint32_t value) {
    Device* found = Find(vendor, device, instance);
    if (found == nullptr) {
        return Access::kNoDevice;
    }
    if (!RegistersInRange(reg, 1)) {
        return Access::kBadRegister;
    }
    found->config[reg] = value;
    return Access::kOk;
}

}  // namespace standin::pci
