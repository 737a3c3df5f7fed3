// The TV output of a dual-head board: it owns the board's second CRTC and its TV encoder,
// chooses a video standard by name, shows buffers of the board's frame buffer on the TV with
// pan and field selection (8-bit monochrome buffers as planar YUV with neutral chroma), and
// carries the TV output's items 1025 to 1048 to the two hardware objects.
#pragma once

#include <cstdint>

class Crtc2Interface;
class TvEncoderInterface;
class VgaHeadContext;

class AuxiliaryDisplay {
public:
    // Results.
    static constexpr uint32_t kNoBuffer = 245;
    static constexpr uint32_t kPalOnNtscOnly = 259;
    static constexpr uint32_t kBadLut = 267;
    static constexpr uint32_t kNoTv = 292;
    static constexpr uint32_t kRefused = 294;
    static constexpr uint32_t kUnknownItem = 295;
    static constexpr uint32_t kFrameRefused = 296;
    static constexpr uint32_t kBufferTooSmall = 297;
    static constexpr uint32_t kPanOutside = 298;

    // Geometry as ProgramCrtc2 takes it.
    struct Geometry {
        uint32_t sizeX, sizeY;
        int32_t panX, panY;
        uint32_t tvWidth, tvHeight;
        uint32_t standard;
        uint32_t pitch;
        uint32_t format;
        uint32_t start;
        uint32_t plane1, plane2;
        uint32_t secondField;
        uint32_t field;
    };

    AuxiliaryDisplay(uint32_t outputType, VgaHeadContext* head, uint32_t frameBuffer,
                     long allocationSystem);
    // Disables and deletes the hardware objects.
    ~AuxiliaryDisplay();
    AuxiliaryDisplay(const AuxiliaryDisplay&) = delete;
    AuxiliaryDisplay& operator=(const AuxiliaryDisplay&) = delete;

    uint32_t SetStandard(const char* name, uint32_t flags);
    // Frees the buffers this object made and the hardware.
    void Shutdown();
    uint32_t SelectBuffer(long buffer, long fieldItem);
    uint32_t Control(long item, long value);
    uint32_t Inquire(long item, long* value);
    uint32_t Pan(long x, long y);

    bool Active() const { return active_; }
    uint32_t TvWidth() const { return tvWidth_; }
    uint32_t TvHeight() const { return tvHeight_; }
    long ChromaBuffer() const { return chroma_; }
    long DefaultBuffer() const { return defaultBuffer_; }
    Crtc2Interface* Crtc2() const { return crtc2_; }
    TvEncoderInterface* Encoder() const { return encoder_; }
    // Puts hardware objects (owned from now on) in place of the board's, for tests that
    // record what reaches them.
    void ReplaceHardware(Crtc2Interface* crtc2, TvEncoderInterface* encoder);

private:
    // The words of the core's buffer description (item 5028) the output reads.
    struct BufferFacts {
        uint32_t sizeX, sizeY, elementBits, attribute, format, pitch, address;
    };
    static bool Describe(long buffer, BufferFacts* facts);

    uint32_t CreateHardware(uint32_t code, uint32_t flags);
    void DestroyHardware();
    uint32_t ProgramCrtc2(const Geometry& geometry);
    uint32_t ApplyControl(long item, long value);
    uint32_t InquireHardware(long item, long* value);
    uint32_t Enable();
    uint32_t LoadLut(long buffer);
    // A chroma buffer for a monochrome buffer of that size; false when none could be made.
    bool EnsureChroma(uint32_t sizeX, uint32_t sizeY);

    Crtc2Interface* crtc2_ = nullptr;
    TvEncoderInterface* encoder_ = nullptr;
    uint32_t outputType_;
    uint32_t appliedStandard_ = 2;
    VgaHeadContext* head_;
    bool firstEnableDone_ = false;
    uint32_t tvWidth_ = 0;
    uint32_t tvHeight_ = 0;
    uint32_t standard_ = 0;
    uint32_t frameBuffer_;
    bool active_ = false;
    long chroma_ = 0;
    uint32_t chromaSizeX_ = 0;
    uint32_t chromaSizeY_ = 0;
    long defaultBuffer_ = 0;
    long selected_ = 0;
    long allocationSystem_;
    Geometry geometry_{};
};
