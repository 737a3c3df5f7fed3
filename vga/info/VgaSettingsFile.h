// The user's text settings file for VGA identification: qor.ini, or a file named after the
// board type, read line by line. A key is found as a substring anywhere in a line (the first
// line holding it wins; sections are not honoured) and its value starts exactly one character
// after it.
#pragma once

#include <cstdint>

namespace vga_settings {

constexpr int kPathSize = 128;     // paths that would not fit are skipped
constexpr int kSectionSize = 32;
constexpr int kValueSize = 32;     // values are cut to 31 characters

// The board name of the per-board file for a core system type: 13 "Vga", 15 "Tiramo", ...,
// any other type "Qor".
const char* BoardName(long systemType);

}  // namespace vga_settings

// The first settings file that opens, among qor.ini in the current directory, in the directory
// named by the environment variable qorinidir and in windir, then the board's file (by the
// system type of `system`) in the same three places. 1 with `path` (kPathSize) and `section`
// (kSectionSize) filled, else 0.
int FindIniFile(long system, char* path, char* section);
// 1 when the file opens for reading; else 0, with the thread's last error set to 0.
int FileExists(const char* path);
// The value of `key`: up to length - 1 characters (never more than 31) after the key and one
// separator, up to the end of the line, always terminated; the length copied. 0 when the file
// does not open or no line holds the key. `section` and `reserved` are not used.
int ReadIniLine(const char* section, const char* key, long reserved, char* destination,
                int length, const char* path);
// The key's value as hexadecimal digits without prefix (0-9, A-F, a-f), up to the first other
// character; `defaultValue` when the key is absent.
uint32_t ReadIniHexValue(const char* path, const char* section, const char* key,
                         uint32_t defaultValue);
// The key's value as a format name ("Q_MONO8", "Q_RGB15", ... matched as substrings in a fixed
// order): the format word, 0 when none matches, `defaultValue` when the key is absent.
uint32_t ParseVgaFormat(const char* path, const char* section, const char* key,
                        uint32_t defaultValue);
