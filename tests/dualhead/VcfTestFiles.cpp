/*
 * Wraps the Windows and C file calls for the VCF tests; no helper reports a failure, so a folder
 * or file that could not be made shows up only in the calling test.
 */
#include "VcfTestFiles.h"

#include <windows.h>

#include <cstdio>

namespace vcftest {

std::string MakeFolder(const std::string& name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    const std::string path =
        std::string(temp) + "divedu_vcf_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// Windows removes only an empty directory, so its files must go first.
void RemoveFolder(const std::string& path) { RemoveDirectoryA(path.c_str()); }

std::string WriteFile(const std::string& directory, const std::string& name,
                      const std::string& text) {
    const std::string path = directory + "\\" + name;
    // Text mode writes each newline as CR LF.
    FILE* file = std::fopen(path.c_str(), "wt");
    if (file != nullptr) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    return path;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

void SetVgaVcf(const char* value) { SetEnvironmentVariableA("VGAVCF", value); }

}  // namespace vcftest
