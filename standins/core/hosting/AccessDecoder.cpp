/*
 * Decoding is one forward pass of a bounds-checked cursor over prefixes, opcode, ModRM, SIB,
 * displacement and immediate, and it fails as soon as a byte is missing or a form is not
 * supported. The opcode fixes direction and widths, then ModRM selects the register and the memory
 * address, computed from the register values passed in. The register helpers serve the step after
 * decoding: a store's source is read with ReadRegister, while a load's raw memory value goes
 * through ExtendLoaded and then WriteRegister. No state outlives a call.
 */
#include "standins/core/hosting/AccessDecoder.h"

namespace standin::hosting {
namespace {

constexpr uint8_t kOperandSize = 0x66;
constexpr uint8_t kTwoByte = 0x0F;
// The longest instruction the processor executes; no decoded one comes near it.
constexpr size_t kMaxLength = 15;

// Walks the instruction's bytes without reading past `available`.
class Cursor {
public:
    // The cap ends a run of 66 prefixes after fifteen bytes, even when more are readable.
    Cursor(const uint8_t* code, size_t available)
        : code_(code), available_(available < kMaxLength ? available : kMaxLength) {}

    bool Byte(uint8_t* value) {
        if (at_ >= available_) {
            return false;
        }
        *value = code_[at_++];
        return true;
    }
    // Assembles low byte first: 78 56 34 12 gives 0x12345678. On failure part of the field is
    // already consumed, so the decode has to be abandoned.
    bool Little(int bytes, uint32_t* value) {
        uint32_t result = 0;
        for (int k = 0; k < bytes; ++k) {
            uint8_t b = 0;
            if (!Byte(&b)) {
                return false;
            }
            result |= uint32_t{b} << (8 * k);
        }
        *value = result;
        return true;
    }
    int Length() const { return static_cast<int>(at_); }

private:
    const uint8_t* code_;
    size_t available_;
    size_t at_ = 0;
};

// The cases follow the instruction encoding's numbering, which differs from the field order in
// CONTEXT, so indexing into the structure could not replace the switch.
uint32_t Full(const CONTEXT& r, int number) {
    switch (number & 7) {
    case 0: return r.Eax;
    case 1: return r.Ecx;
    case 2: return r.Edx;
    case 3: return r.Ebx;
    case 4: return r.Esp;
    case 5: return r.Ebp;
    case 6: return r.Esi;
    default: return r.Edi;
    }
}

DWORD* FullSlot(CONTEXT* r, int number) {
    switch (number & 7) {
    case 0: return &r->Eax;
    case 1: return &r->Ecx;
    case 2: return &r->Edx;
    case 3: return &r->Ebx;
    case 4: return &r->Esp;
    case 5: return &r->Ebp;
    case 6: return &r->Esi;
    default: return &r->Edi;
    }
}

// The memory operand of a ModRM byte and what follows it (SIB, displacement); false for a
// register operand (mod 11), which cannot have faulted on memory.
bool MemoryOperand(Cursor* cursor, uint8_t modrm, const CONTEXT& r, uint32_t* address) {
    // Example: 8B 44 8E 10 has ModRM 44 (mod 1, rm 4) and SIB 8E (scale 2, index ECX, base ESI).
    // With ESI 0x1000 and ECX 3 the address is 0x1000 + (3 << 2) + 0x10 = 0x101C.
    const int mod = modrm >> 6;
    const int rm = modrm & 7;
    if (mod == 3) {
        return false;
    }
    uint32_t base = 0;
    bool absolute = false;  // a disp32 in place of a base register
    // rm 4 announces a SIB byte instead of naming ESP; ESP can be a base only through the SIB.
    if (rm == 4) {
        uint8_t sib = 0;
        if (!cursor->Byte(&sib)) {
            return false;
        }
        const int scale = sib >> 6;
        const int index = (sib >> 3) & 7;
        const int baseRegister = sib & 7;
        if (index != 4) {  // 100: no index
            base = Full(r, index) << scale;
        }
        // Only mod 0 drops the base; with mod 1 or 2 the same number means EBP. A scaled index
        // already in `base` still counts.
        if (baseRegister == 5 && mod == 0) {
            absolute = true;
        } else {
            base += Full(r, baseRegister);
        }
    } else if (rm == 5 && mod == 0) {
        absolute = true;
    } else {
        base = Full(r, rm);
    }
    uint32_t displacement = 0;
    if (absolute || mod == 2) {
        if (!cursor->Little(4, &displacement)) {
            return false;
        }
    } else if (mod == 1) {
        uint32_t byte = 0;
        if (!cursor->Little(1, &byte)) {
            return false;
        }
        // Sign-extended so that the unsigned sum wraps into a subtraction: F8 becomes 0xFFFFFFF8,
        // which moves the address 8 bytes down.
        displacement = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
    }
    *address = base + displacement;
    return true;
}

}  // namespace

bool DecodeAccess(const uint8_t* code, size_t available, const CONTEXT& registers,
                  DecodedAccess* out) {
    Cursor cursor(code, available);
    DecodedAccess access;
    bool operandSize = false;
    uint8_t opcode = 0;
    if (!cursor.Byte(&opcode)) {
        return false;
    }
    // Repeated 66 prefixes mean one; any other prefix (segment, lock, repeat, address size)
    // changes the access in ways the register ranges never see.
    while (opcode == kOperandSize) {
        operandSize = true;
        if (!cursor.Byte(&opcode)) {
            return false;
        }
    }
    // Settled before the opcode is interpreted, because the prefix changes the size of the
    // register, the memory operand and the C7 immediate alike.
    const int wide = operandSize ? 2 : 4;
    bool twoByte = false;
    if (opcode == kTwoByte) {
        twoByte = true;
        if (!cursor.Byte(&opcode)) {
            return false;
        }
    }
    if (twoByte) {
        switch (opcode) {
        case 0xB6: access.width = 1; access.extension = Extension::kZero; break;
        case 0xB7: access.width = 2; access.extension = Extension::kZero; break;
        case 0xBE: access.width = 1; access.extension = Extension::kSign; break;
        case 0xBF: access.width = 2; access.extension = Extension::kSign; break;
        default: return false;
        }
        access.registerWidth = wide;
    } else {
        switch (opcode) {
        case 0x88: access.width = 1; access.write = true; break;
        case 0x89: access.width = wide; access.write = true; break;
        case 0x8A: access.width = 1; break;
        case 0x8B: access.width = wide; break;
        case 0xC6: access.width = 1; access.write = true; access.immediate = true; break;
        case 0xC7: access.width = wide; access.write = true; access.immediate = true; break;
        default: return false;
        }
        access.registerWidth = access.width;
    }
    uint8_t modrm = 0;
    if (!cursor.Byte(&modrm)) {
        return false;
    }
    access.reg = (modrm >> 3) & 7;
    if (access.immediate && access.reg != 0) {
        return false;  // C6 /1..7 and C7 /1..7 are no moves
    }
    if (!MemoryOperand(&cursor, modrm, registers, &access.address)) {
        return false;
    }
    // The immediate follows the displacement, so the cursor stands on it only once MemoryOperand
    // has succeeded.
    if (access.immediate) {
        if (!cursor.Little(access.width, &access.value)) {
            return false;
        }
        access.registerWidth = 0;
    }
    // Counts from `code`, prefixes included, so the trap can add it to Eip to resume at the next
    // instruction.
    access.length = cursor.Length();
    *out = access;
    return true;
}

// Byte numbers 4 to 7 are the second byte of registers 0 to 3: with EAX 0x11223344, number 0 reads
// 0x44 and number 4 reads 0x33.
uint32_t ReadRegister(const CONTEXT& registers, int number, int width) {
    if (width == 1) {
        const uint32_t full = Full(registers, number & 3);
        return (number & 4) != 0 ? (full >> 8) & 0xFF : full & 0xFF;
    }
    const uint32_t full = Full(registers, number);
    return width == 2 ? full & 0xFFFF : full;
}

// Example: writing 0xAB to byte register 7 (BH) with EBX 0x11223344 leaves 0x1122AB44.
void WriteRegister(CONTEXT* registers, int number, int width, uint32_t value) {
    if (width == 1) {
        DWORD* slot = FullSlot(registers, number & 3);
        const int shift = (number & 4) != 0 ? 8 : 0;
        *slot = (*slot & ~(0xFFu << shift)) | ((value & 0xFF) << shift);
        return;
    }
    DWORD* slot = FullSlot(registers, number);
    *slot = width == 2 ? (*slot & 0xFFFF0000u) | (value & 0xFFFF) : value;
}

uint32_t ExtendLoaded(const DecodedAccess& access, uint32_t loaded) {
    // Width 4 is a case of its own because shifting a 32-bit value by 32 is undefined.
    const uint32_t mask = access.width == 4 ? 0xFFFFFFFFu : (1u << (8 * access.width)) - 1;
    uint32_t value = loaded & mask;
    if (access.extension == Extension::kSign && access.width < 4) {
        // Flipping the sign bit and subtracting it copies it upwards: byte 0x80 becomes 0 - 0x80 =
        // 0xFFFFFF80, which a 16-bit destination then cuts to 0xFF80.
        const uint32_t sign = 1u << (8 * access.width - 1);
        value = (value ^ sign) - sign;
    }
    return access.registerWidth == 4 ? value : value & ((1u << (8 * access.registerWidth)) - 1);
}

}  // namespace standin::hosting
