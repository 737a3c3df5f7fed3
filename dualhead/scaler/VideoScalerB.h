// The back-end video scaler (overlay) of the maker's PvkF/PvkG chip: a buffer in board memory
// shown scaled in a window of the desktop, with a colour key in the DAC. Its registers are
// reached through core buffers over the chip's register window: 32-bit elements for the
// scaler's registers, bytes for the DAC's index and data ports.
#pragma once

#include <windows.h>

#include <cstdint>

#include "dualhead/VideoScaler.h"

class VideoScalerB : public VideoScaler {
public:
    // Over the register aperture at the given buffer's physical address (the board-output
    // functions give the head's register mapping), or, with 0, over BAR 1 of the first
    // PvkF/PvkG device. Ok() is false when that aperture is absent or cannot be mapped.
    explicit VideoScalerB(long registerBuffer);
    // Disables the scaler when the factory made it; frees the register buffers.
    ~VideoScalerB() override;
    bool Ok() const { return window_ != 0 && registers_ != 0; }

    // A buffer 4 MB behind the desktop in board memory; 0 when it would not fit there.
    long Allocate(long system, long bands, long width, long height, long type,
                  long attribute) override;
    void Free(long buffer) override;
    long Show(const RECT* source, long buffer, const RECT* destination, long keyMode,
              long keyColour) override;
    uint32_t GetCapabilities() override { return 0x08010000; }
    uint32_t GetMinStretch() override { return 1000; }
    uint32_t GetMaxStretch() override { return 1000; }

    // A new frame of the shown buffer at `address`: only the frame registers rotate while
    // pitch and format stay; otherwise the window is programmed again.
    long UpdateFrame(const RECT* source, long buffer, const RECT* destination, uint32_t address);
    void NextFrame(uint32_t address);
    // Mode 2 keys every colour, mode 3 switches keying off, others key on the colour.
    void SetColorKey(long mode, uint32_t key);
    void Disable();

    uint32_t ReadRegister(uint32_t offset);
    void WriteRegister(uint32_t offset, uint32_t value);
    // A field word: shift in bits 0-4, width in bits 5-10.
    void WriteField(uint32_t offset, uint32_t field, uint32_t value);
    void WriteDac(uint8_t index, uint8_t value);

private:
    void ProgramWindow(const RECT& source, long buffer, const RECT& destination);
    // BAR 0 of the PvkF/PvkG device whose BAR 1 is the register aperture; 0 when none is.
    uint32_t FindBoardMemory() const;

    long givenBuffer_ = 0;
    uint32_t frameIndex_ = 0;
    long registers_ = 0;  // 4096 dwords over the window
    long window_ = 0;     // 16 KB of bytes over the aperture
    uint32_t registerPhysical_ = 0;
    long lastPitch_ = -1;
    long lastFormat_ = -1;
    uint32_t frameRegisters_[4] = {0x3D00, 0x3D04, 0x3D08, 0x3D0C};
    uint32_t boardMemory_ = 0;
    RECT lastSource_{};
    RECT lastDestination_{};
    bool shown_ = false;
    uint32_t lastKey_ = 0;
};
