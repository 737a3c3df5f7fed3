/*
 * Drives a board's TV output through two owned objects, a CRTC2 and a TV encoder. SetStandard
 * comes first: it looks a name up, creates both objects and on success sets active_, without which
 * Control, Inquire, Pan and SelectBuffer answer kNoTv. SelectBuffer reads the core's description
 * of a buffer, combines it with the pan kept in geometry_ and hands the result to ProgramCrtc2,
 * which enables the output if it is still off. Control and Inquire carry numbered items to the two
 * objects. Shutdown releases hardware and buffers, after which a standard can be set again.
 */
#include "dualhead/tv/AuxiliaryDisplay.h"

#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "dualhead/OutputValues.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "dualhead/hardware/PreciseTimer.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/tv/TvEncoder.h"

namespace {

using namespace output_value;

constexpr long kItemDescription = 5028;
constexpr int32_t kDescriptionBytes = 100;
constexpr uint32_t kFormatBits = 0x23F00;
constexpr uint32_t kMonochrome = 0x200;
// The same number as kMonochrome (512 is 0x200), which lets ProgramCrtc2 pass a monochrome
// buffer's format bits on unchanged as the CRTC2 pixel format.
constexpr uint32_t kPlanarYuv = 512;
constexpr uint32_t kSecondFieldBit = 0x80000000u;
constexpr uint32_t kLutBit = 0x100;
constexpr long kChromaAttribute = 0x880204;
constexpr long kDefaultAttribute = 0x8802AC;
constexpr double kNeutralChroma = 128.0;
constexpr uint32_t kTvFlag = 0x200;
constexpr uint32_t kForceTvClock = 0x800000;
constexpr uint32_t kOtherClock = 0x400000;
constexpr uint32_t kLateRevision = 130;
constexpr uint32_t kFirstEnableSettleNs = 100000;

struct Standard {
    const char* name;
    uint32_t code;
    uint32_t width;
    uint32_t height;
};

// Several names share a code: Q_DEFAULT, Q_NTSC and Q_NTSC_YC all give 2. Past this lookup only
// the code and the size matter.
constexpr Standard kStandards[] = {
    {"Q_DEFAULT", 2, 640, 480},  {"Q_NTSC", 2, 640, 480},     {"Q_NTSC_YC", 2, 640, 480},
    {"Q_NTSC_RGB", 5, 640, 480}, {"Q_RS170", 1, 640, 480},    {"Q_PAL", 4, 768, 576},
    {"Q_PAL_YC", 4, 768, 576},   {"Q_PAL_RGB", 6, 768, 576},  {"Q_CCIR", 3, 768, 576},
};

// Compares without regard to ASCII case, so "q_pal" finds Q_PAL.
bool SameName(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) {
            return false;
        }
    }
    // The loop stops at the shorter name's end, so both must end here: Q_NTSC against Q_NTSC_YC
    // leaves a terminator against '_' and fails.
    return *a == *b;
}

const Standard* FindStandard(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const Standard& s : kStandards) {
        if (SameName(name, s.name)) {
            return &s;
        }
    }
    return nullptr;
}

// 295 is kUnknownItem, so callers get this class's own result code in place of the hardware
// objects' kUnknownValue.
uint32_t Mapped(uint32_t result) { return result == kUnknownValue ? 295 : result; }

// Bytes a pixel of a buffer format takes, from its format bits (packed or not); 0 when
// unknown.
uint32_t BytesPerPixel(uint32_t format, uint32_t elementBits) {
    constexpr uint32_t kFormatKind = 0x3F00;
    switch (format & kFormatKind) {
    case 0x200: return 1;
    case 0x1100: return 4;
    case 0x1000: return 3;
    case 0x0700:
    case 0x1C00: return 2;
    default: break;
    }
    // Rounds up to whole bytes, so 10 bits take 2; below 8 bits the size counts as unknown.
    return elementBits >= 8 ? (elementBits + 7) / 8 : 0;
}

}  // namespace

