// The register writes of each picture setting. Those of settings 0, 2, 3/4, 5 and 7 go to the
// common registers through EncoderWriteRegs and so serve the integrated encoder too; flag bit
// 0 and settings 1 and 6 reach registers that only the external encoder has.
#include <algorithm>

#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/service/TvSupport.h"

namespace {

// Turns picture setting words into register values, one function for each setting or flag. Most
// take the new value from the caller's settings array, but the level flag and the variant also use
// the words kept in context->TvPictureSettings, so what was kept earlier affects what they write.
// The window and setting 6 first fetch table records and stop if one is absent. None of these
// functions stores a setting; they report through the context's status, by which the caller
// decides whether to keep it.
constexpr uint32_t kFlagBit0 = 1u << 0;
constexpr uint32_t kFlagSubcarrier = 1u << 1;
constexpr uint32_t kFlagLevelsOff = 1u << 2;
constexpr uint8_t k8DBit3 = 1u << 3;
constexpr uint8_t k8DBit2 = 1u << 2;
constexpr uint32_t kSubcarrierAlt = 0x21F072CC;
constexpr uint32_t kSubcarrier60Hz = 0x21F07C1F;
constexpr uint8_t kSetting1Values[3] = {0x00, 0xB1, 0xA2};
constexpr uint32_t kSetting6Narrow = 10;
constexpr uint32_t kVariantWide = 2;
constexpr uint32_t kReg41Wide = 6;

void WriteCommon8(ChipContext* context, uint8_t reg, uint32_t value) {
    // Only the low 8 bits reach the register; a larger value is cut without an error.
    const uint8_t byte = static_cast<uint8_t>(value);
    EncoderWriteRegs(context, reg, &byte, 1);
}

void WriteCommon10(ChipContext* context, uint8_t reg, uint32_t value) {
    // The field takes two consecutive registers, the most significant part in the first.
    uint8_t bytes[2] = {0, 0};
    PackEncoderField(value, 10, bytes);
    EncoderWriteRegs(context, reg, bytes, 2);
}

void WriteLevels(ChipContext* context, uint32_t level) {
    WriteCommon8(context, kTvReg32, level);
    WriteCommon8(context, kTvReg34, level);
}

}  // namespace

ChipStatus TvWriteFlagBit0(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool on = (settings[0] & kFlagBit0) != 0;
    // Register 0x8D is shared with setting 6, which works on bit 2, so the mask passed here leaves
    // out bit 3 alone.
    ExtUpdate(context, kExtControl8D, static_cast<uint8_t>(~k8DBit3), on ? k8DBit3 : 0);
    return context->Status;
}

ChipStatus TvWriteSubcarrier(ChipContext* context, const uint32_t* settings) {
    // Standards other than 1 return without an error and without a write, so the flag word can
    // still be kept for them.
    if (IsChipError(context->Status) || context->TvStandard != 1) {
        return context->Status;
    }
    uint8_t bytes[4] = {};
    PackEncoderField((settings[0] & kFlagSubcarrier) != 0 ? kSubcarrierAlt : kSubcarrier60Hz, 32,
                     bytes);
    return EncoderWriteRegs(context, kTvRegSubcarrier, bytes, 4);
}

ChipStatus TvWriteLevelByFlags(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // With the flag clear, the level comes from the kept word and not from settings[2]; this
    // brings the old level back when the flag is switched off again.
    WriteLevels(context,
                (settings[0] & kFlagLevelsOff) != 0 ? 0 : context->TvPictureSettings[2]);
    return context->Status;
}

ChipStatus TvWriteSetting1(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // sizeof serves as the element count because the values are single bytes. Settings 0, 1 and 2
    // give 0x00, 0xB1 and 0xA2; 3 and above are refused before any write.
    if (settings[1] >= sizeof kSetting1Values) {
        return SetStatus(context, kTvSetting1Unknown);
    }
    ExtWrite(context, kExtSetting1, kSetting1Values[settings[1]]);
    return context->Status;
}

ChipStatus TvWriteLevelSetting(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // While the flag holds the levels at 0, the new level is not written, yet the status stays
    // good and TvSetPictureSettings keeps it. TvWriteLevelByFlags applies it once the flag is
    // cleared.
    if ((settings[0] & kFlagLevelsOff) == 0) {
        WriteLevels(context, settings[2]);
    }
    return context->Status;
}

ChipStatus TvWriteSetting5(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    WriteCommon8(context, kTvReg37, settings[5]);
    return context->Status;
}

