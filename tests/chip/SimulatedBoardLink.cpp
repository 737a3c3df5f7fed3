#include "SimulatedBoardLink.h"

#include <algorithm>

#include "chip/core/ServiceTables.h"
#include "chip/i2c/I2cLines.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

SimBoard* g_board = nullptr;

ChipStatus SimRegReadByte(ChipContext*, uint32_t offset, uint8_t* value) {
    *value = g_board->RegRead8(offset);
    return kChipOk;
}
ChipStatus SimRegReadDword(ChipContext*, uint32_t offset, uint32_t* value) {
    *value = g_board->RegRead32(offset);
    return kChipOk;
}
ChipStatus SimRegWriteByte(ChipContext*, uint32_t offset, uint8_t value) {
    g_board->RegWrite8(offset, value);
    return kChipOk;
}
ChipStatus SimRegWriteDword(ChipContext*, uint32_t offset, uint32_t value) {
    g_board->RegWrite32(offset, value);
    return kChipOk;
}
ChipStatus SimFbReadByte(ChipContext*, uint32_t offset, uint8_t* value) {
    *value = g_board->FbRead8(offset);
    return kChipOk;
}
ChipStatus SimFbReadDword(ChipContext*, uint32_t offset, uint32_t* value) {
    *value = g_board->FbRead32(offset);
    return kChipOk;
}
ChipStatus SimFbWriteByte(ChipContext*, uint32_t offset, uint8_t value) {
    g_board->FbWrite8(offset, value);
    return kChipOk;
}
ChipStatus SimFbWriteDword(ChipContext*, uint32_t offset, uint32_t value) {
    g_board->FbWrite32(offset, value);
    return kChipOk;
}

template <typename F>
ChipService Service(F function) {
    return reinterpret_cast<ChipService>(function);
}

}  // namespace

uint64_t VirtualNow() { return QorTestVirtualMicroseconds(); }

BoardIdentity Identity(uint32_t device, uint8_t revision, uint32_t classCode) {
    BoardIdentity identity;
    identity.device = static_cast<uint16_t>(device);
    identity.revision = revision;
    identity.classCode = classCode;
    return identity;
}

bool AddToPciBus(const BoardIdentity& identity) {
    const standin::pci::DeviceFacts facts = SimBoard(identity, VirtualNow).PciFacts();
    QorTestPciDevice device{};
    device.vendor = facts.vendor;
    device.device = facts.device;
    device.revision = facts.revision;
    device.classCode = static_cast<long>(facts.classCode);
    device.subsystemVendor = facts.subsystemVendor;
    device.subsystemDevice = facts.subsystemDevice;
    device.command = facts.command;
    for (int i = 0; i < 6; ++i) {
        device.bars[i] = {facts.bars[i].address, facts.bars[i].size,
                          static_cast<long>(facts.bars[i].flags)};
    }
    device.romAddress = facts.romAddress;
    device.romSize = facts.romSize;
    return QorTestPciAddDevice(&device) >= 0;
}

namespace {

std::array<uint8_t, 128> g_biosBlock{};

ChipStatus ReadBiosBlock(ChipContext* context, uint32_t* version) {
    std::copy(g_biosBlock.begin(), g_biosBlock.end(), context->BiosParams);
    *version = 0;
    return context->Status;
}

}  // namespace

bool MapPhysicalRanges(const BoardIdentity& identity) {
    return QorTestMapPhysical(identity.registerPhysical, SimBoard::kRegisterApertureSize,
                              nullptr) != nullptr &&
           QorTestMapPhysical(identity.frameBufferPhysical, identity.frameBufferSize,
                              nullptr) != nullptr;
}

void UseBiosBlock(const std::array<uint8_t, 128>& block) {
    g_biosBlock = block;
    g_boardServices.ReadBiosParameterBlock = ReadBiosBlock;
}

uint32_t PciConfigDword(uint32_t device, uint32_t offset) {
    unsigned long value = 0;
    QorTestPciGetConfig(kMaker, static_cast<long>(device), 0, static_cast<long>(offset / 4),
                        &value);
    return static_cast<uint32_t>(value);
}

void SetPciConfigDword(uint32_t device, uint32_t offset, uint32_t value) {
    QorTestPciSetConfig(kMaker, static_cast<long>(device), 0, static_cast<long>(offset / 4),
                        value);
}

struct ServiceTableGuard::Saved {
    BoardServiceTable board = g_boardServices;
    PlatformServiceTable platform = g_platformServices;
    DacServiceTable dac = g_dacServices;
    Crtc1ServiceTable crtc1 = g_crtc1Services;
    Crtc2ServiceTable crtc2 = g_crtc2Services;
    I2cServiceTable i2c = g_i2cServices;
    TvServiceTable tv = g_tvServices;
    SecondOutputServiceTable secondOutput = g_secondOutputServices;
    DetectionServiceTable detection = g_detectionServices;
    EdidServiceTable edid = g_edidServices;
    PvkGServiceTable pvkG = g_pvkGServices;
    PvkFServiceTable pvkF = g_pvkFServices;
};

ServiceTableGuard::ServiceTableGuard() : saved_(std::make_unique<Saved>()) {}

ServiceTableGuard::~ServiceTableGuard() {
    g_boardServices = saved_->board;
    g_platformServices = saved_->platform;
    g_dacServices = saved_->dac;
    g_crtc1Services = saved_->crtc1;
    g_crtc2Services = saved_->crtc2;
    g_i2cServices = saved_->i2c;
    g_tvServices = saved_->tv;
    g_secondOutputServices = saved_->secondOutput;
    g_detectionServices = saved_->detection;
    g_edidServices = saved_->edid;
    g_pvkGServices = saved_->pvkG;
    g_pvkFServices = saved_->pvkF;
}

void SetCurrentBoard(SimBoard* board) { g_board = board; }

void InstallSimulatedAccessors(ChipContext* context) {
    const struct {
        uint32_t slot;
        ChipService function;
    } slots[] = {
        {6, Service(SimRegReadByte)},  {7, Service(SimRegReadDword)},
        {8, Service(SimRegWriteByte)}, {9, Service(SimRegWriteDword)},
        {12, Service(SimFbReadByte)},  {13, Service(SimFbReadDword)},
        {14, Service(SimFbWriteByte)}, {15, Service(SimFbWriteDword)},
    };
    for (const auto& entry : slots) {
        SetServiceSlot(context, kServiceKindPlatform, entry.slot, entry.function);
    }
}

void InstallDacLines(ChipContext* context) {
    context->Ops.SetI2cClockLine = SetI2cClockLine;
    context->Ops.GetI2cClockLine = GetI2cClockLine;
    context->Ops.SetI2cDataLine = SetI2cDataLine;
    context->Ops.GetI2cDataLine = GetI2cDataLine;
    context->Ops.GetI2cBusSpeed = GetI2cBusSpeed;
}

bool MapBoard(ChipContext* context, const BoardIdentity& identity) {
    return MapPhysicalRanges(identity) &&
           MapRegisterAperture(context, identity.registerPhysical,
                               SimBoard::kRegisterApertureSize) == kChipOk &&
           MapFrameBuffer(context, identity.frameBufferPhysical, identity.frameBufferSize) ==
               kChipOk;
}

}  // namespace chiptest
