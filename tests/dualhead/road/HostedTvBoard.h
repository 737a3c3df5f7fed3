// A PvkJ hosted by the stand-in core as DIVEDU.DLL finds it in a computer whose desktop runs on
// another adapter: the board on the core's PCI bus with its second CRTC, a video BIOS whose
// layout-4 parameter block gives 32 MB, and qor.ini's "VgaPhysicalAddress" naming a desktop
// frame buffer elsewhere, so that the board is an extra device (a VGA system of device
// number 1). Without a test framework: the road's test and its benchmark share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace roadtest {

constexpr uint32_t kBoardMemory = 0xE0000000u;
constexpr uint32_t kBoardBytes = 32u << 20;
constexpr uint32_t kBoardRegisters = 0xEF000000u;
constexpr uint32_t kDesktopMemory = 0xD0000000u;

class HostedTvBoard {
public:
    // Hosts the board and names the desktop's frame buffer; false with the reason in Why().
    bool Host();
    // Takes the board away and gives qor.ini's key the value it had (none: no key).
    ~HostedTvBoard();

    const std::string& Why() const { return why_; }

    uint32_t Register(uint32_t offset) const;
    uint8_t Dac(uint8_t index) const;
    uint8_t Encoder(uint8_t reg) const;
    uint32_t PciConfig(uint32_t offset) const;
    // Values written to a register since the log was last cleared.
    std::vector<uint32_t> WritesTo(uint32_t offset) const;
    void ClearLog() const;

private:
    bool Fail(const char* why);

    bool hosted_ = false;
    bool named_ = false;
    std::string before_;
    std::string why_;
};

}  // namespace roadtest