AuxiliaryDisplay::AuxiliaryDisplay(uint32_t outputType, VgaHeadContext* head,
                                   uint32_t frameBuffer, long allocationSystem)
    : outputType_(outputType), head_(head), frameBuffer_(frameBuffer),
      allocationSystem_(allocationSystem) {}

AuxiliaryDisplay::~AuxiliaryDisplay() { DestroyHardware(); }

// Takes ownership of both objects. The old pair is deleted first, so the objects already held must
// not be passed in again. Either argument being null leaves the display inactive.
void AuxiliaryDisplay::ReplaceHardware(Crtc2Interface* crtc2, TvEncoderInterface* encoder) {
    delete crtc2_;
    delete encoder_;
    crtc2_ = crtc2;
    encoder_ = encoder;
    active_ = crtc2_ != nullptr && encoder_ != nullptr;
}

// Leaves facts untouched when it returns false, which happens for a zero id or when the core gives
// no description.
bool AuxiliaryDisplay::Describe(long buffer, BufferFacts* facts) {
    int32_t words[kDescriptionBytes / 4] = {};
    // The first word carries the description's size into the call. 100 bytes make 25 words, which
    // covers the highest index read below, 21.
    words[0] = kDescriptionBytes;
    if (buffer == 0 || CoreBufInquire(buffer, kItemDescription, words) == 0) {
        return false;
    }
    facts->sizeX = static_cast<uint32_t>(words[1]);
    facts->sizeY = static_cast<uint32_t>(words[2]);
    facts->elementBits = static_cast<uint32_t>(words[4]);
    facts->attribute = static_cast<uint32_t>(words[6]);
    facts->format = static_cast<uint32_t>(words[7]);
    facts->pitch = static_cast<uint32_t>(words[16]);
    facts->address = static_cast<uint32_t>(words[21]);
    return true;
}

// Accepts one standard per session: once standard_ is set, further calls get kNoTv until Shutdown
// clears it.
uint32_t AuxiliaryDisplay::SetStandard(const char* name, uint32_t flags) {
    if (standard_ != 0) {
        return kNoTv;
    }
    const Standard* standard = FindStandard(name);
    if (standard == nullptr) {
        tvWidth_ = tvHeight_ = 0;
        standard_ = 0;
        return kNoTv;
    }
    tvWidth_ = standard->width;
    tvHeight_ = standard->height;
    standard_ = standard->code;
    // Without this flag the size and code are still recorded, so TvWidth and TvHeight answer, but
    // no hardware is made.
    if ((flags & kTvFlag) == 0) {
        return kNoTv;
    }
    const uint32_t result = CreateHardware(standard->code, flags);
    if (result != 0) {
        return result;
    }
    active_ = true;
    return 0;
}

// Makes the pair if there is none, then applies the standard to both. Either both objects exist
// afterwards or neither does.
uint32_t AuxiliaryDisplay::CreateHardware(uint32_t code, uint32_t flags) {
    // Objects put in place by ReplaceHardware skip this block and are simply given the standard.
    if (crtc2_ == nullptr && encoder_ == nullptr && (outputType_ == 2 || outputType_ == 5)) {
        uint32_t mode = 3;
        if (outputType_ == 2) {
            if (!IsNtscFamily(code)) {
                return kPalOnNtscOnly;
            }
        } else {
            const bool late =
                head_ != nullptr && head_->Chip().Revision == kLateRevision && IsPalFamily(code);
            // kOtherClock wins over kForceTvClock. Otherwise the NTSC family gets the TV clock by
            // itself, and the PAL family only on chip revision 130: with no flags, code 4 gives
            // mode 3 on that revision and mode 1 on others.
            const bool tvClock = (flags & kOtherClock) == 0 &&
                                 ((flags & kForceTvClock) != 0 || IsNtscFamily(code) || late);
            mode = tvClock ? 3 : 1;
        }
        if (head_ != nullptr) {
            crtc2_ = new (std::nothrow) Crtc2Controller(&head_->Chip(), mode);
            encoder_ = new (std::nothrow)
                TvEncoder(&head_->Chip(), static_cast<uint8_t>(outputType_ == 5 ? 3 : 2));
        }
    }
    if (crtc2_ != nullptr && encoder_ != nullptr) {
        appliedStandard_ = code;
        crtc2_->SetStandard(code);
        return Mapped(encoder_->SetStandard(code));
    }
    // One allocation may have succeeded alone; half a pair is useless, so it is dropped as well.
    delete crtc2_;
    delete encoder_;
    crtc2_ = nullptr;
    encoder_ = nullptr;
    return kNoTv;
}

