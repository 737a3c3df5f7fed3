// The chip layer's unit tier against the simulated board: the wall time of a retrace wait that
// never sees a retrace (10,000,000 status reads), and of reading a monitor EEPROM's 128 bytes
// bit by bit at speed 5000 on bus 0, with the bus time that those waits would take on a real
// board (the stand-in core's virtual time). The program asserts nothing.
#include <chrono>
#include <cstdio>
#include <memory>

#include "chip/core/ChipApi.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/i2c/I2cEngine.h"
#include "chip/i2c/I2cStep.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/SimulatedBoardLink.h"
#include "standins/core/app/QorApp.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Follows the usual I2C random read: address the device for writing, send the memory offset, start
// again with the read address, then clock the bytes in. The && chain ends the traffic at the first
// failed step, so the bytes of block after that point keep what the caller put there.
bool ReadEeprom(ChipContext* chip, uint8_t* block) {
    I2cStep step{kI2cStepWrite, 0xA0, kI2cStart | kI2cAck, 0, kI2cCallerSpeed};
    bool ok = I2cTransfer(chip, 0, &step) == kChipOk && step.Result == kI2cResultDone;
    step = I2cStep{kI2cStepWrite, 0x00, kI2cAck, 0, kI2cCallerSpeed};
    ok = ok && I2cTransfer(chip, 0, &step) == kChipOk && step.Result == kI2cResultDone;
    // 0xA1 is 0xA0 with the read bit set; the repeated start turns the transfer round, and reading
    // begins at the offset 0 just written.
    step = I2cStep{kI2cStepWrite, 0xA1, kI2cStart | kI2cAck, 0, kI2cCallerSpeed};
    ok = ok && I2cTransfer(chip, 0, &step) == kChipOk && step.Result == kI2cResultDone;
    for (int i = 0; i < 128 && ok; ++i) {
        // Bytes 0 to 126 are acknowledged to ask for another; byte 127 gets no acknowledge and a
        // stop, which ends the transfer. The | binds tighter than ?:, so both flags belong to the
        // last byte alone.
        step = I2cStep{kI2cStepRead, 0, i < 127 ? kI2cAck : kI2cNoAck | kI2cStopAfter, 0,
                       kI2cCallerSpeed};
        ok = I2cTransfer(chip, 0, &step) == kChipOk && step.Result == kI2cResultDone;
        block[i] = static_cast<uint8_t>(step.Data);
    }
    return ok;
}

}  // namespace

int main() {
    using namespace chiptest;
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);
    ServiceTableGuard tables;
    const BoardIdentity identity = Identity(0x0530);
    if (!AddToPciBus(identity)) {
        std::printf("the board could not be put on the PCI bus\n");
        return 1;
    }
    SimBoard board(identity, VirtualNow);
    SetCurrentBoard(&board);
    auto chip = std::make_unique<ChipContext>();
    chip->PciLocation = {identity.vendor, identity.device, 0};
    ChipInitContext(chip.get());
    chip->Status = kChipOk;
    if (!MapBoard(chip.get(), identity)) {
        std::printf("the apertures could not be mapped\n");
        return 1;
    }
    InstallSimulatedAccessors(chip.get());
    InstallDacLines(chip.get());

    // A running timing and no retrace.
    board.SetCrtc(kCrtcHTotal, 95);
    board.SetCrtc(kCrtcHDisplayEnd, 79);
    board.SetCrtc(kCrtcOverflow, 0x01);
    board.SetCrtc(kCrtcVTotal, 0x0B);
    board.SetCrtc(kCrtcVDisplayEnd, 0xDF);
    board.SetRetrace(0, 0);
    Clock::time_point start = Clock::now();
    WaitVerticalRetrace(chip.get());
    const double pollMs = Milliseconds(start);
    // Divides by the board's own count of status reads, not by an assumed limit: 50 ms over
    // 10,000,000 reads would print 5.0 ns.
    std::printf("retrace poll: %llu status reads in %.1f ms (%.1f ns a read)\n",
                static_cast<unsigned long long>(board.RegisterReads(kRegStatus)), pollMs,
                pollMs * 1e6 / static_cast<double>(board.RegisterReads(kRegStatus)));

    auto& eeprom = board.AddEeprom(board.PinBus(0));
    for (int i = 0; i < 256; ++i) {
        eeprom.Memory()[i] = static_cast<uint8_t>(i);
    }
    uint8_t block[128] = {};
    QorTestSetVirtualTime(1);
    qor::app::ClearCoreLog();
    // The EEPROM is filled and the log cleared before the clock starts. A failed read changes the
    // printed word, not the exit code.
    start = Clock::now();
    const bool ok = ReadEeprom(chip.get(), block);
    const double eepromMs = Milliseconds(start);
    std::printf("EEPROM read of 128 bytes at speed 5000: %s, %.1f ms, %llu us of bus time\n",
                ok ? "complete" : "FAILED", eepromMs,
                static_cast<unsigned long long>(QorTestVirtualMicroseconds()));

    // The board lives in this frame, so it is deregistered before it goes. Without the explicit
    // reset the context would outlive ResetCore.
    SetCurrentBoard(nullptr);
    chip.reset();
    qor::app::ResetCore();
    return 0;
}
