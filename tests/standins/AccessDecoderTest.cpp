// The decoder of trapped register accesses on byte sequences: every move and widening load
// it takes, each addressing form with its displacement, the operand-size prefix, the refusals,
// and the register halves a load writes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "standins/core/hosting/AccessDecoder.h"

namespace {

using standin::hosting::DecodeAccess;
using standin::hosting::DecodedAccess;
using standin::hosting::Extension;

// Feeds machine code bytes and a fixed register set to DecodeAccess and compares the address,
// width, direction, register and length it finds. Registers() gives each general register its own
// value, so a wrong base or index shows up in the computed address. The table kCases drives the
// first test, a second list holds sequences that must be refused, and the last test takes up the
// step after decoding: ExtendLoaded widens a loaded value, and ReadRegister and WriteRegister
// reach the right bytes of the CONTEXT.
CONTEXT Registers() {
    CONTEXT r{};
    r.Eax = 0x10000000;
    r.Ecx = 0x00000100;
    r.Edx = 0x30000000;
    r.Ebx = 0x40000000;
    r.Esp = 0x50000000;
    r.Ebp = 0x60000000;
    r.Esi = 0x70000000;
    r.Edi = 0x80000000;
    return r;
}

// An expected decoding. value is compared only when immediate is set, reg and registerWidth only
// when it is not, so the zeros in the other columns carry no meaning. width is the size in memory
// and registerWidth the size in the register: a movzx of a byte into ECX has 1 and 4.
struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t address;
    int width;
    bool write;
    bool immediate;
    uint32_t value;
    int reg;
    int registerWidth;
    Extension extension;
};

constexpr Extension kNone = Extension::kNone;
constexpr Extension kZero = Extension::kZero;
constexpr Extension kSign = Extension::kSign;

