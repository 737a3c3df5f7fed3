// The x86 instructions through which compiled code reaches a hosted register range, decoded
// from their bytes and the faulting thread's registers: the plain moves between a register or
// an immediate and memory (88, 89, 8A, 8B, C6 /0, C7 /0), the widening loads (0F B6, 0F B7,
// 0F BE, 0F BF) and the operand-size prefix 66, with every 32-bit ModRM and SIB form. Nothing
// here touches memory but the instruction's own bytes, so a test can feed it any sequence.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace standin::hosting {

enum class Extension { kNone, kZero, kSign };

struct DecodedAccess {
    uint32_t address = 0;  // the memory operand's effective address
    int width = 0;         // bytes of memory: 1, 2 or 4
    bool write = false;
    bool immediate = false;     // a store of `value` rather than of register `reg`
    uint32_t value = 0;         // the immediate, zero-extended to 32 bits
    int reg = 0;                // ModRM reg: the store's source or the load's destination
    int registerWidth = 0;      // bytes of `reg`: 1 (AL..BH), 2 or 4
    Extension extension = Extension::kNone;  // of a load narrower than its register
    int length = 0;             // bytes of the whole instruction
};

// Decodes the instruction at `code` (at most `available` bytes readable) against the
// registers in `registers`; false for any instruction outside the set above (other prefixes,
// a register operand, C6/C7 with reg != 0), with `out` then undefined. Reads no byte past the
// instruction's own.
bool DecodeAccess(const uint8_t* code, size_t available, const CONTEXT& registers,
                  DecodedAccess* out);

// Register `number` (ModRM numbering) at `width` bytes: 1 gives AL, CL, DL, BL, AH, CH, DH,
// BH for 0 to 7; 2 the low word.
uint32_t ReadRegister(const CONTEXT& registers, int number, int width);
// Writes only the register's bytes of that width, as the processor does for 8- and 16-bit
// destinations.
void WriteRegister(CONTEXT* registers, int number, int width, uint32_t value);

// The value a load of `width` bytes puts in its register of `access.registerWidth` bytes.
uint32_t ExtendLoaded(const DecodedAccess& access, uint32_t loaded);

}  // namespace standin::hosting
