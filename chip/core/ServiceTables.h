// The twelve static service tables: the layer's shared building blocks grouped by kind, one
// process-wide table per kind, reached through the pointers that binding stores in a context.
// Each table is a record of function pointers in slot order. Slots whose functions come with
// later groups of the layer are typed ChipService and hold null until then; binding never
// hands a variant a table whose empty slots its code would call.
#pragma once

#include <cstdint>

#include "chip/core/ChipOps.h"
#include "chip/core/ChipStatus.h"

// The tables below name these types only through pointers, so declarations are enough. Code that
// looks into one of them has to include the header that defines it.
struct I2cStep;
struct ModeRecord;
struct SystemClockRecord;
struct TvRegisterSet1;
struct TvRegisterSet2;
struct TvRegisterSet3;

// The type in which SetServiceSlot takes any slot's function.
using ChipService = void (*)();

// T0.
struct BoardServiceTable {
    // Works on its two arguments alone and stores nothing. A held warning 0x40302080 with the
    // incoming error 0xB0303065 gives the error; the other way round the held error stays.
    ChipStatus (*CombineStatus)(ChipStatus old, ChipStatus incoming);
    // Returns the status the context holds afterwards, which need not be the code passed in: with
    // an error held, the new code is dropped. Passing kChipOk clears neither an error nor a
    // warning, because CombineStatus keeps any old value that has a class.
    ChipStatus (*SetStatus)(ChipContext*, ChipStatus code);
    // The pointer carries no length, so the caller has to provide the whole block.
    ChipStatus (*SaveVgaState)(ChipContext*, uint8_t* state);  // 59 bytes
    ChipStatus (*RestoreVgaState)(ChipContext*, const uint8_t* state);
    ChipStatus (*ReadBiosParameterBlock)(ChipContext*, uint32_t* version);
};

// Kind 1. The accessors and mappers return 0, the PCI functions the status.
struct PlatformServiceTable {
    // The value read comes back through the pointer. The return value is a status and must not be
    // taken for the data.
    ChipStatus (*PciConfigReadByte)(ChipContext*, uint32_t offset, uint8_t* value);
    ChipStatus (*PciConfigReadDword)(ChipContext*, uint32_t offset, uint32_t* value);
    ChipStatus (*PciConfigWriteByte)(ChipContext*, uint32_t offset, uint8_t value);
    ChipStatus (*PciConfigWriteDword)(ChipContext*, uint32_t offset, uint32_t value);
    // The physical address is 32 bits wide, so only an aperture that starts below 4 GiB can be
    // named.
    ChipStatus (*MapRegisterAperture)(ChipContext*, uint32_t physical, uint32_t size);
    // Takes neither address nor size, so the caller cannot choose what is released.
    ChipStatus (*UnmapRegisterAperture)(ChipContext*);
    // The byte and dword forms are separate slots, so replacing one through SetServiceSlot leaves
    // the other as it was. A replacement for register access has to be stored at slots 6 to 9.
    ChipStatus (*RegReadByte)(ChipContext*, uint32_t offset, uint8_t* value);
    ChipStatus (*RegReadDword)(ChipContext*, uint32_t offset, uint32_t* value);
    ChipStatus (*RegWriteByte)(ChipContext*, uint32_t offset, uint8_t value);
    ChipStatus (*RegWriteDword)(ChipContext*, uint32_t offset, uint32_t value);
    ChipStatus (*MapFrameBuffer)(ChipContext*, uint32_t physical, uint32_t size);
    ChipStatus (*UnmapFrameBuffer)(ChipContext*);
    // Slots 12 to 15 have the same types as the register accessors at 6 to 9. A function stored in
    // the wrong group would still be called with fitting arguments, so nothing but the slot number
    // keeps the two apart.
    ChipStatus (*FrameBufferReadByte)(ChipContext*, uint32_t offset, uint8_t* value);
    ChipStatus (*FrameBufferReadDword)(ChipContext*, uint32_t offset, uint32_t* value);
    ChipStatus (*FrameBufferWriteByte)(ChipContext*, uint32_t offset, uint8_t value);
    ChipStatus (*FrameBufferWriteDword)(ChipContext*, uint32_t offset, uint32_t value);
    ChipStatus (*PlatformBiosBlockHook)(ChipContext*, uint8_t* block, uint32_t value);
    // Chosen by head and given a buffer without a length, so both sides must agree on the size
    // beforehand.
    ChipStatus (*PlatformEdidHook)(ChipContext*, uint8_t* buffer, uint32_t head);
    ChipStatus (*PlatformCapabilityHook)(ChipContext*, uint32_t* flags);
};

