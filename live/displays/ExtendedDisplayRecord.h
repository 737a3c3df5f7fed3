// The record of an extended display in its system's display table: the display record base with
// the display's state. Base operations never take it for a base display.
#pragma once

#include "command/RecordBases.h"

class DisplayState;

class ExtendedDisplayRecord : public DisplayRecordBase {
public:
    ExtendedDisplayRecord(const char* name, long displayNumber, long initFlags, long* status)
        : DisplayRecordBase(name, displayNumber, initFlags, status) {}

    DisplayState* state_ = nullptr;
};
