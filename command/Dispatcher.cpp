#include "command/Dispatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "command/CommandContext.h"
#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "vga/driver/VgaDriver.h"

namespace {

constexpr int kMaxParams = 12;

// The parameters of one command, read from the packet in the shape its opcode fixes.
struct Params {
    long v[kMaxParams];
    double f[kMaxParams];
    void* a[kMaxParams];
    long* r[kMaxParams];
};

using Invoker = long (*)(DriverBase& d, long s, Params& p, ErrorRecord& r, CommandContext& c);

// One opcode: its parameter shape (a letter per parameter index: d id, i integer, a caller
// address, f double, o out id, r integer reference, _ not read), the index of an out id that
// is registered with the system afterwards (-1 for none), and the operation.
struct OpcodeCase {
    uint16_t opcode;
    const char* shape;
    int8_t registeredOut;
    Invoker invoke;
};

#define I(k) p.v[k]
#define F(k) p.f[k]
#define A(k) p.a[k]
#define O(k) p.r[k]
#define OP_CASE(code, shape, out, call)                                                  \
    {code, shape, out, [](DriverBase& d, long s, Params& p, ErrorRecord& r,              \
                          CommandContext& c) -> long { (void)s; (void)p; (void)c; return d.call; }}

// Sorted by opcode (FindCase searches it by halves; the build checks the order). Opcodes the
// tables do not hold are holes: -1 from the dispatcher itself.
constexpr OpcodeCase kCases[] = {
    OP_CASE(0x0001, "iio", -1, AllocSystem(I(0), I(1), O(2), r)),
    OP_CASE(0x0002, "", -1, FreeSystem(s, r)),
    OP_CASE(0x0003, "ia", -1, InquireSystem(s, I(0), A(1), r)),
    OP_CASE(0x0004, "ii", -1, ControlSystem(s, I(0), I(1), r)),
    OP_CASE(0x0005, "iiiiiiia", -1, SystemOp5(s, I(0), I(1), I(2), I(3), I(4), I(5), I(6), A(7), r)),
    OP_CASE(0x0006, "iiao", -1, SystemOp6(I(0), I(1), A(2), O(3), r)),
    OP_CASE(0x0007, "iaa", -1, SystemOp7(s, I(0), A(1), A(2), r)),

    OP_CASE(0x0201, "iiiiao", 5, CreateBuffer(s, I(0), I(1), I(2), I(3), O(5), A(4), r)),
    OP_CASE(0x0202, "diiiio", 5, AllocChildBuffer(s, I(0), I(1), I(2), I(3), I(4), O(5), r)),
    OP_CASE(0x0203, "d", -1, FreeBuffer(s, I(0), r)),
    OP_CASE(0x0204, "diiiia", -1, TransferBufferRectA(s, I(0), I(1), I(2), I(3), I(4), A(5), r)),
    OP_CASE(0x0205, "diiiia", -1, TransferBufferRectB(s, I(0), I(1), I(2), I(3), I(4), A(5), r)),
    OP_CASE(0x0206, "dd", -1, BufferOp206(s, I(0), I(1), r)),
    OP_CASE(0x0207, "ddi", -1, BufferOp207(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0208, "diiiiiia", -1, TransferBufferRectExA(s, I(0), I(1), I(2), I(3), I(4), I(5), I(6), A(7), r)),
    OP_CASE(0x0209, "diiiiiia", -1, TransferBufferRectExB(s, I(0), I(1), I(2), I(3), I(4), I(5), I(6), A(7), r)),
    OP_CASE(0x020A, "dia", -1, InquireBuffer(s, I(0), I(1), A(2), r)),
    OP_CASE(0x020B, "diiiiio", 6, AllocChildBufferBand(s, I(0), I(1), I(2), I(3), I(4), I(5), O(6), r)),
    OP_CASE(0x020C, "df", -1, BufferOp20C(s, I(0), F(1), r)),
    OP_CASE(0x020D, "ddi", -1, BufferOp20D(s, I(0), I(1), I(2), r)),
    OP_CASE(0x020E, "dddif", -1, BufferOp20E(s, I(0), I(1), I(2), I(3), F(4), r)),
    OP_CASE(0x020F, "dii", -1, BufferOp20F(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0210, "dif", -1, ControlBuffer(s, I(0), I(1), F(2), r)),
    OP_CASE(0x0211, "diiiiiaai", -1, BufferOp211(s, I(0), I(1), I(2), I(3), I(4), I(5), A(6), A(7), I(8), r)),
    OP_CASE(0x0212, "diiiiiaai", -1, BufferOp212(s, I(0), I(1), I(2), I(3), I(4), I(5), A(6), A(7), I(8), r)),
    OP_CASE(0x0213, "iiiiiiiao", 8, AllocBuffer(s, I(0), I(1), I(2), I(3), I(4), I(5), I(6), A(7), O(8), r)),
    OP_CASE(0x0214, "ddii", -1, BufferOp214(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x0216, "ddi", -1, BufferOp216(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0217, "ddiff", -1, BufferOp217(s, I(0), I(1), I(2), F(3), F(4), r)),
    OP_CASE(0x0218, "ddiffff", -1, BufferOp218(s, I(0), I(1), I(2), F(3), F(4), F(5), F(6), r)),
    OP_CASE(0x0219, "ddd", -1, BufferOp219(s, I(0), I(1), I(2), r)),
    OP_CASE(0x021A, "ddffi", -1, BufferOp21A(s, I(0), I(1), F(2), F(3), I(4), r)),

    OP_CASE(0x0401, "aiio", -1, AllocDisplay(s, A(0), I(1), I(2), O(3), r)),
    OP_CASE(0x0402, "d", -1, FreeDisplay(s, I(0), r)),
    OP_CASE(0x0403, "dii", -1, ZoomDisplay(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0404, "dii", -1, PanDisplay(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0405, "ddi", -1, SelectDisplay(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0406, "diiia", -1, SetDisplayLut(s, I(0), I(1), I(2), I(3), A(4), r)),
    OP_CASE(0x0407, "dia", -1, InquireDisplay(s, I(0), I(1), A(2), r)),
    OP_CASE(0x0408, "diiii", -1, SetDisplayKey(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x0409, "diiii", -1, UpdateDisplayArea(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x040A, "dii", -1, ControlDisplay(s, I(0), I(1), I(2), r)),
    OP_CASE(0x040B, "diaaa", -1, HookDisplayFunction(s, I(0), I(1), A(2), A(3), A(4), r)),
    OP_CASE(0x040C, "ddi", -1, SelectDisplayWindow(s, I(0), I(1), I(2), r)),
    OP_CASE(0x040D, "dif", -1, ControlDisplayDouble(s, I(0), I(1), F(2), r)),

    OP_CASE(0x0601, "aiio", -1, AllocDigitizer(s, A(0), I(1), I(2), O(3), r)),
    OP_CASE(0x0602, "d", -1, FreeDigitizer(s, I(0), r)),
    OP_CASE(0x0603, "ddi", -1, DigitizerOp603(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0604, "di", -1, DigitizerOp604(s, I(0), I(1), r)),
    OP_CASE(0x0605, "d", -1, DigitizerOp605(s, I(0), r)),
    OP_CASE(0x0606, "diiiaii", -1, DigitizerOp606(s, I(0), I(1), I(2), I(3), A(4), I(5), I(6), r)),
    OP_CASE(0x0607, "dia", -1, InquireDigitizer(s, I(0), I(1), A(2), r)),
    OP_CASE(0x0608, "dii", -1, ControlDigitizer(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0609, "dif", -1, ControlDigitizerDouble(s, I(0), I(1), F(2), r)),
    OP_CASE(0x060A, "di", -1, DigitizerOp60A(s, I(0), I(1), r)),
    OP_CASE(0x060B, "ddiii", -1, DigitizerOp60B(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x060C, "diaaa", -1, HookDigitizerFunction(s, I(0), I(1), A(2), A(3), A(4), r)),

    OP_CASE(0x0801, "dddi", -1, Op0801(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x0802, "ddfi", -1, Op0802(s, I(0), I(1), F(2), I(3), r)),
    OP_CASE(0x0803, "dddi", -1, Op0803(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x0804, "dddi", -1, Op0804(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x0805, "ddfi", -1, Op0805(s, I(0), I(1), F(2), I(3), r)),
    OP_CASE(0x0806, "ddfi", -1, Op0806(s, I(0), I(1), F(2), I(3), r)),
    OP_CASE(0x0807, "dddi", -1, Op0807(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x0808, "ddfi", -1, Op0808(s, I(0), I(1), F(2), I(3), r)),
    OP_CASE(0x0809, "ddd", -1, Op0809(s, I(0), I(1), I(2), r)),
    OP_CASE(0x080A, "ddd", -1, Op080A(s, I(0), I(1), I(2), r)),
    OP_CASE(0x080B, "ddf", -1, Op080B(s, I(0), I(1), F(2), r)),
    OP_CASE(0x080C, "ddf", -1, Op080C(s, I(0), I(1), F(2), r)),
    OP_CASE(0x080D, "ddf", -1, Op080D(s, I(0), I(1), F(2), r)),
    OP_CASE(0x080E, "ddf", -1, Op080E(s, I(0), I(1), F(2), r)),
    OP_CASE(0x080F, "ddd", -1, Op080F(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0810, "ddf", -1, Op0810(s, I(0), I(1), F(2), r)),
    OP_CASE(0x0811, "ddd", -1, Op0811(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0812, "ddf", -1, Op0812(s, I(0), I(1), F(2), r)),
    OP_CASE(0x0813, "ddd", -1, Op0813(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0814, "ddf", -1, Op0814(s, I(0), I(1), F(2), r)),
    OP_CASE(0x0815, "ddd", -1, Op0815(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0816, "ddf", -1, Op0816(s, I(0), I(1), F(2), r)),
    OP_CASE(0x0817, "ddd", -1, Op0817(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0818, "ddf", -1, Op0818(s, I(0), I(1), F(2), r)),
    OP_CASE(0x0819, "ddd", -1, Op0819(s, I(0), I(1), I(2), r)),
    OP_CASE(0x081A, "ddf", -1, Op081A(s, I(0), I(1), F(2), r)),
    OP_CASE(0x081B, "ddd", -1, Op081B(s, I(0), I(1), I(2), r)),
    OP_CASE(0x081C, "ddf", -1, Op081C(s, I(0), I(1), F(2), r)),
    OP_CASE(0x081D, "ddd", -1, Op081D(s, I(0), I(1), I(2), r)),
    OP_CASE(0x081E, "ddf", -1, Op081E(s, I(0), I(1), F(2), r)),
    OP_CASE(0x081F, "dd", -1, Op081F(s, I(0), I(1), r)),
    OP_CASE(0x0820, "dd", -1, Op0820(s, I(0), I(1), r)),
    OP_CASE(0x0821, "dd", -1, Op0821(s, I(0), I(1), r)),

    OP_CASE(0x0A01, "dddfdii", -1, Op0A01(s, I(0), I(1), I(2), F(3), I(4), I(5), I(6), r)),
    OP_CASE(0x0A02, "dfddii", -1, Op0A02(s, I(0), F(1), I(2), I(3), I(4), I(5), r)),
    OP_CASE(0x0A03, "dfffdii", -1, Op0A03(s, I(0), F(1), F(2), F(3), I(4), I(5), I(6), r)),
    OP_CASE(0x0A04, "dfdffdii", -1, Op0A04(s, I(0), F(1), I(2), F(3), F(4), I(5), I(6), I(7), r)),

    OP_CASE(0x0C01, "ddd", -1, BufferOp219(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0C02, "ddi", -1, BufferOp216(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0C03, "ddiff", -1, BufferOp217(s, I(0), I(1), I(2), F(3), F(4), r)),
    OP_CASE(0x0C04, "ddiffff", -1, BufferOp218(s, I(0), I(1), I(2), F(3), F(4), F(5), F(6), r)),
    OP_CASE(0x0C05, "ddi", -1, Op0C05(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0C06, "ddii", -1, Op0C06(s, I(0), I(1), I(2), I(3), r)),

    OP_CASE(0x0E01, "ddd", -1, Op0E01(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0E02, "ddd", -1, Op0E02(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0E03, "dd", -1, Op0E03(s, I(0), I(1), r)),
    OP_CASE(0x0E04, "ddi", -1, Op0E04(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0E05, "ddi", -1, Op0E05(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0E06, "ddi", -1, Op0E06(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0E07, "dd", -1, Op0E07(s, I(0), I(1), r)),
    OP_CASE(0x0E08, "dd", -1, Op0E08(s, I(0), I(1), r)),
    OP_CASE(0x0E09, "dddii", -1, Op0E09(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x0E0A, "dddiii", -1, Op0E0A(s, I(0), I(1), I(2), I(3), I(4), I(5), r)),
    OP_CASE(0x0E0B, "ddd", -1, Op0E0B(s, I(0), I(1), I(2), r)),
    OP_CASE(0x0E0C, "ddd", -1, Op0E0C(s, I(0), I(1), I(2), r)),

    OP_CASE(0x1001, "ddii", -1, Op1001(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x1002, "ddii", -1, Op1002(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x1005, "dddi", -1, Op1005(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x1006, "dddii", -1, Op1006(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x1007, "dddii", -1, Op1007(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x1008, "ddddii", -1, Op1008(s, I(0), I(1), I(2), I(3), I(4), I(5), r)),
    OP_CASE(0x1009, "ddddii", -1, Op1009(s, I(0), I(1), I(2), I(3), I(4), I(5), r)),
    OP_CASE(0x100A, "dddii", -1, Op100A(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x100B, "dddd", -1, Op100B(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x100C, "ddii", -1, Op100C(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x100D, "ddii", -1, Op100D(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x100E, "ddii", -1, Op100E(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x100F, "dddiii", -1, Op100F(s, I(0), I(1), I(2), I(3), I(4), I(5), r)),
    OP_CASE(0x1010, "ddi", -1, Op1010(s, I(0), I(1), I(2), r)),

    OP_CASE(0x1206, "ddi", -1, Op1206(s, I(0), I(1), I(2), r)),
    OP_CASE(0x1207, "ddii", -1, Op1207(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x1208, "ddi", -1, Op1208(s, I(0), I(1), I(2), r)),
    OP_CASE(0x1209, "dddddiffii", -1, Op1209(s, I(0), I(1), I(2), I(3), I(4), I(5), F(6), F(7), I(8), I(9), r)),
    OP_CASE(0x120A, "ddd", -1, Op120A(s, I(0), I(1), I(2), r)),

    OP_CASE(0x1401, "ddffi", -1, BufferOp21A(s, I(0), I(1), F(2), F(3), I(4), r)),
    OP_CASE(0x1403, "ddfffffi", -1, Op1403(s, I(0), I(1), F(2), F(3), F(4), F(5), F(6), I(7), r)),
    OP_CASE(0x1404, "ddddii", -1, Op1404(s, I(0), I(1), I(2), I(3), I(4), I(5), r)),
    OP_CASE(0x1405, "ddffffffii", -1, Op1405(s, I(0), I(1), F(2), F(3), F(4), F(5), F(6), F(7), I(8), I(9), r)),

    OP_CASE(0x1601, "ddddi", -1, Op1601(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x1602, "ddii", -1, Op1602(s, I(0), I(1), I(2), I(3), r)),

    OP_CASE(0x1A01, "dfi", -1, Op1A01(s, I(0), F(1), I(2), r)),
    OP_CASE(0x1A02, "diifi", -1, Op1A02(s, I(0), I(1), I(2), F(3), I(4), r)),
    OP_CASE(0x1A03, "diiiifi", -1, Op1A03(s, I(0), I(1), I(2), I(3), I(4), F(5), I(6), r)),
    OP_CASE(0x1A04, "diiiifi", -1, Op1A04(s, I(0), I(1), I(2), I(3), I(4), F(5), I(6), r)),
    OP_CASE(0x1A05, "diiiifi", -1, Op1A05(s, I(0), I(1), I(2), I(3), I(4), F(5), I(6), r)),
    OP_CASE(0x1A06, "diiiifffi", -1, Op1A06(s, I(0), I(1), I(2), I(3), I(4), F(5), F(6), F(7), I(8), r)),
    OP_CASE(0x1A07, "diiiifffi", -1, Op1A07(s, I(0), I(1), I(2), I(3), I(4), F(5), F(6), F(7), I(8), r)),
    OP_CASE(0x1A08, "diifi", -1, Op1A08(s, I(0), I(1), I(2), F(3), I(4), r)),
    OP_CASE(0x1A09, "diiaffiffii", -1, Op1A09(s, I(0), I(1), I(2), A(3), F(4), F(5), I(6), F(7), F(8), I(9), I(10), r)),

    OP_CASE(0x1C01, "difif", -1, Op1C01(s, I(0), I(1), F(2), I(3), F(4), r)),
    OP_CASE(0x1C03, "dddiiff", -1, Op1C03(s, I(0), I(1), I(2), I(3), I(4), F(5), F(6), r)),

    OP_CASE(0x1E01, "i", -1, Op1E01(s, I(0), r)),
    OP_CASE(0x1E02, "i", -1, Op1E02(s, I(0), r)),
    OP_CASE(0x1E03, "iia", -1, Op1E03(s, I(0), I(1), A(2), r)),

    OP_CASE(0x2001, "_io", -1, Op2001(s, I(1), O(2), r)),
    OP_CASE(0x2002, "_d", -1, Op2002(s, I(1), r)),
    OP_CASE(0x2003, "_d", -1, Op2003(s, I(1), r)),
    OP_CASE(0x2004, "_dif", -1, Op2004(s, I(1), I(2), F(3), r)),
    OP_CASE(0x2005, "_dir", -1, Op2005(s, I(1), I(2), O(3), r)),

    OP_CASE(0x2203, "", -1, Op2203(s, r)),
    OP_CASE(0x2204, "_ii", -1, Op2204(s, I(1), I(2), r)),

    OP_CASE(0x2401, "_diiiiia", -1, Op2401(s, I(1), I(2), I(3), I(4), I(5), I(6), A(7), r)),
    OP_CASE(0x2402, "_ia", -1, Op2402(s, I(1), A(2), r)),
    OP_CASE(0x2403, "_dfi_a", -1, Op2403(s, I(1), F(2), I(3), A(5), r)),
    OP_CASE(0x2404, "ddi", -1, Op2404(s, I(0), I(1), I(2), r)),
    OP_CASE(0x2405, "ddd", -1, Op2405(s, I(0), I(1), I(2), r)),
    OP_CASE(0x2406, "d", -1, Op2406(s, I(0), r)),
    OP_CASE(0x2407, "da", -1, Op2407(s, I(0), A(1), r)),
    OP_CASE(0x2408, "dia", -1, Op2408(s, I(0), I(1), A(2), r)),
    OP_CASE(0x2409, "dia", -1, Op2409(s, I(0), I(1), A(2), r)),
    OP_CASE(0x240A, "ddi", -1, Op240A(s, I(0), I(1), I(2), r)),
    OP_CASE(0x240B, "_aa", -1, Op240B(s, A(1), A(2), r)),
    OP_CASE(0x240C, "_aa", -1, Op240C(s, A(1), A(2), r)),
    OP_CASE(0x240D, "ai", -1, Op240D(s, A(0), I(1), r)),
    OP_CASE(0x240E, "df", -1, Op240E(s, I(0), F(1), r)),
    OP_CASE(0x240F, "di", -1, Op240F(s, I(0), I(1), r)),
    OP_CASE(0x2410, "dff", -1, Op2410(s, I(0), F(1), F(2), r)),
    OP_CASE(0x2411, "df", -1, Op2411(s, I(0), F(1), r)),
    OP_CASE(0x2412, "ddiii", -1, Op2412(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x2413, "di", -1, Op2413(s, I(0), I(1), r)),
    OP_CASE(0x2414, "diiii", -1, Op2414(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x2415, "dif", -1, Op2415(s, I(0), I(1), F(2), r)),
    OP_CASE(0x2416, "di", -1, Op2416(s, I(0), I(1), r)),
    OP_CASE(0x2417, "ad", -1, Op2417(s, A(0), I(1), r)),

    OP_CASE(0x2601, "_a", -1, Op2601(s, A(1), r)),
    OP_CASE(0x2602, "_a", -1, Op2602(s, A(1), r)),
    OP_CASE(0x2603, "ddddi", -1, Op2603(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x2604, "dif", -1, Op2604(s, I(0), I(1), F(2), r)),
    OP_CASE(0x2605, "did", -1, Op2605(s, I(0), I(1), I(2), r)),
    OP_CASE(0x2606, "diddd", -1, Op2606(s, I(0), I(1), I(2), I(3), I(4), r)),
    OP_CASE(0x2607, "ddii", -1, Op2607(s, I(0), I(1), I(2), I(3), r)),
    OP_CASE(0x2608, "d", -1, Op2608(s, I(0), r)),
    OP_CASE(0x2609, "diia", -1, Op2609(s, I(0), I(1), I(2), A(3), r)),
    OP_CASE(0x260A, "da", -1, Op260A(s, I(0), A(1), r)),
    OP_CASE(0x260B, "dia", -1, Op260B(s, I(0), I(1), A(2), r)),
    OP_CASE(0x260C, "diia", -1, Op260C(s, I(0), I(1), I(2), A(3), r)),
    OP_CASE(0x260D, "diiaaa", -1, Op260D(s, I(0), I(1), I(2), A(3), A(4), A(5), r)),
    OP_CASE(0x260E, "dia", -1, Op260E(s, I(0), I(1), A(2), r)),
    OP_CASE(0x260F, "ddi", -1, Op260F(s, I(0), I(1), I(2), r)),
    OP_CASE(0x2610, "diiiff", -1, Op2610(s, I(0), I(1), I(2), I(3), F(4), F(5), r)),
    OP_CASE(0x2611, "di", -1, Op2611(s, I(0), I(1), r)),
    OP_CASE(0x2612, "df", -1, Op2612(s, I(0), F(1), r)),
    OP_CASE(0x2613, "diii", -1, Op2613(s, I(0), I(1), I(2), I(3), r)),

    OP_CASE(0x2801, "ii", -1, Op2801(s, I(0), I(1), r)),
};

#undef OP_CASE
#undef I
#undef F
#undef A
#undef O

constexpr uint16_t kLastKnownGroup = 0x2800;

constexpr bool StrictlyAscending(const OpcodeCase* cases, size_t count) {
    for (size_t k = 1; k < count; ++k) {
        if (cases[k - 1].opcode >= cases[k].opcode) {
            return false;
        }
    }
    return true;
}
static_assert(StrictlyAscending(kCases, sizeof(kCases) / sizeof(kCases[0])),
              "the opcode table must be sorted, without repeats, for FindCase");

const OpcodeCase* FindCase(uint16_t opcode) {
    const OpcodeCase* end = kCases + sizeof(kCases) / sizeof(kCases[0]);
    const OpcodeCase* found = std::lower_bound(
        kCases, end, opcode, [](const OpcodeCase& c, uint16_t code) { return c.opcode < code; });
    return found != end && found->opcode == opcode ? found : nullptr;
}

// Reads the parameters the shape names. Opcodes whose shape depends on the core's version
// read a 0 in place of the parameter that an older core does not send.
void ReadParams(CommandContext& context, const char* shape, uint16_t opcode, double coreVersion,
                Params& p) {
    std::memset(&p, 0, sizeof(p));
    char adjusted[kMaxParams + 1];
    if ((opcode == 0x0807 || opcode == 0x0808) && coreVersion == 4.0) {
        std::strcpy(adjusted, shape);
        adjusted[3] = '_';
        shape = adjusted;
    }
    for (int k = 0; shape[k] != '\0' && k < kMaxParams; ++k) {
        switch (shape[k]) {
        case 'd': p.v[k] = context.GetIdParam(k); break;
        case 'i': p.v[k] = context.GetIntParam(k); break;
        case 'a': p.a[k] = context.GetAddressParam(k); break;
        case 'f': p.f[k] = context.GetDoubleParam(k); break;
        case 'o': p.r[k] = context.GetIdRefParam(k); break;
        case 'r': p.r[k] = context.GetIntRefParam(k); break;
        default: break;
        }
    }
    if (opcode == 0x1009 && !(coreVersion > 6.0)) {
        // An older core sends (d0, d1, d2, i3, i4): the fourth id is absent.
        p.v[5] = p.v[4];
        p.v[4] = p.v[3];
        p.v[3] = 0;
    }
}

const char* ShapeOf(const OpcodeCase& c, double coreVersion) {
    if (c.opcode == 0x1009 && !(coreVersion > 6.0)) {
        return "dddii";
    }
    return c.shape;
}

bool NeedsCoreVersion(uint16_t opcode) {
    return opcode == 0x0807 || opcode == 0x0808 || opcode == 0x1009;
}

}  // namespace

void DispatchCommand(VgaDriver** driverSlot, CommandContext& context, ErrorRecord& record) {
    DriverBase& driver = **driverSlot;
    ParamStream& stream = *context.Stream();
    const uint32_t functionCode = context.GetFunctionCode();
    const uint16_t opcode = static_cast<uint16_t>(functionCode & OPCODE_MASK);
    const long system = static_cast<long>(context.GetSystemId());

    record.SetCallerStatus(context.GetStatus());
    record.SetDepth(record.GetDepth() + 1);

    // A command refused for its packet (or for want of a binding) answers -1 and does nothing
    // else: no operation, no registration, no destroy.
    bool refused = false;
    bool runOperation = true;
    if (opcode != OP_DRV_GET_ERROR) {
        if (!record.HasGateBinding()) {
            // The caller's binding could not be made: the command did not run, and saying
            // "done" would hand the caller out values that were never written.
            ReportCommandOutOfMemory();
            context.SetStatus(STATUS_NOT_SUPPORTED);
            refused = true;
            runOperation = false;
        } else if (!record.GateOpen()) {
            context.SetStatus(STATUS_DONE);
            runOperation = false;
        } else {
            if (record.GetDepth() == 1) {
                record.SetError(0, 0, 0, 0);
            }
            if (opcode == OP_SYS_CONTROL && !stream.IsMalformed() &&
                context.GetIntParam(0) == CTL_CLEAR_ERROR) {
                record.SetError(0, 0, 0, 0);
                context.SetStatus(STATUS_DONE);
                runOperation = false;
            }
            stream.ClearReadFault();
        }
    }

    if (runOperation) {
        record.OnCallBegin();
        const uint16_t group = opcode & GROUP_MASK;
        if (stream.IsMalformed()) {
            context.SetStatus(STATUS_NOT_SUPPORTED);
            refused = true;
        } else if (opcode == OP_SYS_INQUIRE && context.GetIntParam(0) == INQ_ERROR_RECORD) {
            void* result = context.GetAddressParam(1);
            if (stream.HasReadFault()) {
                context.SetStatus(STATUS_NOT_SUPPORTED);
                refused = true;
            } else {
                context.SetStatus(STATUS_DONE);
                if (result != nullptr) {
                    const uint32_t address =
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&record));
                    std::memcpy(result, &address, sizeof(address));
                }
            }
        } else if (opcode == OP_DRV_GET_ERROR) {
            const long kind = context.GetIntParam(1);
            void* a2 = context.GetAddressParam(2);
            void* a3 = context.GetAddressParam(3);
            void* a4 = context.GetAddressParam(4);
            void* a5 = context.GetAddressParam(5);
            refused = stream.HasReadFault();
            context.SetStatus(refused ? STATUS_NOT_SUPPORTED
                                      : CallGetErrorInfo(0, kind, a2, a3, a4, a5, record));
        } else if (opcode == OP_DRV_INQUIRE) {
            const long type = context.GetIntParam(0);
            const long second = context.GetIntParam(1);
            void* result = context.GetAddressParam(2);
            refused = stream.HasReadFault();
            context.SetStatus(refused ? STATUS_NOT_SUPPORTED
                                      : driver.InquireDriver(type, second, result));
        } else if (opcode == OP_DRV_ACKNOWLEDGE) {
            const long id = context.GetIdParam(0);
            const long value = context.GetIntParam(1);
            refused = stream.HasReadFault();
            context.SetStatus(refused ? STATUS_NOT_SUPPORTED : driver.AcknowledgeObject(id, value));
        } else if (opcode >= OP_REMOTE_FIRST && opcode <= OP_REMOTE_LAST) {
            context.SetStatus(driver.ExecuteRemoteFunction(system, context, record));
        } else if (group > kLastKnownGroup) {
            // A group without a table: raw processing on request, the status word untouched.
            if (functionCode & FUNCTION_RAW_PACKET) {
                driver.ProcessRawPacket(system, context.GetHeader(), record);
            } else {
                context.SetStatus(STATUS_NOT_SUPPORTED);
            }
        } else if (const OpcodeCase* c = FindCase(opcode)) {
            const double coreVersion = NeedsCoreVersion(opcode) ? driver.GetCoreVersion() : 0.0;
            Params p;
            ReadParams(context, ShapeOf(*c, coreVersion), opcode, coreVersion, p);
            if (stream.HasReadFault()) {
                context.SetStatus(STATUS_NOT_SUPPORTED);
                refused = true;
            } else if (opcode == OP_BUF_FREE) {
                driver.UnregisterBufferFromSystem(system, p.v[0], record);
                context.SetStatus(driver.FreeBuffer(system, p.v[0], record));
            } else {
                context.SetStatus(c->invoke(driver, system, p, record, context));
                if (c->registeredOut >= 0) {
                    long id;
                    std::memcpy(&id, p.r[c->registeredOut], sizeof(id));
                    driver.RegisterBufferWithSystem(system, id, record);
                }
            }
        } else {
            context.SetStatus(STATUS_NOT_SUPPORTED);
        }
        if (opcode != OP_SYS_FREE) {
            record.OnCallEnd();
        }
    }

    if (record.GetErrorCode() != 0) {
        context.SetStatus(context.GetStatus() | STATUS_ERROR_BIT);
    }
    record.SetDepth(record.GetDepth() - 1);

    if (record.GetDepth() == 0 && record.ReleasePending()) {
        driver.RemoveErrorRecord(&record);
    }

    if (refused) {
        return;
    }
    const bool freedWithoutError =
        opcode == OP_SYS_FREE && (context.GetStatus() & STATUS_ERROR_BIT) == 0;
    const bool moduleFetch =
        opcode == OP_DRV_GET_ERROR && context.GetIntParam(1) == ERROR_KIND_MODULE;
    if ((freedWithoutError || moduleFetch) && driver.CountSystems() == 0) {
        ScopedLock lock(*CommandLock);
        DestroyDriverIfLastCommand();
    }
}