// Kind 2.
struct DacServiceTable {
    ChipStatus (*DacPowerUp)(ChipContext*);
    ChipStatus (*WaitVerticalRetrace)(ChipContext*);
    ChipStatus (*IsScreenOn)(ChipContext*, uint8_t* on);
    ChipStatus (*ScreenOff)(ChipContext*);
    ChipStatus (*ScreenOn)(ChipContext*);
    // The record is not const, so the callee may change it. ProgramSystemPll takes a bare
    // frequency in kHz instead.
    ChipStatus (*ProgramPixelPll)(ChipContext*, ModeRecord* mode);  // PLL group
    ChipStatus (*ProgramSystemPll)(ChipContext*, uint32_t khz);     // PLL group
    ChipStatus (*DacSetPixelDepth)(ChipContext*, const ModeRecord* mode);
    // The four results are single bytes, so each lies between 0 and 255; all four pointers are
    // outputs.
    ChipStatus (*ComputePllParams)(ChipContext*, uint32_t khz, uint32_t selector, uint8_t* m,
                                   uint8_t* n, uint8_t* p, uint8_t* s);  // PLL group
    ChipStatus (*DacReadIndexed)(ChipContext*, uint8_t index, uint8_t* value);
    ChipStatus (*DacWriteIndexed)(ChipContext*, uint8_t index, uint8_t value);
    // From here to GetI2cBusSpeed the bus number is an argument, so one function serves several
    // buses. The setters take the level by value and the getters return it through a pointer,
    // which leaves the return value free for the status.
    ChipStatus (*SetI2cClockLine)(ChipContext*, uint32_t bus, uint32_t level);
    ChipStatus (*GetI2cClockLine)(ChipContext*, uint32_t bus, uint32_t* level);
    // Has the type of GetI2cClockLine, so either can be stored in the other's slot, or in
    // GetI2cClockLine of ChipOpTable, without a change at the callers.
    ChipStatus (*GetI2cClockLineAlt)(ChipContext*, uint32_t bus, uint32_t* level);
    ChipStatus (*SetI2cDataLine)(ChipContext*, uint32_t bus, uint32_t level);
    ChipStatus (*GetI2cDataLine)(ChipContext*, uint32_t bus, uint32_t* level);
    ChipStatus (*GetI2cDataLineAlt)(ChipContext*, uint32_t bus, uint32_t* level);
    ChipStatus (*GetI2cBusSpeed)(ChipContext*, uint32_t bus, uint32_t* speed);
    ChipStatus (*SetDisplayZoom)(ChipContext*, uint32_t factor);
    ChipStatus (*SenseMonitorLoad)(ChipContext*, uint8_t* present);
    ChipStatus (*DacOutputOff)(ChipContext*);
    ChipStatus (*CheckClockSeparation)(ChipContext*);  // PLL group
};

