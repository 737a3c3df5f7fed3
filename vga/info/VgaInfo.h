// VGA identification: the graphics adapter's PCI ids, frame-buffer physical address, pitch in
// pixels and pixel format, asked anew at every call and never cached. Each value comes from the
// first source that knows it: the user's settings file, the maker's display-driver escapes, the
// core's own VGA system, PCI configuration space, the maker's registry settings and tables of
// known modes. A source that cannot answer leaves 0 and the next one runs; a value no source
// knows is 0. No source records an error.
//
// `system` is a core system id (callers pass the default host system); every output is the
// address of a u32, written only when not null.
#pragma once

#include <cstdint>

namespace vga_info {

// The maker's display drivers on Windows 9x answer the driver-request escape with this tag.
constexpr uint32_t kMakerDriverTag = 0x4F535452;
// Requests of that escape: three u32 {code, request size 12, answer size}.
constexpr uint32_t kRequestIdentify = 0;   // answer {interface version, driver tag}
constexpr uint32_t kRequestBoardInfo = 1;  // answer 68 bytes; word 0 low half: chip device id
constexpr uint32_t kIdentifyAnswerSize = 8;
constexpr uint32_t kBoardInfoAnswerSize = 68;

// The frame-buffer address the Ombrix vision system's graphics device always has.
constexpr uint32_t kOmbrixFrameBuffer = 0x40800000;

}  // namespace vga_info

// Each output may be null (not asked); only the asked ones are written. The pitch and format
// are looked for with the vendor and device found, when those were asked.
void GetVgaInfo(long system, uint32_t* vendor, uint32_t* device, uint32_t* address,
                uint32_t* pitch, uint32_t* format);

// The two halves of GetVgaInfo. The first source with a device id answers all three ids; for
// pitch and format each later source fills only what is still 0.
void GetVgaIds(long system, uint32_t* vendor, uint32_t* device, uint32_t* address);
void GetVgaPitchFormat(long system, uint32_t* pitch, uint32_t* format, uint32_t vendorId,
                       uint32_t deviceId);

// ---- The sources. Each sets its own outputs to 0 first and writes only those.

// Settings file: a non-zero "VgaPhysicalAddress" answers at once (vendor and device 1 when the
// file names none); otherwise a "VgaDeviceId" found on PCI gives the ids and the address in its
// base-address register "VgaBaseAddressIndex" plus "VgaBaseAddressOffset".
void ReadVgaIdsFromIniFile(long system, uint32_t* vendor, uint32_t* device, uint32_t* address);
// Settings file: "VgaPitch" (hexadecimal, pixels) and "VgaFormat" (a format name).
void ReadVgaPitchFormatFromIniFile(long system, uint32_t* pitch, uint32_t* format);
// Windows NT: the maker's display driver describes its board through private escapes.
void QueryVgaInfoByEscapeNT(long system, uint32_t* vendor, uint32_t* device, uint32_t* address);
// On Windows 9x the maker's driver names its chip first; then, on every family, the PCI bus is
// scanned for the maker's chips that decode memory, and finally for the Ombrix graphics device.
void QueryVgaInfoByEscape9x(long system, uint32_t* vendor, uint32_t* device, uint32_t* address);
// Windows NT: the pitch and the desktop depth from the maker's display driver.
void QueryPitchFormatByEscape(long system, uint32_t* pitch, uint32_t* format);
// A temporary core VGA system's format (item 2140) and pitch (item 2058, bytes, turned into
// pixels). The system argument is not used: the core's VGA system is the one asked.
void QueryPitchFormatBySystem(long system, uint32_t* pitch, uint32_t* format, uint32_t vendorId,
                              uint32_t deviceId);
// Pitches the known chips use in known desktop modes.
void GuessVgaPitch(long system, uint32_t* pitch, uint32_t vendorId, uint32_t deviceId);
// The maker's chips on Windows 9x at 15 or 16 bits: the registry's "HicolorMode" chooses
// between RGB15 and RGB16; the Ombrix graphics device by its depth.
void GuessVgaFormat(long system, uint32_t* format, uint32_t vendorId, uint32_t deviceId);

// The system to reach PCI through: on Windows 9x the host and VGA systems cannot, so the first
// other system the core knows is taken; otherwise, and when there is none, `system`.
long PickPciSystem(long system);

// The desktop as the hardware pan of base displays needs it: desktop and head sizes, bits per
// pixel and pitch (pixels), from the screen and, where it answers, the maker's display driver.
void GetDesktopGeometry(uint32_t* desktopWidth, uint32_t* desktopHeight, uint32_t* headWidth,
                        uint32_t* headHeight, uint32_t* bitsPerPixel, uint32_t* pitch);
// 1 when the display driver reports a grid of more than one head, else 0.
int HasMultiHeadEscape();