// Each object is disabled before it is deleted, the encoder first because it shows what the CRTC2
// delivers. Clearing the pointers lets the destructor run after Shutdown without deleting twice.
void AuxiliaryDisplay::DestroyHardware() {
    if (encoder_ != nullptr) {
        encoder_->Disable();
        delete encoder_;
    }
    if (crtc2_ != nullptr) {
        crtc2_->Disable();
        delete crtc2_;
    }
    encoder_ = nullptr;
    crtc2_ = nullptr;
}

void AuxiliaryDisplay::Shutdown() {
    // The hardware stops reading the buffers before they go.
    if (active_) {
        DestroyHardware();
    }
    active_ = false;
    if (chroma_ != 0) {
        CoreBufFree(chroma_);
    }
    if (defaultBuffer_ != 0) {
        CoreBufFree(defaultBuffer_);
    }
    chroma_ = 0;
    chromaSizeX_ = chromaSizeY_ = 0;
    defaultBuffer_ = 0;
    selected_ = 0;
    // Zero is what makes SetStandard accept a name again.
    standard_ = 0;
}

// Keeps one chroma buffer, half as wide and half as high as the picture, and reuses it while it is
// large enough: 768 by 576 needs 384 by 288, which also serves 640 by 480.
bool AuxiliaryDisplay::EnsureChroma(uint32_t sizeX, uint32_t sizeY) {
    // A chroma buffer made for a smaller buffer would have the CRTC2 read past its end.
    if (chroma_ != 0 && chromaSizeX_ >= sizeX / 2 && chromaSizeY_ >= sizeY / 2) {
        return true;
    }
    // The id is cleared along with the buffer, so a failed allocation below cannot leave a freed
    // one in chroma_.
    if (chroma_ != 0) {
        CoreBufFree(chroma_);
        chroma_ = 0;
        chromaSizeX_ = chromaSizeY_ = 0;
    }
    long id = 0;
    if (CoreBufAllocBands(allocationSystem_, 1, static_cast<long>(sizeX / 2),
                          static_cast<long>(sizeY / 2), 8, kChromaAttribute, &id) == 0 ||
        id == 0) {
        return false;
    }
    // 128 is the middle of the 8-bit chroma range, which means no colour.
    CoreBufClear(id, kNeutralChroma);
    chroma_ = id;
    chromaSizeX_ = sizeX / 2;
    chromaSizeY_ = sizeY / 2;
    return true;
}