// Kind 3.
struct Crtc1ServiceTable {
    // The answer arrives in the byte that doubled points to. The same holds for running and set
    // further down: the return value gives the status, not the answer.
    ChipStatus (*CheckDoubleScan)(ChipContext*, ModeRecord* mode, uint8_t* doubled);
    ChipStatus (*CrtcSetTiming)(ChipContext*, ModeRecord* mode);
    ChipStatus (*CrtcLockTimingRegs)(ChipContext*);
    ChipStatus (*CrtcUnlockTimingRegs)(ChipContext*);
    // Has no head argument, unlike SetDisplayStart of ChipOpTable, so it does not fit that slot
    // directly. An operation that is given a head has to choose between this slot and
    // Crtc2SetStartAddress itself.
    ChipStatus (*CrtcSetDisplayStart)(ChipContext*, uint32_t x, uint32_t y);
    ChipStatus (*CrtcSetPitch)(ChipContext*, ModeRecord* mode);
    ChipStatus (*CrtcEnterNativeMode)(ChipContext*);
    ChipStatus (*CrtcSetMemoryPriority)(ChipContext*);
    ChipStatus (*DisplayOff)(ChipContext*);
    ChipStatus (*DisplayOn)(ChipContext*);
    ChipStatus (*AdjustHTotalForFifo)(ChipContext*, ModeRecord* mode);
    ChipStatus (*IsTimingRunning)(ChipContext*, uint8_t* running);
    ChipStatus (*IsModeAlreadySet)(ChipContext*, ModeRecord* mode, uint8_t* set);
};

// Kind 4.
struct Crtc2ServiceTable {
    // Matches CrtcSetTiming in type, so code that handles both heads can pass either one the same
    // kind of record.
    ChipStatus (*Crtc2SetTiming)(ChipContext*, ModeRecord* mode);
    ChipStatus (*Crtc2SetStartAddress)(ChipContext*, uint32_t x, uint32_t y);
    ChipStatus (*Crtc2SetPitch)(ChipContext*, ModeRecord* mode);
    ChipStatus (*Crtc2SetPreload)(ChipContext*, uint32_t horizontal, uint32_t vertical);
    ChipStatus (*Crtc2Stop)(ChipContext*);
};

// Kind 5: every slot takes (context, bus, step).
using I2cService = ChipStatus (*)(ChipContext*, uint32_t bus, I2cStep* step);
// With one type for all twelve slots, a step of a transfer can be picked as a plain I2cService
// pointer and called without knowing which it is. What a step reads or produces has to go through
// the I2cStep, as there is no other data argument.
struct I2cServiceTable {
    I2cService I2cTransfer;
    I2cService I2cReadStep;
    I2cService I2cWriteStep;
    I2cService I2cNackStep;
    I2cService I2cStopStep;
    I2cService I2cStop;
    I2cService I2cStart;
    I2cService I2cSendAck;
    I2cService I2cSendNack;
    I2cService I2cReadBits;
    I2cService I2cWriteBits;
    I2cService I2cReadAck;
};

