// The second CRTC of PvkG and PvkJ through RegisterAccess: it keeps an image of every
// register it programs and writes whole registers from it, drives its pixel clock from the
// video PLL (clock mode 3) and balances the memory request priorities of both CRTCs.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "dualhead/crtc2/Crtc2Interface.h"
#include "dualhead/hardware/RegisterAccess.h"

class Crtc2Controller : public Crtc2Interface, public RegisterAccess {
public:
    Crtc2Controller(const ChipContext* context, uint32_t clockMode);
    ~Crtc2Controller() override;

    uint32_t Enable() override;
    uint32_t Disable() override;
    uint32_t ReadVerticalCounter() override;
    uint32_t SetDataControlBit3(int32_t value) override;
    uint32_t SetStandard(uint32_t code) override;
    uint32_t SetPitch(uint32_t bytes) override;
    uint32_t SetPixelFormat(uint32_t format) override;
    uint32_t SetStartAddress(uint32_t address, uint32_t field) override;
    uint32_t SetPlane1Address(uint32_t address) override;
    uint32_t SetPlane2Address(uint32_t address) override;
    uint32_t SetSecondFieldStart(uint32_t address) override;
    uint32_t SetLowHalfValue(int32_t enable, uint32_t value) override;
    uint32_t SetHighHalfValue(int32_t enable, uint32_t value) override;
    uint32_t SetLutEntry(uint32_t index, uint32_t colour) override;
    uint32_t SetDataControlMode(int32_t value) override;

    // 0 when the counter showed the line (and the field: 0x11000000 takes either) within
    // 0.2 s, else 294.
    uint32_t WaitForScanLine(uint32_t line, uint32_t field);

    // ---- The video PLL
    // 0 when a setting locked with its margins, 258 when none did, 0x40000000 for a code
    // outside 1 to 6 (nothing done).
    uint32_t SetTvPixelPll(uint32_t code);
    bool ProgramPll(uint32_t m, uint32_t n, int32_t p, uint32_t s);
    bool WaitForPllLock(uint32_t samples, uint32_t threshold);

    // ---- Memory priorities
    // Hz of 1 the memory clock, 2 the first head's pixel clock, 3 the TV pixel clock.
    uint32_t GetClockFrequency(uint32_t which);
    uint32_t GetBitsPerPixel(uint32_t head);
    // False when the clocks make the formula unusable; the priorities are then kept.
    bool ComputeMemoryPriority();
    void ApplyMemoryPriority();

    struct Priorities {
        int32_t level1;
        int32_t class1;
        int32_t level2;
        int32_t class2;
    };
    Priorities MemoryPriorities() const { return priorities_; }

private:
    struct Timing {
        uint32_t hTotal, hDisplay, hFrontPorch, hSync;
        uint32_t vTotal, vDisplay, vFrontPorch, vSync;
        uint32_t linePeriodNs;
    };

    void Initialize();
    void LoadDefaultPalette();
    void WriteRegister(uint32_t offset);
    void WriteLut(uint32_t index, uint32_t y, uint32_t cb, uint32_t cr);
    void WriteVideoPll(uint32_t m, uint32_t n, int32_t p, uint32_t s);
    // Counts the entries and leavings of the display's end for the field; waits there when
    // the controller is locked to it.
    void TrackDisplayEnd(uint32_t field);
    uint32_t& Image(uint32_t offset);

    // One word per register of 0x3C10-0x3C58.
    uint32_t images_[19] = {};
    uint8_t pllM_ = 0;
    uint8_t pllN_ = 0;
    uint8_t pllPs_ = 0;
    uint32_t savedCrtcExt6_ = 0;
    uint32_t savedOutputControl_ = 0;
    uint32_t savedPciClock_ = 0;
    uint32_t savedPllM_ = 0;
    uint32_t savedPllN_ = 0;
    uint32_t savedPllP_ = 0;
    Timing timing_{};
    Priorities priorities_{};
    uint32_t locked_ = 0;
    uint32_t entering_[2] = {};
    uint32_t leaving_[2] = {};
};
