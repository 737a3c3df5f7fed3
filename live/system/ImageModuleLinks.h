// The image-processing entry points of VEROD.DLL and the core's QdispControlEx, bound once on
// first use (all five of VEROD.DLL or none).
#pragma once

#include <windows.h>

class ImageModuleLinks {
public:
    ImageModuleLinks() = default;
    ~ImageModuleLinks();
    ImageModuleLinks(const ImageModuleLinks&) = delete;
    ImageModuleLinks& operator=(const ImageModuleLinks&) = delete;

    // Tries once; later calls change nothing.
    void Bind();
    bool Bound() const { return bound_ != 0; }

    FARPROC allocResult = nullptr;
    FARPROC free = nullptr;
    FARPROC findExtreme = nullptr;
    FARPROC getResult1d = nullptr;
    FARPROC arith = nullptr;
    FARPROC dispControlEx = nullptr;

private:
    HMODULE verod_ = nullptr;
    HMODULE core_ = nullptr;
    unsigned char bound_ = 0;
};