// Kind 6: the TV output service, in its slot order. The TV operations reach one another
// through this table; the settings arrays are eight words.
struct TvServiceTable {
    // The eleven TV slots of ChipOpTable, 8 to 18, each have a slot of the same name and type in
    // this table, but at another position: TvSetStandard is slot 12 there and slot 8 here. A
    // number from one table must not be used for the other.
    ChipStatus (*TvGetModeTiming)(ChipContext*, ModeRecord* mode, uint8_t standard);  // 0
    ChipStatus (*TvGetModeTimingStep)(ChipContext*, ModeRecord* mode, uint8_t standard);
    ChipStatus (*TvAdjustOutput)(ChipContext*, ModeRecord* mode, uint32_t command);
    ChipStatus (*TvGetPictureSettings)(ChipContext*, uint32_t* settings, uint8_t standard,
                                       uint8_t which);
    ChipStatus (*TvSetPictureSettings)(ChipContext*, uint32_t* settings, uint32_t mask);
    // The mode is const and the result goes to the timing words, whose number the type does not
    // show; the caller has to know it.
    ChipStatus (*TvLookupHead2Timing)(ChipContext*, const ModeRecord* mode, uint32_t* timing);
    ChipStatus (*TvCheckMode)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvCheckStandard)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvSetStandard)(ChipContext*, uint8_t standard);
    ChipStatus (*TvSelectConnector)(ChipContext*, uint8_t connector);
    ChipStatus (*TvSenseConnection)(ChipContext*, uint8_t* connected);  // 10
    ChipStatus (*TvDisableOutput)(ChipContext*);
    ChipStatus (*TvProgramMode)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvProgramModeAlt)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvProgramFromMode)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvProgramCurrentMode)(ChipContext*);
    // Takes no variant, whereas TvProgramStandardOnly at slot 61 does, so only the latter fits the
    // operation slot of that name.
    ChipStatus (*TvProgramStandardOnlyB)(ChipContext*);
    ChipStatus (*TvToggleControlB9)(ChipContext*, uint32_t pulse);
    ChipStatus (*TvSetControlB9)(ChipContext*, uint32_t on);
    ChipStatus (*TvSelectOutputPath)(ChipContext*, uint32_t a, uint32_t b);
    // The count is a byte, so one call covers at most 255 registers, and the buffer needs room for
    // count bytes.
    ChipStatus (*ExtEncoderReadRegs)(ChipContext*, uint8_t first, uint8_t* buffer,
                                     uint8_t count);  // 20
    ChipStatus (*ExtEncoderWriteRegs)(ChipContext*, uint8_t first, const uint8_t* buffer,
                                      uint8_t count);
    // These two are the only slots of the table that return nothing and take no context, so they
    // cannot record an error. They get no buffer length either, so the caller has to supply bytes
    // enough for the width.
    void (*PackEncoderField)(uint32_t value, uint32_t width, uint8_t* bytes);
    void (*UnpackEncoderField)(const uint8_t* bytes, uint32_t width, uint32_t* value);
    ChipStatus (*TvWriteReg95)(ChipContext*);
    ChipStatus (*TvEncoderSoftReset)(ChipContext*);
    ChipStatus (*EncoderWriteRegisterSet1)(ChipContext*, const TvRegisterSet1* set);
    ChipStatus (*EncoderWriteRegisterSet2)(ChipContext*, const TvRegisterSet2* set);
    ChipStatus (*EncoderSetUpdate)(ChipContext*, uint8_t release);
    ChipStatus (*TvWriteRegB3)(ChipContext*, uint8_t on);
    ChipStatus (*TvWriteRegisterSet3)(ChipContext*, const ModeRecord* mode,
                                      const TvRegisterSet3* set);  // 30
    ChipStatus (*TvWriteClockRegisters)(ChipContext*, const TvRegisterSet3* set);
    ChipStatus (*TvPulseRegD4)(ChipContext*);
    ChipStatus (*TvProgramFromModeB)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvApplyModeAdjustments)(ChipContext*, ModeRecord* mode);
    // Fills the set, which is not const here. TvCheckAdjustments next to it takes mode and set as
    // const and has no output pointer, so its signature leaves the status as the only result.
    ChipStatus (*TvComputeAdjustments)(ChipContext*, const ModeRecord* mode, TvRegisterSet3* set);
    ChipStatus (*TvCheckAdjustments)(ChipContext*, const ModeRecord* mode,
                                     const TvRegisterSet3* set);
    ChipStatus (*TvReadControlB9)(ChipContext*, uint32_t* value);
    ChipStatus (*ReadPortDevice)(ChipContext*, uint8_t* value);
    ChipStatus (*WritePortDevice)(ChipContext*, uint8_t value);
    // All four results are bytes returned through pointers, as in ComputePllParams, but there is
    // no selector argument, so the two functions cannot stand in for each other.
    ChipStatus (*TvEncoderPllSearch)(ChipContext*, uint32_t khz, uint8_t* m, uint8_t* n,
                                     uint8_t* p, uint8_t* range);  // 40
    ChipStatus (*TvAlignRegAA)(ChipContext*, const ModeRecord* mode);
    ChipStatus (*TvProgramHead2Native)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvLookupRegisterSet1)(ChipContext*, uint8_t standard, TvRegisterSet1* set);
    ChipStatus (*TvLookupRegisterSet2)(ChipContext*, uint8_t standard, uint8_t variant,
                                       TvRegisterSet2* set);
    // Selects by width and height alone, while TvBuildRegisterSet3 is given the whole mode and
    // TvLookupRegisterSet3ByStandard only the standard. All three write to the same kind of set.
    ChipStatus (*TvLookupRegisterSet3)(ChipContext*, uint8_t standard, uint32_t width,
                                       uint32_t height, TvRegisterSet3* set);
    ChipStatus (*TvBuildRegisterSet3)(ChipContext*, uint8_t standard, const ModeRecord* mode,
                                      TvRegisterSet3* set);
    ChipStatus (*TvLookupSetting6Record)(ChipContext*, uint8_t key, uint32_t* record);
    ChipStatus (*TvLookupControlRecord)(ChipContext*, uint8_t standard, uint32_t* record);
    ChipStatus (*TvLookupRegisterSet3ByStandard)(ChipContext*, uint8_t standard,
                                                 TvRegisterSet3* set);
    ChipStatus (*TvGetEncoderKind)(ChipContext*, uint8_t* kind);  // 50
    // This slot and the nine after it share one type and take the settings array as const, so they
    // leave the caller's words unchanged. A function stored one slot off would still be called
    // with valid arguments, so check the number with care.
    ChipStatus (*TvWriteSetting6)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteWindow)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteWindowChecked)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteSetting5)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteLevelSetting)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteLevelByFlags)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteSubcarrier)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteFlagBit0)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvWriteSetting1)(ChipContext*, const uint32_t* settings);
    ChipStatus (*TvApplySet2Variant)(ChipContext*, const uint32_t* settings);  // 60
    ChipStatus (*TvProgramStandardOnly)(ChipContext*, uint32_t variant);
};