// Checks the buffer against the TV size and the current pan, and commits to geometry_ only when
// both fit. fieldItem 1037 picks field 1, 1038 field 2, and other values, such as the 0 passed by
// Pan, both fields.
uint32_t AuxiliaryDisplay::SelectBuffer(long buffer, long fieldItem) {
    if (!active_) {
        return kNoTv;
    }
    if (buffer == 0) {
        return 0;
    }
    BufferFacts facts{};
    if (!Describe(buffer, &facts)) {
        return kFrameRefused;
    }
    // Works on a copy, so a rejected buffer leaves the last accepted geometry in place; the copy
    // also carries the pan over.
    Geometry g = geometry_;
    g.field = fieldItem == 1037 ? 1 : fieldItem == 1038 ? 2 : static_cast<uint32_t>(kBothFields);
    const bool secondField = (facts.attribute & kSecondFieldBit) != 0;
    const bool monochrome = (facts.format & kFormatBits) == kMonochrome;
    uint32_t error = 0;
    if (monochrome && !secondField) {
        if (EnsureChroma(facts.sizeX, facts.sizeY)) {
            BufferFacts chroma{};
            if (Describe(chroma_, &chroma)) {
                // Both chroma planes hold the same constant, so one buffer serves for the two.
                // Addresses given to the CRTC2 are offsets from the frame buffer's start.
                g.plane1 = g.plane2 = chroma.address - frameBuffer_;
            }
        } else {
            error = kNoBuffer;
        }
    }
    if (!secondField) {
        // Remembered before the checks below, so that a later Pan can try a buffer again that the
        // present pan ruled out. A second-field buffer never becomes the selected one.
        selected_ = buffer;
        g.secondField = 0;
    } else {
        g.secondField = 1;
    }
    const int32_t panX = geometry_.panX;
    const int32_t panY = geometry_.panY;
    // The pan is compared with the size before it is subtracted, since the unsigned difference
    // would wrap. A 1024 wide buffer on a 640 wide TV allows panX up to 384; 385 leaves 639 and is
    // refused.
    if (facts.sizeX < tvWidth_ || facts.sizeY < tvHeight_) {
        error = kBufferTooSmall;
    } else if (panX < 0 || panY < 0 || static_cast<uint32_t>(panX) >= facts.sizeX ||
               static_cast<uint32_t>(panY) >= facts.sizeY ||
               facts.sizeX - static_cast<uint32_t>(panX) < tvWidth_ ||
               facts.sizeY - static_cast<uint32_t>(panY) < tvHeight_) {
        error = kPanOutside;
    }
    if (error != 0) {
        return error;
    }
    // The pan's bytes a pixel come from the format: a child of a wider buffer has a pitch
    // that is no multiple of its own width.
    const uint32_t bytes = BytesPerPixel(facts.format, facts.elementBits);
    g.sizeX = facts.sizeX;
    g.sizeY = facts.sizeY;
    g.tvWidth = tvWidth_;
    g.tvHeight = tvHeight_;
    g.standard = standard_;
    g.pitch = facts.pitch;
    g.format = facts.format & kFormatBits;
    // For an 8-bit buffer with pitch 1024, a pan of 16, 10 adds 16 + 10 * 1024 = 10256 bytes to
    // the buffer's own offset.
    g.start = bytes * static_cast<uint32_t>(panX) + static_cast<uint32_t>(panY) * facts.pitch +
              facts.address - frameBuffer_;
    geometry_ = g;
    return ProgramCrtc2(g);
}

// Sends format and pitch only when they differ from what the CRTC2 holds, and stops at the first
// refusal, with earlier settings already in effect.
uint32_t AuxiliaryDisplay::ProgramCrtc2(const Geometry& g) {
    if (g.secondField == 0) {
        if (crtc2_->PixelFormat() != g.format && Mapped(crtc2_->SetPixelFormat(g.format)) != 0) {
            return kFrameRefused;
        }
        if (crtc2_->Pitch() != g.pitch && Mapped(crtc2_->SetPitch(g.pitch)) != 0) {
            return kFrameRefused;
        }
        // Reads the pixel format back, so it has to follow the format change above.
        if (crtc2_->PixelFormat() == kPlanarYuv && crtc2_->Plane1Address() != g.plane1 &&
            (crtc2_->SetPlane1Address(g.plane1) != 0 || crtc2_->SetPlane2Address(g.plane2) != 0)) {
            return kFrameRefused;
        }
        if (crtc2_->SetStartAddress(g.start, g.field) != 0) {
            return kFrameRefused;
        }
    } else if (crtc2_->PixelFormat() == kPlanarYuv && (g.format & kMonochrome) != 0) {
        // A second field only adds to a picture already running as planar YUV, so a first-field
        // buffer must have been selected before it.
        if (crtc2_->IsEnabled() == 0 || crtc2_->SetSecondFieldStart(g.start) != 0) {
            return kFrameRefused;
        }
    } else {
        return kFrameRefused;
    }
    if (crtc2_->IsEnabled() == 0) {
        return Mapped(Enable());
    }
    return 0;
}

