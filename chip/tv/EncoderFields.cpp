// Multi-byte fields of the common registers, and the writers of register sets 1 and 2.
#include "chip/core/ChipContext.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/tv/TvRegisterSets.h"

namespace {

// Converts between 32-bit words and the encoder's byte registers, and writes whole register sets.
// A place table gives each word of a set its first register and its width; WriteSet walks the
// table, packs each word with PackEncoderField and sends the bytes through EncoderWriteRegs.
// UnpackEncoderField is the inverse of the packing.
struct FieldPlace {
    uint8_t reg;
    uint8_t width;
};

// Entry i places Words[i], so the order here must follow the order of the words in the set.
constexpr FieldPlace kSet1Places[19] = {
    {0, 32}, {4, 8},  {44, 8},  {8, 8},   {10, 8},  {9, 8},  {41, 8},
    {49, 11}, {23, 10}, {11, 8}, {12, 8},  {53, 8},  {16, 10}, {14, 10},
    {30, 10}, {32, 8}, {34, 8},  {37, 8},  {52, 8},
};

// Register 53 is in both sets; set 2 is written last, so its value stands.
constexpr FieldPlace kSet2Places[27] = {
    {51, 8}, {25, 8}, {18, 8}, {59, 8}, {19, 8}, {57, 8}, {29, 8}, {58, 8},  {36, 8},
    {20, 8}, {21, 8}, {22, 8}, {45, 15}, {47, 15}, {26, 8}, {27, 8}, {28, 8}, {35, 8},
    {38, 8}, {40, 8}, {39, 8}, {33, 8}, {42, 10}, {53, 8}, {60, 10}, {55, 8}, {56, 8},
};

// The low part's bits for each two-register width.
uint32_t LowBits(uint32_t width) {
    // The result is the width less 8; 0 marks a width that does not span two registers, and
    // callers test for it.
    switch (width) {
    case 10: return 2;
    case 11: return 3;
    case 15: return 7;
    case 16: return 8;
    default: return 0;
    }
}

ChipStatus WriteSet(ChipContext* context, const FieldPlace* places, const uint32_t* words,
                    int count) {
    // Stops at the first error; registers already written keep their new values.
    for (int i = 0; i < count && !IsChipError(context->Status); ++i) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        PackEncoderField(words[i], places[i].width, bytes);
        EncoderWriteRegs(context, places[i].reg, bytes,
                         static_cast<uint8_t>(EncoderFieldBytes(places[i].width)));
    }
    return context->Status;
}

}  // namespace

uint32_t EncoderFieldBytes(uint32_t width) {
    if (width == 8) {
        return 1;
    }
    if (width == 32) {
        return 4;
    }
    return LowBits(width) != 0 ? 2 : 0;
}

void PackEncoderField(uint32_t value, uint32_t width, uint8_t* bytes) {
    if (width == 8) {
        bytes[0] = static_cast<uint8_t>(value);
    } else if (width == 32) {
        for (int i = 0; i < 4; ++i) {
            // The highest byte goes to the lowest register: 0x12345678 is stored as 0x12, 0x34,
            // 0x56, 0x78.
            bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    } else if (const uint32_t low = LowBits(width)) {
        // The first register takes the upper eight bits, the next one the rest: 0x2A7 at width 10
        // gives 0xA9 and 3. Bits above the width are lost.
        bytes[0] = static_cast<uint8_t>(value >> low);
        bytes[1] = static_cast<uint8_t>(value & ((1u << low) - 1));
    }
}

// Unused upper bits of the second byte are masked off, so 0xA9 and 0xFF at width 10 still give
// 0x2A7. An unknown width leaves value as it was.
void UnpackEncoderField(const uint8_t* bytes, uint32_t width, uint32_t* value) {
    if (width == 8) {
        *value = bytes[0];
    } else if (width == 32) {
        *value = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
                 bytes[3];
    } else if (const uint32_t low = LowBits(width)) {
        *value = uint32_t{bytes[0]} << low | (bytes[1] & ((1u << low) - 1));
    }
}

ChipStatus EncoderWriteRegisterSet1(ChipContext* context, const TvRegisterSet1* set) {
    return WriteSet(context, kSet1Places, set->Words, 19);
}

ChipStatus EncoderWriteRegisterSet2(ChipContext* context, const TvRegisterSet2* set) {
    return WriteSet(context, kSet2Places, set->Words, 27);
}
