// Function codes of the command packets and the library's control values.
#pragma once

#include <cstdint>

// The opcode is the low 16 bits of a packet's function-code word; its group (opcode & 0xFE00)
// selects system, buffer, display, digitizer, ... operations.
enum Opcode : uint16_t {
    OP_SYS_ALLOC = 0x0001,
    OP_SYS_FREE = 0x0002,
    OP_SYS_INQUIRE = 0x0003,
    OP_SYS_CONTROL = 0x0004,

    OP_BUF_CREATE = 0x0201,
    OP_BUF_CHILD = 0x0202,
    OP_BUF_FREE = 0x0203,
    OP_BUF_XFER_A = 0x0204,
    OP_BUF_XFER_B = 0x0205,
    OP_BUF_XFER_EX_A = 0x0208,
    OP_BUF_XFER_EX_B = 0x0209,
    OP_BUF_INQUIRE = 0x020A,
    OP_BUF_CHILD_BAND = 0x020B,
    OP_BUF_CONTROL = 0x0210,
    OP_BUF_ALLOC = 0x0213,

    OP_DISP_ALLOC = 0x0401,
    OP_DISP_FREE = 0x0402,
    OP_DISP_ZOOM = 0x0403,
    OP_DISP_PAN = 0x0404,
    OP_DISP_SELECT = 0x0405,
    OP_DISP_LUT = 0x0406,
    OP_DISP_INQUIRE = 0x0407,
    OP_DISP_KEY = 0x0408,
    OP_DISP_UPDATE = 0x0409,
    OP_DISP_CONTROL = 0x040A,
    OP_DISP_HOOK = 0x040B,
    OP_DISP_SELECT_WINDOW = 0x040C,
    OP_DISP_CONTROL_DOUBLE = 0x040D,

    OP_DRV_GET_ERROR = 0x1802,
    OP_DRV_INQUIRE = 0x1803,
    OP_DRV_RELEASE = 0x1804,
    OP_DRV_ACKNOWLEDGE = 0x1805,

    OP_REMOTE_FIRST = 0x6000,
    OP_REMOTE_LAST = 0x61FF,
};

constexpr uint32_t OPCODE_MASK = 0xFFFF;
constexpr uint32_t GROUP_MASK = 0xFE00;
// Bit 31 of the function code asks for raw packet processing of an opcode outside the tables.
constexpr uint32_t FUNCTION_RAW_PACKET = 0x80000000u;

// Status words.
constexpr long STATUS_DONE = 1;
constexpr long STATUS_NOT_SUPPORTED = -1;
// ORed into the status word when the calling thread holds an error.
constexpr long STATUS_ERROR_BIT = 2;

// Items answered by the dispatcher and the driver itself.
constexpr long INQ_ERROR_RECORD = 2068;
constexpr long CTL_CLEAR_ERROR = 2099;
constexpr long DRV_INQ_VERSION = 1;
constexpr long DRV_INQ_PACKET_FORMAT = 2159;

// Flags of OP_DRV_RELEASE.
constexpr long RELEASE_THREAD_RECORD = 2;
constexpr long RELEASE_BINDINGS = 4;

// Error fetch kinds of OP_DRV_GET_ERROR.
constexpr long ERROR_KIND_CODES = 1;
constexpr long ERROR_KIND_TEXTS = 2;
constexpr long ERROR_KIND_MODULE = 3;

// The library's control values.
constexpr long VALUE_ENABLE = -9997;
constexpr long VALUE_DISABLE = -9999;
constexpr long VALUE_DEFAULT = 0x10000000;
constexpr double VALUE_ENABLE_D = -9997.0;
constexpr double VALUE_DISABLE_D = -9999.0;
constexpr double VALUE_DEFAULT_D = 268435456.0;

// Packet formats.
constexpr int PACKET_FORMAT_700 = 700;
constexpr int PACKET_FORMAT_610 = 610;

constexpr double DRIVER_VERSION = 7.0;
