// The image-processing entry points of VEROD.DLL and the core's QdispControlEx, bound once on
// first use (all five of VEROD.DLL or none). Conversions on several threads may ask at once:
// each returns from Bind only when the entries are there.
#pragma once

#include <windows.h>

#include <atomic>

class ImageModuleLinks {
public:
    ImageModuleLinks();
    ~ImageModuleLinks();
    ImageModuleLinks(const ImageModuleLinks&) = delete;
    ImageModuleLinks& operator=(const ImageModuleLinks&) = delete;

    // Tries once; later calls change nothing.
    void Bind();
    bool Bound() const { return bound_.load() != 0; }

    FARPROC allocResult = nullptr;
    FARPROC free = nullptr;
    FARPROC findExtreme = nullptr;
    FARPROC getResult1d = nullptr;
    FARPROC arith = nullptr;
    FARPROC dispControlEx = nullptr;

private:
    void BindOnce();

    HMODULE verod_ = nullptr;
    HMODULE core_ = nullptr;
    CRITICAL_SECTION lock_;
    std::atomic<unsigned char> bound_{0};
};
