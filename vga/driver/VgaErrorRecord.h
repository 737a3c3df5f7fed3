// The VGA driver's per-thread error record: answers the caller's error fetch with the module
// name "VGA", the codes and the message texts.
#pragma once

#include "command/ErrorRecord.h"

class VgaErrorRecord final : public ErrorRecord {
public:
    explicit VgaErrorRecord(DriverBase* owner) : ErrorRecord(owner) {}
    ~VgaErrorRecord() override = default;

    // Kind 1: code and sub-codes as four 32-bit words; kind 2: the message and the sub-messages
    // of the sub-codes into four 128-byte buffers; kind 3: "VGA". Always 1; an address of 0
    // receives nothing.
    long GetErrorInfo(long kind, void* address1, void* address2, void* address3,
                      void* address4) override;
};
