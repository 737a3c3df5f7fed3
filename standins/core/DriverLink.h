// The VGA driver DIVEDU.DLL as the core holds it: loaded on demand, kept while any VGA system
// exists (or a test pinned it), and freed once the last system is gone and no call runs
// inside it. Commands reach it through its decoder on the calling thread, never under the
// core's lock.
#pragma once

#include <cstdint>

#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/QorTestApi.h"

namespace standin {

// One use of the driver for the scope: loads it when needed and keeps it loaded until the
// scope ends. When it cannot be loaded, QOR_STANDIN_ERROR_DRIVER is pending and Ok is false.
class DriverUse {
public:
    DriverUse();
    ~DriverUse();
    DriverUse(const DriverUse&) = delete;
    DriverUse& operator=(const DriverUse&) = delete;

    bool Ok() const { return decoder_ != nullptr; }
    // Calls the decoder with a packet, as it is.
    void Send(void* packet) const;
    // Sends a command of the core's own and returns its status. When the status carries the
    // error bit, the driver's error (codes and texts, fetched with OP_DRV_GET_ERROR) becomes
    // the calling thread's pending error. A status of -1 has every bit set and is not read as
    // an error report: the driver records its errors with a status of 1 (which then reads 3).
    int32_t Route(qor::Packet700& packet) const;

private:
    void FetchError() const;

    void(__stdcall* decoder_)(void*);
};

void PinDriver();
void UnpinDriver();

// A test's decoder, which then takes every command in place of the driver's; null for none.
void SetTestDecoder(void(__stdcall* decoder)(void*));

// The VGA systems the core allocated, by library-wide id.
void AddVgaSystem(long libraryId);
void RemoveVgaSystem(long libraryId);
void ForgetVgaSystems();

void GetDriverState(QorTestState* state);

}  // namespace standin