// Addresses follow from Registers(). In 8B 44 8E 10 the SIB byte 8E means scale 4, index ECX, base
// ESI, so the sum is 0x70000000 + 0x100 * 4 + 0x10 = 0x70000410. With one-byte operands the
// register numbers 4 to 7 mean AH, CH, DH and BH, which is why the store of BH expects 7.
const Case kCases[] = {
    // Plain moves, one addressing form each.
    {"mov eax,[eax]", {0x8B, 0x00}, 0x10000000, 4, false, false, 0, 0, 4, kNone},
    {"mov al,[ecx+5]", {0x8A, 0x41, 0x05}, 0x105, 1, false, false, 0, 0, 1, kNone},
    {"mov ah,[ecx-5]", {0x8A, 0x61, 0xFB}, 0xFB, 1, false, false, 0, 4, 1, kNone},
    {"mov [ebx+100h],edx", {0x89, 0x93, 0x00, 0x01, 0x00, 0x00}, 0x40000100, 4, true, false, 0,
     2, 4, kNone},
    {"mov [ecx-100h],edi", {0x89, 0xB9, 0x00, 0xFF, 0xFF, 0xFF}, 0x0, 4, true, false, 0, 7, 4,
     kNone},
    {"mov eax,[ebp+8]", {0x8B, 0x45, 0x08}, 0x60000008, 4, false, false, 0, 0, 4, kNone},
    {"mov eax,[3C0Ah]", {0x8B, 0x05, 0x0A, 0x3C, 0x00, 0x00}, 0x3C0A, 4, false, false, 0, 0, 4,
     kNone},
    {"mov [esi],bh", {0x88, 0x3E}, 0x70000000, 1, true, false, 0, 7, 1, kNone},
    {"mov [edi],dl", {0x88, 0x17}, 0x80000000, 1, true, false, 0, 2, 1, kNone},
    // SIB forms.
    {"mov [esp],eax", {0x89, 0x04, 0x24}, 0x50000000, 4, true, false, 0, 0, 4, kNone},
    {"mov edx,[eax+ecx]", {0x8B, 0x14, 0x08}, 0x10000100, 4, false, false, 0, 2, 4, kNone},
    {"mov eax,[esi+ecx*4+10h]", {0x8B, 0x44, 0x8E, 0x10}, 0x70000410, 4, false, false, 0, 0, 4,
     kNone},
    {"mov eax,[ecx*4+3C00h]", {0x8B, 0x04, 0x8D, 0x00, 0x3C, 0x00, 0x00}, 0x4000, 4, false,
     false, 0, 0, 4, kNone},
    {"mov eax,[esp+200h]", {0x8B, 0x84, 0x24, 0x00, 0x02, 0x00, 0x00}, 0x50000200, 4, false,
     false, 0, 0, 4, kNone},
    {"no index, any scale", {0x8B, 0x04, 0xE0}, 0x10000000, 4, false, false, 0, 0, 4, kNone},
    {"mov eax,[ebp+10h] by SIB", {0x8B, 0x44, 0x25, 0x10}, 0x60000010, 4, false, false, 0, 0,
     4, kNone},
    {"mov eax,[ebp+ecx*8+1000h] by SIB", {0x8B, 0x84, 0xCD, 0x00, 0x10, 0x00, 0x00},
     0x60001800, 4, false, false, 0, 0, 4, kNone},
    // Operand size and immediates.
    {"mov [eax],cx", {0x66, 0x89, 0x08}, 0x10000000, 2, true, false, 0, 1, 2, kNone},
    {"mov dx,[eax]", {0x66, 0x8B, 0x10}, 0x10000000, 2, false, false, 0, 2, 2, kNone},
    {"two 66 prefixes", {0x66, 0x66, 0x8B, 0x10}, 0x10000000, 2, false, false, 0, 2, 2, kNone},
    {"mov byte [eax],8Eh", {0xC6, 0x00, 0x8E}, 0x10000000, 1, true, true, 0x8E, 0, 0, kNone},
    {"mov dword [eax+4],12345678h", {0xC7, 0x40, 0x04, 0x78, 0x56, 0x34, 0x12}, 0x10000004, 4,
     true, true, 0x12345678, 0, 0, kNone},
    {"mov word [eax],1234h", {0x66, 0xC7, 0x00, 0x34, 0x12}, 0x10000000, 2, true, true, 0x1234,
     0, 0, kNone},
    {"mov dword [ecx*2+3C00h],-1",
     {0xC7, 0x04, 0x4D, 0x00, 0x3C, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 0x3E00, 4, true, true,
     0xFFFFFFFF, 0, 0, kNone},
    // Widening loads.
    {"movzx ecx,byte [eax]", {0x0F, 0xB6, 0x08}, 0x10000000, 1, false, false, 0, 1, 4, kZero},
    {"movzx edx,word [eax+2]", {0x0F, 0xB7, 0x50, 0x02}, 0x10000002, 2, false, false, 0, 2, 4,
     kZero},
    {"movsx ebx,byte [esp]", {0x0F, 0xBE, 0x1C, 0x24}, 0x50000000, 1, false, false, 0, 3, 4,
     kSign},
    {"movsx ecx,word [ecx*2+1000h]", {0x0F, 0xBF, 0x0C, 0x4D, 0x00, 0x10, 0x00, 0x00}, 0x1200,
     2, false, false, 0, 1, 4, kSign},
    {"movzx ax,byte [eax]", {0x66, 0x0F, 0xB6, 0x00}, 0x10000000, 1, false, false, 0, 0, 2,
     kZero},
};

TEST(AccessDecoderTest, DecodesEveryMoveAndAddressingForm) {
    const CONTEXT r = Registers();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.bytes;
        // The extra byte proves that the length comes from the instruction itself and not from the
        // size of the buffer.
        bytes.push_back(0xCC);  // what follows the instruction is not its own
        DecodedAccess got;
        // An assertion, because the comparisons below mean nothing when decoding failed and got
        // was not filled.
        ASSERT_TRUE(DecodeAccess(bytes.data(), bytes.size(), r, &got));
        EXPECT_EQ(c.address, got.address);
        EXPECT_EQ(c.width, got.width);
        EXPECT_EQ(c.write, got.write);
        EXPECT_EQ(c.immediate, got.immediate);
        if (c.immediate) {
            EXPECT_EQ(c.value, got.value);
        } else {
            EXPECT_EQ(c.reg, got.reg);
            EXPECT_EQ(c.registerWidth, got.registerWidth);
        }
        EXPECT_EQ(c.extension, got.extension);
        EXPECT_EQ(int(c.bytes.size()), got.length);

        // Exactly its own bytes suffice, one fewer never does.
        EXPECT_TRUE(DecodeAccess(c.bytes.data(), c.bytes.size(), r, &got));
        // For 8B 00 this leaves the opcode without its ModRM byte; for the longer rows it cuts the
        // displacement or the immediate. The decoder must notice from the size alone.
        EXPECT_FALSE(DecodeAccess(c.bytes.data(), c.bytes.size() - 1, r, &got));
    }
}

