// Where a head's display mode is read from: the library's mode and video-standard names map
// to VCF file names, which the directories of the environment variable "VGAVCF" locate.
#pragma once

#include <cstdint>

namespace vcf {

// Paths and names are held in buffers of this many characters and a terminator.
constexpr uint32_t kPathLength = 255;
constexpr uint32_t kNotVcf = 0x40000000;
constexpr uint32_t kRefused = 1;

// Writes the path (kPathLength characters at most and the terminator) and answers 0, or
// 0x40000000 when its extension is not ".VCF" (the path is written too), or 1 when the name,
// the variable or a path would not fit (the path is then empty).
uint32_t ResolveVcfFileName(const char* modeName, char* path);

// The file name of a mode or video-standard name of the library (compared case-insensitively),
// else null.
const char* MappedVcfFileName(const char* modeName);

// ASCII comparison without regard to case.
bool EqualIgnoringCase(const char* a, const char* b);

}  // namespace vcf
