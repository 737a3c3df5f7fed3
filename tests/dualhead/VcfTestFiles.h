// Directories, files and the VGAVCF variable for the VCF tests, kept apart from the chip
// layer's headers (whose names the Windows headers also use).
#pragma once

#include <string>

namespace vcftest {

// A fresh directory under the temporary folder, unique to this process.
std::string MakeFolder(const std::string& name);
void RemoveFolder(const std::string& path);
std::string WriteFile(const std::string& directory, const std::string& name,
                      const std::string& text);
void RemoveFile(const std::string& path);
// null clears it.
void SetVgaVcf(const char* value);

}  // namespace vcftest