// Kind 7: the second output device.
struct SecondOutputServiceTable {
    ChipStatus (*SecondDeviceEnable)(ChipContext*, uint8_t on);
    ChipStatus (*SecondDeviceRouteDac)(ChipContext*, uint8_t on);
    // Slots 2 and 3 move a byte without naming a register; slots 5 and 6 take the register number
    // as an extra argument. The types differ, so one pair cannot replace the other.
    ChipStatus (*SecondDeviceReadByte)(ChipContext*, uint8_t* value);
    ChipStatus (*SecondDeviceWriteByte)(ChipContext*, uint8_t value);
    ChipStatus (*SecondDeviceIsReady)(ChipContext*, uint8_t* ready);
    ChipStatus (*SecondDeviceReadReg)(ChipContext*, uint8_t reg, uint8_t* value);
    ChipStatus (*SecondDeviceWriteReg)(ChipContext*, uint8_t reg, uint8_t value);
    ChipStatus (*SecondDeviceReadId)(ChipContext*, uint32_t* id);
    ChipStatus (*SecondDeviceSetReg9Mode)(ChipContext*, uint8_t on);
    ChipStatus (*SecondDeviceCheckReg9)(ChipContext*, uint32_t* result);
};

// Kind 8: peripheral detection. Slots 1 to 10 report through a found byte.
using DetectService = ChipStatus (*)(ChipContext*, uint8_t* found);
// DetectPeripherals at slot 0 has no found pointer and so does not fit DetectService. For the
// other slots the status and the found byte are separate: a device that is absent need not be an
// error.
struct DetectionServiceTable {
    ChipStatus (*DetectPeripherals)(ChipContext*);
    DetectService DetectTvEncoder;
    DetectService DetectD8Device;
    DetectService DetectSecondDevicePort;
    DetectService SetD8DeviceFlags;
    DetectService DetectIdDevice;
    DetectService Detect3E40Device;
    DetectService SetD8DeviceFlagsHigh;
    DetectService DetectC0Device;
    DetectService Detect40Device;
    DetectService DetectSecondDeviceChip;
};

// Kind 9: EDID decoding (slots 0 to 20, 39) and monitor identification (21 to 38).
struct Edid2TimingMap;
using MonitorCountService = ChipStatus (*)(ChipContext*, const ModeRecord* query, uint32_t head,
                                           uint32_t* count);
