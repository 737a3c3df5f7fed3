// Test-only controls of the stand-in core QOR.DLL, exported by name at ordinals of their own
// (qor-test-exports.def). The core's own functions are in command/CoreApi.h.
#pragma once

#include "command/CoreApi.h"
#include "command/WindowEventRecord.h"

// Error codes of the stand-in core itself (the driver's codes stay below 9000).
constexpr long QOR_STANDIN_ERROR_NOT_SUPPORTED = 9001;  // a call the stand-in does not model
constexpr long QOR_STANDIN_ERROR_INVALID_ID = 9002;     // no object of that kind has that id
constexpr long QOR_STANDIN_ERROR_DRIVER = 9003;         // DIVEDU.DLL could not be loaded
constexpr long QOR_STANDIN_ERROR_ARGUMENT = 9004;       // a device name, size or block it refuses
constexpr long QOR_STANDIN_ERROR_INJECTED = 9005;       // the usual code of an injected failure

// Where a pending error came from.
constexpr long QOR_ERROR_FROM_REPORT = 1;  // CoreErrReport
constexpr long QOR_ERROR_FROM_DRIVER = 2;  // fetched from the driver after a nested command
constexpr long QOR_ERROR_FROM_CORE = 3;    // the stand-in's own, injected failures included

extern "C" {

// The calling thread's pending error. Texts are cut to 127 characters. From CoreErrReport:
// text and subTexts[0] are its two texts. From the driver: its code, sub-codes, message and
// sub-messages (kinds 1 and 2 of the error fetch).
struct QorTestError {
    long code;
    long subCodes[3];
    long source;  // QOR_ERROR_FROM_..., 0 when none is pending
    long scope;   // CoreErrReport's first argument
    char text[128];
    char subTexts[3][128];
};

struct QorTestState {
    double coreVersion;
    long driverLoaded;      // DIVEDU.DLL is loaded by the core
    long driverPinned;      // held by QorTestSendPacket until QorTestReleaseDriver or reset
    long vgaSystems;        // VGA systems allocated through CoreSysAlloc and not yet freed
    long callsInDriver;     // calls of the driver's decoder in progress, all threads
    long memoryBlocks;      // CoreMemAlloc blocks not yet freed
};

// 4.0, 4.9, 5.0, 6.1, 6.12 or 7.0 (the default): 1, and CoreAppInquire(1) answers it from now
// on. Any other value: 0, the version stays.
long QOR_CALL QorTestSetCoreVersion(double version);

// The log: one line per core call with its arguments, one per error that becomes pending or
// is cleared ("error: ..."), one per command routed into the driver and per load or unload of
// the driver ("driver: ..."). Integers print in decimal when below 100000 in size, else as
// 0x%08lX; addresses as 0x%08lX (null as 0), doubles with %g, texts quoted. For example
//   CoreSysInquire(0x10000001, 2000, 0x0022FE10)
//   driver: 0x0001 on system 0 -> status 3
//   error: 237 (0, 0, 0) from driver: "Cannot allocate system: ..." "" "" ""
// Copies the log (cut to size - 1, terminated) and returns its whole length.
long QOR_CALL QorTestGetLog(char* buffer, long size);
void QOR_CALL QorTestClearLog(void);

// The next count calls of the named core function fail at once: 0, -1 or null as the function
// fails, 0 written through an out-id address, nothing else written, the driver not called.
// A non-zero errorCode also becomes the calling thread's pending error. CoreErrGetCode and
// CoreErrReport cannot be made to fail. 1, or 0 for a name that is no core function; a count
// of 0 cancels.
long QOR_CALL QorTestInjectFailure(const char* function, long count, long errorCode);

// The calling thread's pending error into *error (when not null); returns its code.
long QOR_CALL QorTestGetError(QorTestError* error);
void QOR_CALL QorTestGetState(QorTestState* state);

// Calls the driver's decoder with the packet on this thread, as the core does, loading the
// driver first when needed. The driver then stays loaded (pinned) until QorTestReleaseDriver
// or QorTestReset. 1 when sent, 0 when the driver could not be loaded (QOR_STANDIN_ERROR_DRIVER
// pending).
long QOR_CALL QorTestSendPacket(void* packet);
// Unpins the driver; it is unloaded once no VGA system and no call into it is left.
void QOR_CALL QorTestReleaseDriver(void);

// From now on CoreSysInquire on the default host system 0x10000001 answers `value` for
// `item` (writing it as the host system's other answers are written); without such a call
// item 2000 answers 9 and every other item 0.
void QOR_CALL QorTestSetHostSystemItem(long item, long value);

// From now on the core sends its commands to `decoder` in place of DIVEDU.DLL's, without
// loading the driver; null goes back to the driver. So a test sees every packet the core routes.
void QOR_CALL QorTestSetDecoder(void(__stdcall* decoder)(void* packet));

// ---- Buffers of the default host system
//
// The core's own buffers (those on 0x10000001, their children and buffers over memory) are
// described in standins/core/BufferStore.h. Buffers on a VGA system, and calls on them, go into
// the driver as nested commands (opcodes 0x0213, 0x0202, 0x020B, 0x0203, 0x020A, 0x0210 and the
// transfers); element operations on a VGA buffer work on the core buffer that the driver gives
// it (buffer inquiry 5020). Location flags of buffers over memory: 0x80000000 the address words
// are host addresses, 0x40000000 physical ones (translated through the map below); 0x08000000
// the pitch counts bytes, else pixels; a pitch of 0 is one row.

struct QorTestBufferInfo {
    long sizeX;
    long sizeY;
    long bands;
    long type;
    long attribute;
    long packed;         // three bands in one pixel
    long pixelBytes;     // bytes from one pixel of a band to the next
    long pitchBytes;
    void* band[3];       // host address of element (0, 0) of each band (0 past the last band)
    unsigned long physical;  // of band 0, 0 outside the physical map
    long parent;         // 0 for a top-level buffer
    long children;
    long rootX;          // place in the top-level buffer
    long rootY;
    long ownsMemory;     // the core allocated it (not a child, not over memory)
    long writeCombining; // buffer control 5103
    long hooks;          // modified hooks installed on it
};

// The overlay key CoreDispOverlayKey last gave a display: 1 with the four values, 0 when none.
long QOR_CALL QorTestGetDisplayKey(long display, long* mode, long* condition, long* mask,
                                   long* colour);

// The LUT that CoreDispSelectLut last selected on a display, as the display copied it: band
// after band, 256 entries each, into `entries` (room for 768) when not null. Its band count,
// 0 when the display has none (or the default one). The core answers display item 1015 (the
// display's LUT) itself: the id last selected, 0x10000000 for the default.
long QOR_CALL QorTestGetDisplayLut(long display, unsigned char* entries);

// The DirectDraw surface (an interface pointer, not held) that buffer inquiry 1022 of a core
// buffer answers; 1, or 0 for an id that is no buffer of the core's own.
long QOR_CALL QorTestSetBufferSurface(long buffer, void* surface);

// Buffers of the core's own that are not yet freed, children and buffers over memory included.
long QOR_CALL QorTestBufferCount(void);
// 1 and *info filled for a buffer of the core's own; for a driver's buffer 1 with only the
// hook count filled; 0 for any other id.
long QOR_CALL QorTestGetBufferInfo(long buffer, QorTestBufferInfo* info);

// Maps the physical range [physical, physical + size) to `host` (kept alive by the caller
// until the unmap), or with host null to a zeroed block of the core's. The host address, or
// null (nothing mapped) for a range that starts at 0, is empty, wraps past 4 GB or overlaps a
// mapped one. CoreBufCreateOnMemory and CoreBufCreateOnPhysical with location 0x40000000
// accept only wholly mapped ranges; CoreSysInquire(0x10000001, 1018, address of a word holding
// a host address) answers (and writes back) its physical address, 0 outside the map.
void* QOR_CALL QorTestMapPhysical(unsigned long physical, unsigned long size, void* host);
// Unmaps the range that starts at `physical`: 1, or 0 when none does or a buffer still lies
// in it.
long QOR_CALL QorTestUnmapPhysical(unsigned long physical);
// The host address of a physical address, null outside the map.
void* QOR_CALL QorTestPhysicalToHost(unsigned long physical);

// The system the library's default system 0x10000000 stands for when a buffer is made on it:
// the application's default system, the default host system 0x10000001 until this call (a
// VGA system, for instance, so that such buffers land in its video memory). A reset sets it
// back.
void QOR_CALL QorTestSetDefaultSystem(long system);
// Marks a buffer of the core's own as the second field of a frame, as the library marks the
// field buffers its grabs fill: bit 31 of the kind word of buffer inquiry 5028. 1, or 0 for
// no such buffer.
long QOR_CALL QorTestSetSecondField(long buffer, long on);

// The answer of an item that the library keeps of a buffer of the core's own and the stand-in
// otherwise answers 0 for: 5014 only. 1, or 0 for no such buffer or another item.
long QOR_CALL QorTestSetBufferItem(long buffer, long item, long value);

// ---- The simulated PCI bus (standins/boards/PciBus.h), empty after a reset
//
// CorePciAccess(0x10000001, vendor, device, instance, operation, access, register, count,
// data): operation 1 finds the instance-th device (from 0, in the order added) of that vendor
// and device: 1 is answered and written to the data word when there is one, else 0. Operation
// 0 reads (access 1) or writes (access 2) count configuration dwords from dword `register` on
// (0 to 63). Writes keep the ids, class, revision, subsystem ids and status read-only; a base
// address register keeps its low flag bits and takes only the address bits that its size
// leaves (so writing 0xFFFFFFFF and reading back gives the size probe), an unimplemented one
// reads 0. Failures answer -1 with the core's error pending.

struct QorTestPciBar {
    unsigned long address;  // aligned to the size
    unsigned long size;     // a power of two (16 or more for memory, 4 for I/O); 0: none
    long flags;             // bit 0 I/O; for memory bits 1-3 (bit 3 prefetchable)
};

struct QorTestPciDevice {
    long vendor;
    long device;
    long revision;
    long classCode;         // the 24 bits of class, subclass and programming interface
    long subsystemVendor;
    long subsystemDevice;
    long command;           // the command register (bit 0 I/O, bit 1 memory decoding)
    QorTestPciBar bars[6];
    unsigned long romAddress;  // bit 0 enables it
    unsigned long romSize;     // a power of two, 2048 or more; 0: no ROM
};

// Adds a device: its instance number among those of its vendor and device, or -1 when the ids,
// a base-address register or the ROM cannot be.
long QOR_CALL QorTestPciAddDevice(const QorTestPciDevice* device);
// Sets or reads a configuration dword as the hardware holds it, past the write rules above.
// 1, or 0 when there is no such device or register.
long QOR_CALL QorTestPciSetConfig(long vendor, long device, long instance, long reg,
                                  unsigned long value);
long QOR_CALL QorTestPciGetConfig(long vendor, long device, long instance, long reg,
                                  unsigned long* value);
void QOR_CALL QorTestPciClear(void);

// ---- Time
//
// With virtual time on, CoreAppTimer(6, seconds) is logged as ever but does not sleep: it adds
// the wait, rounded to whole microseconds, to a clock and returns 1 at once. Switching (on or
// off) sets the clock to 0; a reset switches virtual time off.
void QOR_CALL QorTestSetVirtualTime(long on);
// The microseconds waited since virtual time was switched on.
unsigned long long QOR_CALL QorTestVirtualMicroseconds(void);

// ---- Hosted boards (standins/core/hosting): the board model behind the PCI bus
//
// A hosted board is on the PCI bus (its BAR 0 the frame buffer, BAR 1 the 16 KB registers),
// its frame buffer plain memory in the physical map and its register BAR mapped over a host
// range that plain accesses cannot touch; the core's element operations (CoreBufGet1d,
// CoreBufPut1d, CoreBufGet, CoreBufPut) on a buffer over that range reach the model, element
// by element at the element's size. Reset takes every hosted board away.

struct QorTestHostedBoard {
    long vendor;
    long device;
    long revision;
    unsigned long registerPhysical;     // 16 KB aligned
    unsigned long frameBufferPhysical;  // aligned to its size
    unsigned long frameBufferSize;      // a power of two
};

// The board's number (0 for the first), or -1 when it cannot be hosted.
long QOR_CALL QorTestHostBoard(const QorTestHostedBoard* board);
// A register dword as the model holds it, and a dword written to the model as the chip's
// own write would be: 1, or 0 for no such board or offset.
long QOR_CALL QorTestBoardRegister(long board, unsigned long offset, unsigned long* value);
long QOR_CALL QorTestBoardSetRegister(long board, unsigned long offset, unsigned long value);
// A DAC register of the model, -1 for no such board; and one set as the hardware holds it,
// past the side effects of a write (1, or 0 for no such board or register).
long QOR_CALL QorTestBoardDac(long board, long index);
long QOR_CALL QorTestBoardSetDac(long board, long index, long value);
// The model's register writes ("reg 3D28 := 006402E3/4") and DAC writes ("dac 51 := 01"),
// one a line, cut to size - 1 and terminated; the whole length, -1 for no such board.
long QOR_CALL QorTestBoardLog(long board, char* buffer, long size);
void QOR_CALL QorTestBoardClearLog(long board);
// Bits of an integrated-encoder register that read back inverted from now on: 1, or 0 for no
// such board or register.
long QOR_CALL QorTestBoardTvEncoderFault(long board, long reg, long flipMask);
// The second CRTC (standins/boards/SimCrtc2.h: write-only registers reading back a value of
// their own, the vertical counter a line per read) and the video PLL (SimVideoPll.h) of the
// dual-head boards added to the board, once: 1, or 0 for no such board.
long QOR_CALL QorTestBoardAddSecondCrtc(long board);
// The video PLL's lock bit reads set from this many status reads after its dividers were
// last written, or never for 0xFFFFFFFF (3 until set): 1, or 0 for no such board or no PLL.
long QOR_CALL QorTestBoardVideoPllLock(long board, unsigned long reads);
// Reads of a DAC register since the log was last cleared (the lock tests' polls), -1 for no
// such board.
long QOR_CALL QorTestBoardDacReads(long board, long index);
// An integrated-encoder register as the model holds it, -1 for no such board.
long QOR_CALL QorTestBoardTvEncoder(long board, long reg);
// Plain accesses into a hosted register range are served by a vectored exception handler
// while a board is hosted. What it refused (an instruction it does not decode, an access
// running past the range) since the last reset, one line each with the fault address and the
// instruction's bytes, cut and terminated as QorTestBoardLog; the whole length. A refused
// access goes on to the next handler.
long QOR_CALL QorTestTrapFailures(char* buffer, long size);

// ---- Display hooks and QdispControlEx
//
// CoreDispHookFunction on a VGA display sends the hook into the driver (0x40B); a window-event
// hook (0x20000002, 0x10000002) is kept by the core and called with a WindowEventRecord
// through a relay that the driver's display calls. QdispControlEx, exported by name, is
// logged and answers the status set here (1 until set, and after a reset).

// Calls the display's window-event hook of that type with the record (its display and type
// filled in), on the calling thread or, with onNewThread, on a thread of its own that is
// waited for at most 10 s. The id of the thread it ran on; 0 when no thread could run it.
long QOR_CALL QorTestRaiseWindowEvent(long display, long type, const WindowEventRecord* record,
                                      long onNewThread);
long QOR_CALL QorTestSetControlExStatus(long status);
long QOR_CALL QdispControlEx(long display, long item, double value);

// Back to a fresh core: version 7.0, no host-system answers set, empty log, real time, no
// injected failures, no pending error for the calling thread, every buffer of the core's own
// freed and every hook removed, the physical map and the PCI bus empty, the driver's decoder
// in place of a test's, the core's VGA systems forgotten and the driver unpinned, so that it
// is unloaded (and its state with it) once no call runs inside it.
void QOR_CALL QorTestReset(void);

}  // extern "C"
