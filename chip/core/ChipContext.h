// The per-board context of the hardware layer: a plain record that every operation takes
// first. Initialisation clears everything before FrameBufferHandle; the mappings and the PCI
// location after it belong to the owner and survive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chip/core/ChipOps.h"
#include "chip/core/ChipStatus.h"
#include "chip/core/ModeRecord.h"
#include "chip/core/ServiceTables.h"

// One head's monitor: word 0 bit 0 a monitor is present; the rest is the EDID side's.
struct MonitorRecord {
    uint32_t Words[81];
};
constexpr uint32_t kMonitorPresent = 1u << 0;

// A PvkG clock set-up (six words, the PvkG work's).
struct PvkGClockSetup {
    uint32_t Words[6];
};

// The board as the core's PCI access names it; the owner sets it before probing.
struct ChipPciLocation {
    uint32_t Vendor;
    uint32_t Device;
    uint32_t Instance;
};

constexpr uint32_t kContextMark = 1300;
constexpr uint32_t kContextMark2 = 528;
constexpr uint32_t kBoardSectionSize = 368;
constexpr uint32_t kOpSectionSize = 160;

// Capabilities.
constexpr uint32_t kCapVgaClass = 1u << 0;
constexpr uint32_t kCapNativeMode = 1u << 1;
constexpr uint32_t kCapUserSystemClock = 1u << 2;
constexpr uint32_t kCapBiosBlockRead = 1u << 3;
constexpr uint32_t kCapSuspended = 1u << 17;
constexpr uint32_t kCapKeepPalette = 1u << 18;

// OutputCapabilities.
constexpr uint32_t kOutputFeatureBit = 1u << 2;
constexpr uint32_t kOutputDualHeadBandwidth = 1u << 17;

// DacType.
constexpr uint32_t kDacOwn = 0x8001;
constexpr uint32_t kDacExternalRamdac = 0x3026;

struct ChipContext {
    uint32_t ContextMark;
    uint32_t ContextMark2;
    ChipStatus Status;
    ModeRecord CurrentMode[2];  // heads 1 and 2
    uint32_t ModeMemory[4];
    uint32_t PciIds;            // vendor in bits 0-15, device in 16-31
    uint32_t Revision;
    uint32_t SubsystemIds;
    uint32_t PublishedClockLimits[5];
    uint32_t DacType;
    uint32_t DacRevisionFlag;
    uint32_t Head2ClockLimits[7];
    uint32_t BiosField6;
    uint32_t BiosVariantWord;
    uint32_t BiosRomByte;
    uint32_t BiosVersion;
    uint32_t BiosField10;
    char BoardSerial[25];
    uint32_t FoundDevices;
    uint32_t Capabilities;
    uint32_t PciInterrupt;
    uint32_t FeatureMask;
    uint32_t OutputCapabilities;
    uint32_t MemoryType;
    uint32_t MemorySize;
    uint32_t MemorySizeExtra;
    uint32_t BiosField3;
    uint32_t MemoryBandwidth;
    SystemClockRecord SystemClock;
    SystemClockRecord UserSystemClock;
    SystemClockRecord BiosClocks[3];  // the second is the boot system clock
    MonitorRecord Monitor[2];         // heads 0 and 1
    uint8_t TvStandard;
    uint8_t TvConnector;
    uint8_t TvSense;
    uint8_t TvState;
    uint32_t TvPictureSettings[8];
    uint32_t BoardSectionHeader[2];
    uint32_t RegisterAperturePhys;
    uint32_t FrameBufferPhys;
    uint32_t PortShadow;  // bits 0-7: the last byte sent to the I2C port devices
    uint8_t BoardOptions;
    uint8_t EncoderAddress;  // write form, bit 0 clear
    uint8_t EncoderVersion;  // non-zero exactly when an external encoder was found
    uint8_t D8DeviceAddress;
    uint8_t D8DeviceFlag;
    uint8_t SecondDeviceAddress;
    uint8_t SecondMonitorBus;
    uint8_t IdDeviceAddress;
    uint8_t C0DeviceAddress;
    uint8_t PortDeviceAddress;
    uint8_t LinkedLinesBus;
    uint32_t IdDeviceId;
    uint32_t SecondDeviceId;
    uint8_t BiosParams[128];
    uint32_t PllReference;
    uint32_t PixelPllLimit;
    uint32_t SystemPllLimit;
    uint32_t VideoPllLimit;
    uint32_t DepthClockLimit[4];
    uint32_t OptionWord0;
    uint32_t OptionWord1;
    uint32_t DacOptions;  // bit 0: DAC 0x1D bit 4; bit 6: DAC 0x1D bit 5
    uint32_t OptionWord3;
    uint32_t OptionWord4;
    uint32_t OptionWord5;
    uint32_t OptionWord6;
    uint32_t SavedRegisters[64];  // laid out by each variant's suspend
    uint32_t ControlValue;
    uint32_t ControlMask;
    PvkGClockSetup ClockSetupCurrent;
    PvkGClockSetup ClockSetupVga;
    PvkGClockSetup ClockSetupSingle;
    PvkGClockSetup ClockSetupDual;
    uint32_t OpSectionHeader[2];
    ChipOpTable Ops;
    ChipServiceSet Services;
    uint32_t Reserved[4];
    // Kept by initialisation.
    uint32_t FrameBufferHandle;
    uint32_t RegisterHandle;
    uintptr_t RegisterBase;
    uintptr_t FrameBufferBase;
    ChipPciLocation PciLocation;
};

constexpr size_t kChipContextClearedBytes = offsetof(ChipContext, FrameBufferHandle);

inline uint32_t ChipVendorId(const ChipContext* context) { return context->PciIds & 0xFFFF; }
inline uint32_t ChipDeviceId(const ChipContext* context) { return context->PciIds >> 16; }