using MonitorModeService = ChipStatus (*)(ChipContext*, ModeRecord* mode, uint32_t head,
                                          uint32_t n);
using MonitorSizeService = ChipStatus (*)(ChipContext*, uint32_t head, uint32_t* width,
                                          uint32_t* height);
using MonitorHeadService = ChipStatus (*)(ChipContext*, uint32_t head);
// Counters and getters of the same modes stand a fixed distance apart: EDID 1 counts at slots 0 to
// 2 with getters at 3 to 5, EDID 2 counts at 10 and 11 with getters at 12 and 13, and the general
// ones at 24 to 26 with getters at 27 to 29. Keep both runs in the same order when adding a mode
// kind.
struct EdidServiceTable {
    MonitorCountService CountEdid1EstablishedModes;
    MonitorCountService CountEdid1StandardModes;
    MonitorCountService CountEdid1DetailedModes;
    MonitorModeService GetEdid1EstablishedMode;
    MonitorModeService GetEdid1StandardMode;
    MonitorModeService GetEdid1DetailedMode;
    MonitorSizeService FindSmallestEdid1Mode;
    MonitorSizeService FindLargestEdid1Mode;
    ChipStatus (*GetEdid1AspectClasses)(ChipContext*, uint32_t head, uint32_t* classes);
    ChipStatus (*DecodeEdid2TimingMap)(ChipContext*, const uint8_t* block, Edid2TimingMap* map);
    MonitorCountService CountEdid2DetailedModes;
    MonitorCountService CountEdid2TimingCodeModes;
    MonitorModeService GetEdid2DetailedMode;
    MonitorModeService GetEdid2TimingCodeMode;
    // Works from raw bytes without a length, so the pointer has to be at the start of a complete
    // entry.
    ChipStatus (*DetailedTimingToMode)(ChipContext*, ModeRecord* mode, const uint8_t* timing);
    ChipStatus (*TimingCodeToMode)(ChipContext*, ModeRecord* mode, const uint8_t* code);
    MonitorSizeService FindSmallestEdid2Mode;
    MonitorSizeService FindLargestEdid2Mode;
    ChipStatus (*GetEdid2AspectClasses)(ChipContext*, uint32_t head, uint32_t* classes);
    // The block is not const, so a caller that still needs the bytes it passes in has to keep a
    // copy.
    ChipStatus (*ConvertEdid2ToEdid1)(ChipContext*, uint8_t* block);
    // The only slot of this table without a context. It returns the class itself; as ChipStatus is
    // also a uint32_t, the compiler would not object if the result were treated as a status.
    uint32_t (*GetAspectClass)(uint32_t width, uint32_t height);
    MonitorHeadService IdentifyMonitor;  // 21
    MonitorHeadService DecodeMonitorInfo;
    MonitorHeadService DecodeDetailedTimings;
    MonitorCountService CountEstablishedModes;
    MonitorCountService CountStandardModes;
    MonitorCountService CountDetailedModes;
    MonitorModeService GetEstablishedMode;
    MonitorModeService GetStandardMode;
    MonitorModeService GetDetailedMode;
    ChipStatus (*DetectLinkedI2cLines)(ChipContext*, uint8_t* linked);
    // These two name no head in their arguments, unlike IdentifyMonitor, and therefore fit places
    // that call with a context alone, such as InitBoardPeripherals or a ChipBindStep.
    ChipStatus (*IdentifyMonitorHead0)(ChipContext*);
    ChipStatus (*IdentifyMonitorHead1)(ChipContext*);
    // Has the type of TvSenseConnection, so it can take that place in ChipOpTable or in the TV
    // table.
    ChipStatus (*TvSenseConnectionNone)(ChipContext*, uint8_t* connected);
    // There is no buffer argument, so the block read is not handed back directly. DdcReadTransfer
    // below writes into the caller's buffer, which must hold count bytes.
    ChipStatus (*ReadEdidBlock)(ChipContext*, uint32_t head, uint32_t bus, uint8_t address,
                                uint32_t tries, uint32_t delayMicroseconds);
    ChipStatus (*DdcReadTransfer)(ChipContext*, uint32_t bus, uint8_t address, uint8_t offset,
                                  uint8_t* buffer, uint32_t count);
    // Unlike FindSmallestEdid1Mode and FindSmallestEdid2Mode this has no width and height
    // pointers; a caller gets only the status back.
    MonitorHeadService FindSmallestMode;
    MonitorHeadService FindLargestMode;
    MonitorHeadService GetAspectClasses;
    ChipStatus (*GetEdidVersion)(ChipContext*, const uint8_t* block, uint32_t* version);  // 39
};