// Starts the CRTC2 and then the encoder; if the CRTC2 refuses, the encoder is left alone.
uint32_t AuxiliaryDisplay::Enable() {
    const uint32_t result = crtc2_->Enable();
    if (result == 0) {
        if (!firstEnableDone_) {
            // The first enable settles only after the CRTC2 has been switched once more.
            PreciseTimer timer;
            timer.StartAndWait(kFirstEnableSettleNs);
            crtc2_->Disable();
            crtc2_->Enable();
            firstEnableDone_ = true;
        }
        // The result is not passed on: an encoder that is already on answers 1, which is no
        // failure here.
        encoder_->Enable();
    }
    return result;
}

// The pan is stored even with no buffer selected and then applies to the next SelectBuffer, where
// its upper limits are checked. Until then only negative values are reported.
uint32_t AuxiliaryDisplay::Pan(long x, long y) {
    if (!active_) {
        return kNoTv;
    }
    geometry_.panX = static_cast<int32_t>(x);
    geometry_.panY = static_cast<int32_t>(y);
    BufferFacts facts{};
    if (selected_ != 0 && Describe(selected_, &facts) && facts.format != 0) {
        return SelectBuffer(selected_, 0);
    }
    // The core no longer describes this buffer, so it is forgotten.
    selected_ = 0;
    return x < 0 || y < 0 ? kPanOutside : 0;
}

// Takes a buffer of 16 entries of 32 bits with the LUT attribute. A refused entry ends the load,
// and the entries before it stay written.
uint32_t AuxiliaryDisplay::LoadLut(long buffer) {
    BufferFacts facts{};
    if (!Describe(buffer, &facts) || facts.sizeX != 16 || facts.elementBits != 32 ||
        (facts.attribute & kLutBit) == 0) {
        return kBadLut;
    }
    uint32_t entries[16] = {};
    if (CoreBufGet1d(buffer, 0, 16, entries) == 0) {
        return kBadLut;
    }
    const uint32_t count = crtc2_->LutSize() < 16 ? crtc2_->LutSize() : 16;
    for (uint32_t i = 0; i < count; ++i) {
        // Only the low 24 bits are passed: 0xFF102030 becomes 0x102030.
        const uint32_t result = crtc2_->SetLutEntry(i, entries[i] & 0xFFFFFF);
        if (result != 0) {
            return Mapped(result);
        }
    }
    return 0;
}

// For 1037, 1038 and 1044 the value is a buffer id. These return this class's own results; the
// other items go through ApplyControl and have theirs mapped.
uint32_t AuxiliaryDisplay::Control(long item, long value) {
    if (!active_) {
        return kNoTv;
    }
    switch (item) {
    case 1044: return LoadLut(value);
    case 1037:
    case 1038: return SelectBuffer(value, item);
    default: break;
    }
    return Mapped(ApplyControl(item, value));
}

