/*
 * Turns a mode or video-standard name into the path of a VCF file. ResolveVcfFileName first swaps
 * a known name for its file name, then places it in one of the directories of the environment
 * variable, and last checks or appends the extension. The path is held to kPathLength characters
 * throughout, so a caller's buffer needs room for that many and a terminator. The variable is read
 * anew on each resolution that gets past the name check.
 */
#include "dualhead/head/VcfFileName.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace vcf {
namespace {

constexpr char kVariable[] = "VGAVCF";
constexpr char kExtension[] = ".VCF";
constexpr uint32_t kExtensionLength = 4;

struct MappedName {
    const char* mode;
    const char* file;
};

constexpr MappedName kNames[] = {
    {"640X480X8PP", "640X480X8@60HZ.VCF"},       {"640X480X15PP", "640X480X15@60HZ.VCF"},
    {"640X480X16PP", "640X480X16@60HZ.VCF"},     {"640X480X24PP", "640X480X24@60HZ.VCF"},
    {"640X480X32PP", "640X480X32@60HZ.VCF"},     {"800X600X8PP", "800X600X8@60HZ.VCF"},
    {"800X600X15PP", "800X600X15@60HZ.VCF"},     {"800X600X16PP", "800X600X16@60HZ.VCF"},
    {"800X600X24PP", "800X600X24@60HZ.VCF"},     {"800X600X32PP", "800X600X32@60HZ.VCF"},
    {"1024X768X8PP", "1024X768X8@60HZ.VCF"},     {"1024X768X15PP", "1024X768X15@60HZ.VCF"},
    {"1024X768X16PP", "1024X768X16@60HZ.VCF"},   {"1024X768X24PP", "1024X768X24@60HZ.VCF"},
    {"1024X768X32PP", "1024X768X32@60HZ.VCF"},   {"1280X1024X8PP", "1280X1024X8@60HZ.VCF"},
    {"1280X1024X15PP", "1280X1024X15@60HZ.VCF"}, {"1280X1024X16PP", "1280X1024X16@60HZ.VCF"},
    {"1280X1024X24PP", "1280X1024X24@60HZ.VCF"}, {"1280X1024X32PP", "1280X1024X32@60HZ.VCF"},
    {"1600X1200X8PP", "1600X1200X8@60HZ.VCF"},   {"1600X1200X15PP", "1600X1200X15@60HZ.VCF"},
    {"1600X1200X16PP", "1600X1200X16@60HZ.VCF"}, {"1600X1200X24PP", "1600X1200X24@60HZ.VCF"},
    {"1600X1200X32PP", "1600X1200X32@60HZ.VCF"}, {"1152X864X8PP", "1152X864X8@70HZ.VCF"},
    {"1152X864X15PP", "1152X864X15@70HZ.VCF"},   {"1152X864X16PP", "1152X864X16@70HZ.VCF"},
    {"1152X864X24PP", "1152X864X24@70HZ.VCF"},   {"1152X864X32PP", "1152X864X32@70HZ.VCF"},
    {"Q_RS170", "NTSC.VCF"},                     {"Q_NTSC", "NTSC.VCF"},
    {"Q_CCIR", "PAL.VCF"},                       {"Q_PAL", "PAL.VCF"},
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// directory, a '\' unless it ends in one, and the file name; false when it would not fit.
bool Join(const char* directory, size_t directoryLength, const char* file, char* path) {
    // An empty directory counts as lacking the separator; testing the length first keeps the index
    // from running below the start.
    const bool separator = directoryLength == 0 || directory[directoryLength - 1] != '\\';
    const size_t length = directoryLength + (separator ? 1 : 0) + std::strlen(file);
    if (length > kPathLength) {
        return false;
    }
    std::memcpy(path, directory, directoryLength);
    size_t at = directoryLength;
    if (separator) {
        path[at++] = '\\';
    }
    std::strcpy(path + at, file);
    return true;
}

bool Opens(const char* path) {
    FILE* file = std::fopen(path, "rt");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// The path in the directories of the variable; false when one would not fit.
bool Locate(const char* directories, const char* file, char* path) {
    // Entries before the last ';' are tried by opening the file. The one after it is the fallback
    // and is answered unopened: with "C:\A;D:\B" the path is in C:\A if the file opens there, else
    // in D:\B.
    const char* last = std::strrchr(directories, ';');
    if (last == nullptr) {
        return Join(directories, std::strlen(directories), file, path);
    }
    const char* begin = directories;
    while (begin <= last) {
        const char* end = std::strchr(begin, ';');
        if (!Join(begin, static_cast<size_t>(end - begin), file, path)) {
            return false;
        }
        if (Opens(path)) {
            return true;
        }
        begin = end + 1;
    }
    return Join(last + 1, std::strlen(last + 1), file, path);
}

}  // namespace

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Upper(*a) != Upper(*b)) {
            return false;
        }
    }
    // The loop stops at the shorter text's end, so equality here means both ended: "PAL" against
    // "PAL.VCF" compares a terminator with '.' and fails.
    return *a == *b;
}

const char* MappedVcfFileName(const char* modeName) {
    for (const MappedName& name : kNames) {
        if (EqualIgnoringCase(name.mode, modeName)) {
            return name.file;
        }
    }
    return nullptr;
}

uint32_t ResolveVcfFileName(const char* modeName, char* path) {
    path[0] = '\0';
    if (modeName == nullptr || std::strlen(modeName) > kPathLength) {
        return kRefused;
    }
    const char* mapped = MappedVcfFileName(modeName);
    const char* file = mapped != nullptr ? mapped : modeName;

    char directories[kPathLength + 2] = {};
    // Answers 0 for an unset variable, the length without terminator when the value fits, and the
    // size needed when it does not, so one comparison covers both kinds of excess.
    const DWORD length = GetEnvironmentVariableA(kVariable, directories, sizeof(directories));
    if (length > kPathLength) {
        return kRefused;  // too long for the buffer (or it asks for a larger one)
    }
    // A ':' or '\' marks a name that already carries a path, which no directory may be put before.
    if (length != 0 && std::strpbrk(file, ":\\") == nullptr) {
        if (!Locate(directories, file, path)) {
            path[0] = '\0';
            return kRefused;
        }
    } else {
        std::strcpy(path, file);
    }

    // A path shorter than an extension has none.
    const size_t pathLength = std::strlen(path);
    // Looks for the dot exactly four characters from the end: "MODE.TXT" answers kNotVcf, while
    // "MODE.V" counts as having no extension and becomes "MODE.V.VCF".
    if (pathLength >= kExtensionLength && path[pathLength - kExtensionLength] == '.') {
        return EqualIgnoringCase(path + pathLength - kExtensionLength, kExtension) ? 0 : kNotVcf;
    }
    // 251 characters plus 4 just fit; 252 are refused.
    if (pathLength + kExtensionLength > kPathLength) {
        path[0] = '\0';
        return kRefused;
    }
    std::strcat(path, kExtension);
    return 0;
}

}  // namespace vcf
