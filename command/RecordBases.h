// The common parts of the driver's display and buffer records.
#pragma once

#include <cstdint>

#include "vga/system/InstanceTables.h"

class TileHeap;

// Every display record: the display's name, number and initialisation flags, and the display
// attributes that display inquiries answer, with their initial values. Its system's display
// table gives it its id and reference count.
class DisplayRecordBase : public DisplayTableEntry {
public:
    // Copies the name; 202 in the status word when that copy cannot be made (the caller then
    // deletes the record), else 0.
    DisplayRecordBase(const char* name, long displayNumber, long initFlags, long* status);
    ~DisplayRecordBase() override;
    DisplayRecordBase(const DisplayRecordBase&) = delete;
    DisplayRecordBase& operator=(const DisplayRecordBase&) = delete;

    void SetName(const char* text);
    const char* Name() const { return name_ != nullptr ? name_ : ""; }

    char* name_ = nullptr;         // inquiry 1010; 1011 its length
    long displayNumber_;           // inquiry 1009
    long initFlags_;               // inquiry 1012
    long reserved0_ = 0;
    long sizeX_ = 0;               // inquiry 1002
    long sizeY_ = 0;               // inquiry 1003
    long value1006_ = 3;           // inquiry 1006
    long value1005_ = 0;           // inquiry 1005
    long value1007_ = 0;           // inquiry 1007
    long zoomX_ = 1;               // inquiry 3002
    long zoomY_ = 1;               // inquiry 3003
    long panX_ = 0;                // inquiry 3000
    long panY_ = 0;                // inquiry 3001
    double zoomFactorX_ = 1.0;     // inquiry 3203
    double zoomFactorY_ = 1.0;     // inquiry 3204
    long selectedBuffer_ = 0;      // inquiry 3006
    long keyMode_;                 // inquiries 3007 to 3010, the library's default value
    long keyCondition_;
    long keyMask_;
    long keyColor_;
    long reserved1_ = 0;
    long reserved2_ = 0;
    long reserved3_ = 1;
};

// One pending release of video-memory tiles, run when its buffer record goes.
struct PendingReleaseRecord {
    PendingReleaseRecord(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint8_t v5,
                         TileHeap* heap);

    uint32_t values[4];
    uint8_t flag;
    TileHeap* heap;
    PendingReleaseRecord* next = nullptr;
};

// The buffer description block that every buffer record carries, and a stack of pending
// tile releases. Its system's buffer table gives it its id and owner.
class PendingReleaseList : public BufferTableEntry {
public:
    explicit PendingReleaseList(long* status);
    ~PendingReleaseList() override;
    PendingReleaseList(const PendingReleaseList&) = delete;
    PendingReleaseList& operator=(const PendingReleaseList&) = delete;

    void Push(PendingReleaseRecord* record);
    PendingReleaseRecord* Pop();
    bool Empty() const { return first_ == nullptr; }

private:
    PendingReleaseRecord* first_ = nullptr;
};

// True when a debugger is attached or the host is a development environment (an executable
// named V?B?.EXE, in either case), whose threads behave differently under the live display.
bool IsDebugHost();
// The file-name rule of IsDebugHost, for a name without its directory.
bool IsDevelopmentHostName(const char* file);