uint32_t AuxiliaryDisplay::ApplyControl(long item, long value) {
    const int32_t v = static_cast<int32_t>(value);
    switch (item) {
    case 1025:
        if (v == kDisable) {
            crtc2_->Disable();
            encoder_->Disable();
            return 0;
        }
        if (v == kEnable || v == kDefault) {
            return Enable();
        }
        return kRefused;
    case 1026: return encoder_->SetOutputFormat(static_cast<uint32_t>(v));
    case 1028: {
        // Other output types accept this item and ignore it.
        if (outputType_ != 5) {
            return 0;
        }
        // The value packs two halves: the low one, 22 or 23, picks the setting and the high one is
        // its argument. 0x00050016 has 22 below and passes 5 as the low half value. Turning one
        // setting on turns the other off.
        const uint32_t half = static_cast<uint32_t>(v) >> 16;
        if ((v & 0xFFFF) == 22 && v != kDefault && v != kDisable) {
            crtc2_->SetLowHalfValue(kEnable, half);
            crtc2_->SetHighHalfValue(kDisable, 0);
            return 0;
        }
        if ((v & 0xFFFF) == 23 && v != kDefault && v != kDisable) {
            crtc2_->SetLowHalfValue(kDisable, 0);
            crtc2_->SetHighHalfValue(kEnable, half);
            return 0;
        }
        if (v == kDefault || v == kDisable) {
            crtc2_->SetLowHalfValue(kDisable, 0);
            crtc2_->SetHighHalfValue(kDisable, 0);
            return 0;
        }
        return kUnknownItem;
    }
    case 1029: return encoder_->SetControl1029(v);
    case 1030: return encoder_->SetControl1030(v);
    case 1031:
        // The filter can be set only while output format 8 is in use.
        if (encoder_->OutputFormat() != 8) {
            return kUnknownItem;
        }
        return encoder_->SetFilterMode(v);
    case 1039: return encoder_->SetContrast(static_cast<uint32_t>(v));
    case 1040: return encoder_->SetBrightness(static_cast<uint32_t>(v));
    case 1041: return encoder_->SetSaturation(static_cast<uint32_t>(v));
    case 1042: return encoder_->SetHue(static_cast<uint32_t>(v));
    case 1043: return crtc2_->SetDataControlBit3(v);
    case 1046: return crtc2_->SetDataControlMode(v);
    case 1047: return crtc2_->SetEnableState(v);
    case 1048: {
        if (outputType_ != 5) {
            return 0;
        }
        const uint32_t mode = v == kDefault ? 3 : static_cast<uint32_t>(v);
        if (mode != 1 && mode != 3 && mode != 4) {
            return kUnknownItem;
        }
        crtc2_->SetClockMode(mode);
        if (mode == 4) {
            // Mode 4 needs the variant timing in both objects, so the last applied standard is
            // sent again with the variant flag. appliedStandard_ itself stays plain.
            const uint32_t code = appliedStandard_ | kStandardVariant;
            crtc2_->SetStandard(code);
            return encoder_->SetStandard(code);
        }
        return 0;
    }
    default: break;
    }
    return kUnknownItem;
}

// value must point to a long, as it is written without a test; it is left alone when the display
// is inactive.
uint32_t AuxiliaryDisplay::Inquire(long item, long* value) {
    if (!active_) {
        return kNoTv;
    }
    // The default buffer is made on the first inquiry, at the TV's size, and shown at once. Later
    // inquiries return the same id.
    if (item == 1045) {
        if (defaultBuffer_ == 0) {
            long id = 0;
            if (CoreBufAllocBands(allocationSystem_, 1, static_cast<long>(tvWidth_),
                                  static_cast<long>(tvHeight_), 8, kDefaultAttribute, &id) == 0 ||
                id == 0) {
                *value = 0;
                return kNoBuffer;
            }
            defaultBuffer_ = id;
            SelectBuffer(id, 0);
        }
        *value = defaultBuffer_;
        return 0;
    }
    const uint32_t result = InquireHardware(item, value);
    // The result is tested first because an unknown item leaves *value unwritten.
    if (result == kUnknownItem || result == kUnknownValue ||
        static_cast<uint32_t>(*value) == kUnknownValue) {
        *value = 0;
        return kUnknownItem;
    }
    return result;
}

// Items 1028, 1043 and 1048 can be set but not read back, so they end as kUnknownItem.
uint32_t AuxiliaryDisplay::InquireHardware(long item, long* value) {
    switch (item) {
    // Counts as enabled only when both objects are on.
    case 1025:
        *value = crtc2_->IsEnabled() != 0 && encoder_->IsEnabled() ? kEnable : kDisable;
        return 0;
    case 1026: *value = static_cast<long>(encoder_->OutputFormat()); return 0;
    case 1029: *value = static_cast<long>(encoder_->GetControl1029()); return 0;
    case 1030: *value = static_cast<long>(encoder_->GetControl1030()); return 0;
    case 1031: *value = static_cast<long>(encoder_->GetFilterMode()); return 0;
    case 1039: *value = encoder_->GetContrast(); return 0;
    case 1040: *value = encoder_->GetBrightness(); return 0;
    case 1041: *value = encoder_->GetSaturation(); return 0;
    case 1042: *value = encoder_->GetHue(); return 0;
    case 1046: *value = crtc2_->DataMode(); return 0;
    case 1047: *value = crtc2_->GetEnableState(); return 0;
    default: break;
    }
    return kUnknownItem;
}
