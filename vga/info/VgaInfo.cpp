/*
 * Runs the identification sources in turn and merges their answers. The ids are replaced as a set
 * until a device id is found, while pitch and format are filled separately, with guesses last.
 * Results gather in local words that start at 0, so each source gets valid addresses even for
 * outputs the caller left null.
 */
#include "vga/info/VgaInfo.h"

#include <windows.h>

#include "vga/info/VgaInfoInternal.h"
#include "command/ResultWord.h"

namespace {

// A later source only fills what the earlier ones left unknown.
void Fill(uint32_t* value, uint32_t found) {
    if (*value == 0) {
        *value = found;
    }
}

bool EscapesSwitchedOff() {
    return GetPrivateProfileIntA("Vga", "EmulateNoEscForVgaInfo", 0, "qor.ini") != 0;
}

}  // namespace

namespace vga_info {

// The top bit of GetVersion is set on Windows 9x and clear on the NT family.
bool RunningWin9x() { return (GetVersion() & 0x80000000u) != 0; }

}  // namespace vga_info

void GetVgaInfo(long system, uint32_t* vendor, uint32_t* device, uint32_t* address,
                uint32_t* pitch, uint32_t* format) {
    uint32_t ids[3] = {0, 0, 0};
    if (vendor != nullptr || device != nullptr || address != nullptr) {
        // Asking for one id looks up all three, so the pitch search below knows the chip even if
        // only the address was wanted.
        GetVgaIds(system, &ids[0], &ids[1], &ids[2]);
        PutResultWord(vendor, ids[0]);
        PutResultWord(device, ids[1]);
        PutResultWord(address, ids[2]);
    }
    if (pitch != nullptr || format != nullptr) {
        uint32_t found[2] = {0, 0};
        GetVgaPitchFormat(system, &found[0], &found[1], ids[0], ids[1]);
        PutResultWord(pitch, found[0]);
        PutResultWord(format, found[1]);
    }
}

void GetVgaIds(long system, uint32_t* vendor, uint32_t* device, uint32_t* address) {
    uint32_t ids[3] = {0, 0, 0};
    ReadVgaIdsFromIniFile(system, &ids[0], &ids[1], &ids[2]);
    // The setting holds back only the NT escape; the next source still runs.
    if (ids[1] == 0 && !EscapesSwitchedOff()) {
        QueryVgaInfoByEscapeNT(system, &ids[0], &ids[1], &ids[2]);
    }
    if (ids[1] == 0) {
        QueryVgaInfoByEscape9x(system, &ids[0], &ids[1], &ids[2]);
    }
    PutResultWord(vendor, ids[0]);
    PutResultWord(device, ids[1]);
    PutResultWord(address, ids[2]);
}

void GetVgaPitchFormat(long system, uint32_t* pitch, uint32_t* format, uint32_t vendorId,
                       uint32_t deviceId) {
    uint32_t p = 0;
    uint32_t f = 0;
    ReadVgaPitchFormatFromIniFile(system, &p, &f);
    // Only the pitch is tested: if the file gives a pitch of 1024 and no format, the escape is
    // skipped and the system query supplies the format, while its own pitch is dropped by Fill.
    if (p == 0 && !EscapesSwitchedOff()) {
        uint32_t escapePitch = 0;
        uint32_t escapeFormat = 0;
        QueryPitchFormatByEscape(system, &escapePitch, &escapeFormat);
        Fill(&p, escapePitch);
        Fill(&f, escapeFormat);
    }
    if (p == 0 || f == 0) {
        uint32_t systemPitch = 0;
        uint32_t systemFormat = 0;
        QueryPitchFormatBySystem(system, &systemPitch, &systemFormat, vendorId, deviceId);
        Fill(&p, systemPitch);
        Fill(&f, systemFormat);
    }
    if (p == 0) {
        GuessVgaPitch(system, &p, vendorId, deviceId);
    }
    if (f == 0) {
        GuessVgaFormat(system, &f, vendorId, deviceId);
    }
    PutResultWord(pitch, p);
    PutResultWord(format, f);
}