// Kind 10: the PvkG operation set, typed in chip/variants/pvkg/PvkGServiceTable.h.
struct PvkGServiceTable;

// Kind 11: the PvkF operation set. Its bind steps stand at slots 10 to 12.
using PvkFService = ChipStatus (*)(ChipContext*);
using PvkFModeService = ChipStatus (*)(ChipContext*, ModeRecord* mode);
// The array fills slots 28 to 47, and 28 + 20 = 48 is where PvkFSetConfigField50 stands. Changing
// this number moves all slots after the array and breaks the count of 54 checked in
// ServiceTables.cpp.
constexpr uint32_t kPvkFConfigRoutines = 20;
// Many slots have the type of an operation in ChipOpTable, for example PvkFPowerControl and
// PowerControl, or PvkFSetMode and SetMode. Such a function can be put into the operation table
// without a wrapper; the positions of the two tables are unrelated.
struct PvkFServiceTable {
    PvkFService PvkFPowerUp;  // 0
    PvkFService PvkFInitMemoryController;
    ChipStatus (*PvkFPowerControl)(ChipContext*, uint32_t code);
    PvkFModeService PvkFCheckModeMemory;
    PvkFModeService PvkFCheckModeClock;
    // Takes a mode like its neighbours, so it fits any slot of type PvkFModeService.
    PvkFModeService PvkFModeNoOp;
    PvkFService PvkFRestoreVga;
    PvkFModeService PvkFSetMode;
    ChipStatus (*PvkFSetSystemClock)(ChipContext*, const SystemClockRecord* clock);
    ChipStatus (*PvkFSetDisplayStart)(ChipContext*, uint32_t x, uint32_t y, uint32_t head);
    // ChipBindStep and PvkFService are the same type under two names, so the compiler does not
    // keep bind steps apart from ordinary operations. MapApertures, ProbeBoard and InstallOpTable
    // of ChipOpTable use the same alias.
    ChipBindStep PvkFMapApertures;  // 10
    ChipBindStep PvkFProbeBoard;
    ChipBindStep PvkFInstallOpTable;
    PvkFModeService PvkFComputePitch;
    PvkFModeService PvkFComputeStartOffset;
    PvkFService PvkFProbeBoardDetails;  // 15
    ChipStatus (*PvkFReadMonitorEdid)(ChipContext*, uint32_t code);
    PvkFService PvkFReadAnalogMonitorEdid;
    PvkFService PvkFReadSecondMonitorEdid;
    PvkFService PvkFReadDigitalMonitorEdid;
    PvkFModeService PvkFSetModeAlignment;  // 20
    ChipStatus (*PvkFSetDacOutputMode)(ChipContext*, uint32_t mode);
    ChipStatus (*PvkFSetPixelClockSource)(ChipContext*, uint32_t source);
    PvkFService PvkFWaitEngineIdle;
    ChipStatus (*PvkFSetControlFields)(ChipContext*, uint32_t value, uint32_t mask);
    // The index is an output, and the status comes back separately. The index is not a position in
    // PvkFConfigRoutines, whose order is a different one.
    ChipStatus (*PvkFGetOutputConfig)(ChipContext*, ModeRecord* mode, uint32_t* index);  // 25
    PvkFService PvkFHead1OutputsOff;
    PvkFService PvkFHead2OutputsOff;
    // 28-47: the output-configuration routines, in the order of PvkFConfigSlot (PvkFOps.h),
    // which is not the order of the configuration indexes.
    PvkFModeService PvkFConfigRoutines[kPvkFConfigRoutines];
    ChipStatus (*PvkFSetConfigField50)(ChipContext*, uint32_t code);  // 48
    PvkFService PvkFEnterNativeMode;
    ChipStatus (*PvkFBoardControl)(ChipContext*, uint32_t code, uint32_t* argument);  // 50
    PvkFService PvkFInitBoardPeripherals;
    // Takes both heads in one call and returns one byte for each. The modes are const and stay as
    // they are.
    ChipStatus (*PvkFComputeMemoryPriorities)(ChipContext*, const ModeRecord* head1,
                                              const ModeRecord* head2, uint8_t* priority1,
                                              uint8_t* priority2);
    PvkFService PvkFRemapApertures;  // 53
};

