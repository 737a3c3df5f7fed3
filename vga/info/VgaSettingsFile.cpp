/*
 * Locates the text settings file and reads single keys from it as hexadecimal numbers or format
 * names. FindIniFile comes first and yields the path that the readers need. ReadIniHexValue and
 * ParseVgaFormat both go through ReadIniLine, which opens, scans and closes the file anew for each
 * key, so no file content is kept between calls. A key without a value gives the caller's default,
 * while a value that cannot be understood gives 0.
 */
#include "vga/info/VgaSettingsFile.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "command/CoreApi.h"

namespace {

constexpr long kItemSystemType = 2000;
// Lines are read in pieces of this many characters.
constexpr int kLineSize = 130;
constexpr char kQorIni[] = "qor.ini";
constexpr char kQorSection[] = "Vga";

struct FormatName {
    const char* name;
    uint32_t format;
};

// Matched in this order: the first name found in the value wins.
constexpr FormatName kFormats[] = {
    {"Q_MONO8", 0x200},   {"Q_RGB15", 0x20600}, {"Q_BGR15", 0x20E00},
    {"Q_RGB16", 0x20700}, {"Q_BGR16", 0x20F00}, {"Q_RGB24", 0x20800},
    {"Q_BGR24", 0x21000}, {"Q_RGB32", 0x20900}, {"Q_BGR32", 0x21100},
};

// `directory` (may be null: none) + separator + `name` into path; false when it would not fit.
bool BuildPath(char* path, const char* directory, const char* name) {
    const size_t nameLength = std::strlen(name);
    if (directory == nullptr) {
        if (nameLength + 1 > size_t(vga_settings::kPathSize)) {
            return false;
        }
        std::memcpy(path, name, nameLength + 1);
        return true;
    }
    const size_t dirLength = std::strlen(directory);
    // The two added ones are the separator and the terminator. With the seven characters of
    // qor.ini, a directory of 119 characters just fits the 128 bytes.
    if (dirLength + 1 + nameLength + 1 > size_t(vga_settings::kPathSize)) {
        return false;
    }
    std::memcpy(path, directory, dirLength);
    path[dirLength] = '\\';
    std::memcpy(path + dirLength + 1, name, nameLength + 1);
    return true;
}

// The environment variable's value; false when it is absent or does not fit.
bool ReadDirectory(const char* variable, char* out, DWORD size) {
    const DWORD length = GetEnvironmentVariableA(variable, out, size);
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed, which is at least `size`. An empty variable gives 0 and so
    // counts as absent.
    return length != 0 && length < size;
}

// Builds the name in a local buffer and writes the caller's path and section only once the file
// has opened, so a failed try leaves both untouched.
bool TryCandidate(const char* directory, const char* name, const char* section, char* path,
                  char* sectionOut) {
    char candidate[vga_settings::kPathSize];
    if (!BuildPath(candidate, directory, name) || !FileExists(candidate)) {
        return false;
    }
    std::memcpy(path, candidate, std::strlen(candidate) + 1);
    lstrcpynA(sectionOut, section, vga_settings::kSectionSize);
    return true;
}

// The -1 for any other character, the terminator included, is what ends the digit loop in
// ReadIniHexValue.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

namespace vga_settings {

// FindIniFile uses the name twice: with ".ini" added as the file name, and alone as the section it
// hands back.
const char* BoardName(long systemType) {
    switch (systemType) {
    case 13: return "Vga";
    case 15: return "Tiramo";
    case 16: return "Quenzo";
    case 17: return "Vobrin";
    case 18: return "Lumbra";
    case 20: return "Tiramo2";
    default: return "Qor";
    }
}

}  // namespace vga_settings

int FileExists(const char* path) {
    FILE* file = path != nullptr ? std::fopen(path, "rt") : nullptr;
    if (file == nullptr) {
        // A failed open is an ordinary outcome of the search, so its error code is not left on the
        // thread.
        SetLastError(0);
        return 0;
    }
    std::fclose(file);
    return 1;
}

int FindIniFile(long system, char* path, char* section) {
    char qorIniDir[vga_settings::kPathSize];
    char windowsDir[vga_settings::kPathSize];
    const char* dirs[3] = {
        nullptr,
        ReadDirectory("qorinidir", qorIniDir, sizeof qorIniDir) ? qorIniDir : nullptr,
        ReadDirectory("windir", windowsDir, sizeof windowsDir) ? windowsDir : nullptr,
    };
    // All places are tried for qor.ini before any for the board's file, so a qor.ini in windir
    // wins over a board file in the current directory.
    for (int i = 0; i < 3; ++i) {
        // A null entry means the current directory only at index 0. At 1 and 2 it means that the
        // variable gave no usable directory; without the index test such an entry would search the
        // current directory again.
        if ((i == 0 || dirs[i] != nullptr) &&
            TryCandidate(dirs[i], kQorIni, kQorSection, path, section)) {
            return 1;
        }
    }
    // The board's own file: asked for only when no qor.ini is there.
    const char* board = vga_settings::BoardName(CoreSysInquire(system, kItemSystemType, nullptr));
    char boardFile[vga_settings::kSectionSize + 8];
    std::snprintf(boardFile, sizeof boardFile, "%s.ini", board);
    for (int i = 0; i < 3; ++i) {
        if ((i == 0 || dirs[i] != nullptr) &&
            TryCandidate(dirs[i], boardFile, board, path, section)) {
            return 1;
        }
    }
    return 0;
}

int ReadIniLine(const char*, const char* key, long, char* destination, int length,
                const char* path) {
    if (destination == nullptr || length <= 0) {
        return 0;
    }
    // Terminated before the other checks, so that every later return of 0 leaves an empty string.
    destination[0] = '\0';
    if (key == nullptr || key[0] == '\0' || path == nullptr) {
        return 0;
    }
    FILE* file = std::fopen(path, "rt");
    if (file == nullptr) {
        return 0;
    }
    const size_t keyLength = std::strlen(key);
    const int room = length < vga_settings::kValueSize ? length : vga_settings::kValueSize;
    char line[kLineSize];
    int copied = 0;
    // A line longer than 129 characters arrives in pieces, each searched on its own: a key split
    // between two pieces is not found, and a value stops at the end of its piece.
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const char* found = std::strstr(line, key);
        if (found == nullptr) {
            continue;
        }
        // One separator after the key; a key at the end of its line has an empty value.
        const char* value = found + keyLength;
        // Exactly one character is skipped, whatever it is. "VgaPitch=320" gives "320", but
        // "VgaPitch = 320" gives "= 320", which ReadIniHexValue turns into 0 because its first
        // character is no digit.
        if (*value != '\0' && *value != '\n') {
            ++value;
        }
        while (copied < room - 1 && value[copied] != '\0' && value[copied] != '\n' &&
               value[copied] != '\r') {
            destination[copied] = value[copied];
            ++copied;
        }
        destination[copied] = '\0';
        // The first line holding the key ends the search even when its value is empty; later lines
        // are not looked at.
        std::fclose(file);
        return copied;
    }
    std::fclose(file);
    return 0;
}