// Places a window between c[0] and c[1], with settings 3 and 4 scaled as fractions of their
// maximum for the standard and encoder kind. With c = {200, 800, 20, 30, 5} and both settings at
// half their maximum, the centre is 550 / 2 + 200 = 475 and the half width 270 / 2 + 30 = 165, so
// the window runs from 310 to 640.
ChipStatus TvWriteWindow(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t c[5] = {};
    uint32_t most[kTvSettings] = {};
    if (IsChipError(TvLookupControlRecord(context, context->TvStandard, c)) ||
        IsChipError(TvGetPictureSettings(context, most, context->TvStandard, kTvWhichMaximum))) {
        return context->Status;
    }
    if (most[3] == 0 || most[4] == 0) {
        return context->Status;  // no table has such a maximum; nothing to scale by
    }
    const uint32_t centre = (c[1] - c[3] - c[2] - c[0]) * settings[3] / most[3] + c[0];
    // A width setting of 0 still leaves a half width of c[3]; the maximum gives half the distance
    // from c[0] to c[1].
    const uint32_t half = (((c[1] - c[0]) >> 1) - c[3]) * settings[4] / most[4] + c[3];
    int32_t end = std::min(static_cast<int32_t>(centre + half), static_cast<int32_t>(c[1]));
    // The subtraction can go below zero in unsigned arithmetic; the cast makes it negative again,
    // so that max picks c[0]. In the example above, position 0 gives 200 - 165 = 35, which is
    // raised to 200.
    int32_t start = std::max(static_cast<int32_t>(centre - half), static_cast<int32_t>(c[0]));
    int32_t first = static_cast<int32_t>(c[0]);
    // The offset is added after the limits are applied, so the three values move together and the
    // window keeps its width.
    if (settings[7] == 0) {
        const int32_t offset = static_cast<int32_t>(c[4]);
        start += offset;
        end += offset;
        first += offset;
    }
    WriteCommon10(context, kTvRegLevels, static_cast<uint32_t>(first));
    WriteCommon10(context, kTvRegLevels14, static_cast<uint32_t>(start));
    WriteCommon10(context, kTvRegLevels30, static_cast<uint32_t>(end));
    return context->Status;
}

ChipStatus TvWriteWindowChecked(ChipContext* context, const uint32_t* settings) {
    return TvWriteWindow(context, settings);
}

ChipStatus TvWriteSetting6(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t f[14] = {};
    if (IsChipError(TvLookupSetting6Record(context, static_cast<uint8_t>(settings[6]), f))) {
        return context->Status;
    }
    const uint32_t key = settings[6];
    // f[1] is spread over three registers: its bit 2 goes to 0x87, bit 1 to 0x88 and bit 0 to
    // 0x89, each moved up by 3. For 0x87, f[3] = 1, f[1] = 4 and f[4] = 3 give (2 | 4) << 3 | 3 =
    // 0x33. Keys below 10 also set the top bit of 0x83.
    const uint8_t bytes[9] = {
        static_cast<uint8_t>(key < kSetting6Narrow ? (f[6] & 0x7F) | 0x80 : f[6] & 0x7F),
        static_cast<uint8_t>(f[10]),
        static_cast<uint8_t>(f[13]),
        static_cast<uint8_t>(f[0] << 4 | (f[2] & 0x0F)),
        static_cast<uint8_t>(((f[3] * 2) | (f[1] & 4)) << 3 | (f[4] & 7)),
        static_cast<uint8_t>(((f[7] * 2) | (f[1] & 2)) << 3 | (f[8] & 7)),
        static_cast<uint8_t>(((f[11] * 2) | (f[1] & 1)) << 3 | (f[12] & 7)),
        static_cast<uint8_t>(f[5]),
        static_cast<uint8_t>(f[9]),
    };
    for (uint8_t i = 0; i < sizeof bytes; ++i) {
        ExtWrite(context, static_cast<uint8_t>(kExtSetting6First + i), bytes[i]);
    }
    // Keys 0 and 10 clear bit 2 of register 0x8D; other keys set it.
    const bool plain = key == 0 || key == kSetting6Narrow;
    ExtUpdate(context, kExtControl8D, static_cast<uint8_t>(~k8DBit2), plain ? 0 : k8DBit2);
    return context->Status;
}

ChipStatus TvApplySet2Variant(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t standard = context->TvStandard;
    TvRegisterSet2 set2{};
    TvLookupRegisterSet2(context, standard, static_cast<uint8_t>(settings[7]), &set2);
    EncoderWriteRegisterSet2(context, &set2);
    // Uses the kept settings, not the caller's array, so a new position or width must have been
    // kept before this call.
    TvWriteWindow(context, context->TvPictureSettings);
    TvRegisterSet1 set1{};
    TvLookupRegisterSet1(context, standard, &set1);
    // The value starts from the table word and not from the register, so repeated calls do not add
    // 6 again and again.
    uint32_t value = set1.Words[6];
    if (settings[7] >= kVariantWide && standard == 1) {
        value += kReg41Wide;
    }
    WriteCommon8(context, kTvReg41, value);
    return context->Status;
}
