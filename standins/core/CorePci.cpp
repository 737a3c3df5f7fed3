// CorePciAccess over the simulated PCI bus, and the test controls that fill it.

#include <cstring>

#include "standins/boards/PciBus.h"
#include "standins/core/CoreState.h"
#include "standins/core/CorePci.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorTestApi.h"

using standin::Arg;
using standin::pci::Access;

namespace {

constexpr long kPciConfig = 0;
constexpr long kPciFind = 1;
constexpr long kAccessRead = 1;
constexpr long kAccessWrite = 2;

// Under the state lock.
standin::pci::Bus g_bus;

long Failed(long code, const char* text) {
    standin::ReportCoreError(code, text, "CorePciAccess");
    return -1;
}

}  // namespace

namespace standin {

void ClearPciBus() {
    StateLock lock;
    g_bus.Clear();
}

}  // namespace standin

extern "C" long QOR_CALL CorePciAccess(long system, long vendor, long device, long instance,
                                       long operation, long access, long reg, long count,
                                       void* data) {
    standin::LogCall("CorePciAccess",
                     {Arg::Int(system), Arg::Int(vendor), Arg::Int(device), Arg::Int(instance),
                      Arg::Int(operation), Arg::Int(access), Arg::Int(reg), Arg::Int(count),
                      Arg::Ptr(data)});
    if (standin::InjectedFailure("CorePciAccess")) {
        return -1;
    }
    if (system != qor::kDefaultHostSystem) {
        return Failed(QOR_STANDIN_ERROR_INVALID_ID,
                      "PCI is reached through the default host system.");
    }
    standin::StateLock lock;
    if (operation == kPciFind) {
        const long present = g_bus.Present(vendor, device, instance) ? 1 : 0;
        if (data != nullptr) {
            std::memcpy(data, &present, sizeof present);
        }
        return present;
    }
    if (operation != kPciConfig) {
        return Failed(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                      "PCI operation not modelled by the stand-in core.");
    }
    if ((access != kAccessRead && access != kAccessWrite) || data == nullptr) {
        return Failed(QOR_STANDIN_ERROR_ARGUMENT,
                      "A configuration access reads (1) or writes (2) dwords at an address.");
    }
    // The caller's words may sit unaligned; they are copied through an aligned block.
    uint32_t words[standin::pci::kConfigDwords];
    Access result = Access::kBadRegister;
    if (count >= 1 && count <= standin::pci::kConfigDwords) {
        if (access == kAccessRead) {
            result = g_bus.Read(vendor, device, instance, reg, count, words);
            if (result == Access::kOk) {
                std::memcpy(data, words, size_t(count) * sizeof words[0]);
            }
        } else {
            std::memcpy(words, data, size_t(count) * sizeof words[0]);
            result = g_bus.Write(vendor, device, instance, reg, count, words);
        }
    } else if (!g_bus.Present(vendor, device, instance)) {
        result = Access::kNoDevice;
    }
    switch (result) {
    case Access::kOk: return 1;
    case Access::kNoDevice: return Failed(QOR_STANDIN_ERROR_ARGUMENT, "No such PCI device.");
    default:
        return Failed(QOR_STANDIN_ERROR_ARGUMENT, "Configuration registers out of range.");
    }
}

extern "C" long QOR_CALL QorTestPciAddDevice(const QorTestPciDevice* device) {
    if (device == nullptr || device->vendor < 0 || device->vendor > 0xFFFF ||
        device->device < 0 || device->device > 0xFFFF) {
        return -1;
    }
    standin::pci::DeviceFacts facts{};
    facts.vendor = static_cast<uint16_t>(device->vendor);
    facts.device = static_cast<uint16_t>(device->device);
    facts.revision = static_cast<uint8_t>(device->revision);
    facts.classCode = static_cast<uint32_t>(device->classCode);
    facts.subsystemVendor = static_cast<uint16_t>(device->subsystemVendor);
    facts.subsystemDevice = static_cast<uint16_t>(device->subsystemDevice);
    facts.command = static_cast<uint16_t>(device->command);
    for (int i = 0; i < standin::pci::kBars; ++i) {
        facts.bars[i] = standin::pci::Bar{device->bars[i].address, device->bars[i].size,
                                          static_cast<uint32_t>(device->bars[i].flags)};
    }
    facts.romAddress = device->romAddress;
    facts.romSize = device->romSize;
    standin::StateLock lock;
    return g_bus.Add(facts);
}

extern "C" long QOR_CALL QorTestPciSetConfig(long vendor, long device, long instance, long reg,
                                             unsigned long value) {
    standin::StateLock lock;
    return g_bus.SetRaw(vendor, device, instance, reg, static_cast<uint32_t>(value)) ==
                   Access::kOk
               ? 1
               : 0;
}

extern "C" long QOR_CALL QorTestPciGetConfig(long vendor, long device, long instance, long reg,
                                             unsigned long* value) {
    uint32_t word = 0;
    standin::StateLock lock;
    if (value == nullptr || g_bus.Read(vendor, device, instance, reg, 1, &word) != Access::kOk) {
        return 0;
    }
    *value = word;
    return 1;
}

extern "C" void QOR_CALL QorTestPciClear(void) { standin::ClearPciBus(); }