// Some refusals differ from an accepted form by a single field: 8B C1 has a register where memory
// would be, and C6 08 has 1 in the ModRM reg field where the move needs 0. The empty vector may
// hand over a null pointer with size 0, so the size has to be looked at before the first byte.
TEST(AccessDecoderTest, RefusesWhatIsNoPlainMoveToOrFromMemory) {
    const CONTEXT r = Registers();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"add [eax],eax", {0x01, 0x00}},
        {"mov eax,ecx (register operand)", {0x8B, 0xC1}},
        {"movzx eax,cl (register operand)", {0x0F, 0xB6, 0xC1}},
        {"C6 /1", {0xC6, 0x08, 0x01}},
        {"C7 /7", {0xC7, 0x38, 0x01, 0x00, 0x00, 0x00}},
        {"mov eax,fs:[eax]", {0x64, 0x8B, 0x00}},
        {"lock prefix", {0xF0, 0x89, 0x00}},
        {"address size", {0x67, 0x8B, 0x00}},
        {"rep movsd", {0xF3, 0xA5}},
        {"mov eax,[moffs32]", {0xA1, 0x00, 0x3C, 0x00, 0x00}},
        {"imul eax,[eax]", {0x0F, 0xAF, 0x00}},
        {"nothing", {}},
        {"only a prefix", {0x66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedAccess got;
        EXPECT_FALSE(DecodeAccess(c.bytes.data(), c.bytes.size(), r, &got));
    }
}

TEST(AccessDecoderTest, LoadsWidenAndWriteOnlyTheirRegistersBytes) {
    using standin::hosting::ExtendLoaded;
    using standin::hosting::ReadRegister;
    using standin::hosting::WriteRegister;
    // Extension stops at the register's width: the byte 0xFF sign-extended into 16 bits gives
    // 0xFFFF, not 0xFFFFFFFF. The last row shows that bits above the loaded width are dropped,
    // 0x12345678 becoming 0x5678.
    const struct {
        int width;
        int registerWidth;
        Extension extension;
        uint32_t loaded;
        uint32_t expected;
    } widenings[] = {
        {1, 4, kZero, 0x80, 0x80},         {1, 4, kSign, 0x80, 0xFFFFFF80},
        {2, 4, kSign, 0x8001, 0xFFFF8001}, {2, 4, kZero, 0x8001, 0x8001},
        {1, 2, kSign, 0xFF, 0xFFFF},       {1, 4, kSign, 0x7F, 0x7F},
        {4, 4, kNone, 0xDEADBEEF, 0xDEADBEEF}, {2, 2, kNone, 0x12345678, 0x5678},
    };
    for (const auto& w : widenings) {
        DecodedAccess access;
        access.width = w.width;
        access.registerWidth = w.registerWidth;
        access.extension = w.extension;
        EXPECT_EQ(w.expected, ExtendLoaded(access, w.loaded)) << w.width << " " << w.loaded;
    }

    CONTEXT r = Registers();
    // Four different bytes, so that a read or write of the wrong part of EBX cannot give the
    // expected number.
    r.Ebx = 0x11223344;
    EXPECT_EQ(0x44u, ReadRegister(r, 3, 1));    // BL
    EXPECT_EQ(0x33u, ReadRegister(r, 7, 1));    // BH
    EXPECT_EQ(0x3344u, ReadRegister(r, 3, 2));  // BX
    WriteRegister(&r, 7, 1, 0xAB);              // BH
    EXPECT_EQ(0x1122AB44u, r.Ebx);
    // 0x1CD is wider than a byte. If bit 8 leaked, BH would change from 0xAB as well.
    WriteRegister(&r, 3, 1, 0x1CD);             // BL, only the byte
    EXPECT_EQ(0x1122ABCDu, r.Ebx);
    WriteRegister(&r, 3, 2, 0x5566);            // BX
    EXPECT_EQ(0x11225566u, r.Ebx);
    // Number 4 is AH at width 1 but ESP at width 4, so both registers are checked: EAX goes from
    // 0x10000000 to 0x1000EE00 and ESP stays.
    WriteRegister(&r, 4, 1, 0xEE);              // AH, not ESP
    EXPECT_EQ(0x1000EE00u, r.Eax);
    EXPECT_EQ(0x50000000u, r.Esp);
    // At width 4 number 6 is ESI as a whole, whereas at width 1 it would be DH.
    WriteRegister(&r, 6, 4, 0xCAFEF00D);
    EXPECT_EQ(0xCAFEF00Du, r.Esi);
}

}  // namespace