// The Services field of a context: T0, then kinds 1 to 11.
struct ChipServiceSet {
    // The fields point to tables that the context does not own, so several contexts can share them
    // and see a slot that SetServiceSlot replaces. Position and kind agree: Board is field 0, and
    // the table of kind n is field n, up to PvkF at 11.
    BoardServiceTable* Board;
    PlatformServiceTable* Platform;
    DacServiceTable* Dac;
    Crtc1ServiceTable* Crtc1;
    Crtc2ServiceTable* Crtc2;
    I2cServiceTable* I2c;
    TvServiceTable* Tv;
    SecondOutputServiceTable* SecondOutput;
    DetectionServiceTable* Detection;
    EdidServiceTable* Edid;
    PvkGServiceTable* PvkG;
    PvkFServiceTable* PvkF;
};

// These numbers are what callers of ServiceSlotCount and SetServiceSlot pass. They start at 1
// because the board table has no kind, so 0 is treated like any unknown value. They have to agree
// with the switch in TableOfKind.
constexpr uint32_t kServiceKindPlatform = 1;
constexpr uint32_t kServiceKindDac = 2;
constexpr uint32_t kServiceKindCrtc1 = 3;
constexpr uint32_t kServiceKindCrtc2 = 4;
constexpr uint32_t kServiceKindI2c = 5;
constexpr uint32_t kServiceKindTv = 6;
constexpr uint32_t kServiceKindSecondOutput = 7;
constexpr uint32_t kServiceKindDetection = 8;
constexpr uint32_t kServiceKindEdid = 9;
constexpr uint32_t kServiceKindPvkG = 10;
constexpr uint32_t kServiceKindPvkF = 11;

// The process-wide tables.
extern BoardServiceTable g_boardServices;
extern PlatformServiceTable g_platformServices;
extern DacServiceTable g_dacServices;
extern Crtc1ServiceTable g_crtc1Services;
extern Crtc2ServiceTable g_crtc2Services;
extern I2cServiceTable g_i2cServices;
extern TvServiceTable g_tvServices;
extern SecondOutputServiceTable g_secondOutputServices;
extern DetectionServiceTable g_detectionServices;
extern EdidServiceTable g_edidServices;
// PvkGServiceTable is only declared in this header, which is enough for this line and for the
// pointer in ChipServiceSet. Code that calls through a slot has to include PvkGServiceTable.h.
extern PvkGServiceTable g_pvkGServices;
extern PvkFServiceTable g_pvkFServices;

// Number of slots of the table of a kind (1 to 11), 0 for any other kind.
uint32_t ServiceSlotCount(uint32_t kind);

// Stores the function into that slot of the kind's table, which every context then sees.
// Another kind, or a slot past the table, changes nothing. The function must have the slot's
// type.
ChipStatus SetServiceSlot(ChipContext* context, uint32_t kind, uint32_t slot,
                          ChipService function);