namespace {

// The key's value; false when no line holds the key with a value.
bool ReadValue(const char* path, const char* section, const char* key,
               char (&value)[vga_settings::kValueSize]) {
    // An empty value has length 0 and is therefore treated like a missing key, so the callers fall
    // back to their default.
    return ReadIniLine(section, key, 0, value, sizeof value, path) > 0;
}

}  // namespace

uint32_t ReadIniHexValue(const char* path, const char* section, const char* key,
                         uint32_t defaultValue) {
    char value[vga_settings::kValueSize];
    if (!ReadValue(path, section, key, value)) {
        return defaultValue;
    }
    uint32_t number = 0;
    // Stops at the first character that is no digit, so "0x320" reads as 0. Beyond eight
    // significant digits the upper ones are lost: 1E0000000 becomes 0xE0000000.
    for (const char* c = value; HexDigit(*c) >= 0; ++c) {
        number = number * 16 + static_cast<uint32_t>(HexDigit(*c));
    }
    return number;
}

uint32_t ParseVgaFormat(const char* path, const char* section, const char* key,
                        uint32_t defaultValue) {
    char value[vga_settings::kValueSize];
    if (!ReadValue(path, section, key, value)) {
        return defaultValue;
    }
    for (const FormatName& entry : kFormats) {
        // A substring match lets spaces or other text surround the name, but the case must agree.
        if (std::strstr(value, entry.name) != nullptr) {
            return entry.format;
        }
    }
    // A value is there but names no known format: this gives 0, not the default.
    return 0;
}
