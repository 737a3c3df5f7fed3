/*
 * Loads two DLLs, looks up their entry points once under a lock, and keeps both modules loaded
 * until the destructor, because the stored pointers lead into them.
 */
#include "live/system/ImageModuleLinks.h"

ImageModuleLinks::ImageModuleLinks() { InitializeCriticalSection(&lock_); }

ImageModuleLinks::~ImageModuleLinks() {
    DeleteCriticalSection(&lock_);
    if (verod_ != nullptr) {
        FreeLibrary(verod_);
    }
    if (core_ != nullptr) {
        FreeLibrary(core_);
    }
}

void ImageModuleLinks::Bind() {
    if (bound_.load() != 0) {
        return;
    }
    EnterCriticalSection(&lock_);
    // Tested again inside the lock: a thread that waited here while another one bound must not
    // load the modules a second time.
    if (bound_.load() == 0) {
        BindOnce();
        // Stored after BindOnce, even when a DLL is missing, so the lock-free test above never
        // lets a caller see half-written entries.
        bound_.store(1);
    }
    LeaveCriticalSection(&lock_);
}

void ImageModuleLinks::BindOnce() {
    verod_ = LoadLibraryA("VEROD.DLL");
    if (verod_ != nullptr) {
        FARPROC found[5] = {
            GetProcAddress(verod_, "QimAllocResult"), GetProcAddress(verod_, "QimFree"),
            GetProcAddress(verod_, "QimFindExtreme"), GetProcAddress(verod_, "QimGetResult1d"),
            GetProcAddress(verod_, "QimArith")};
        bool all = true;
        for (FARPROC entry : found) {
            all = all && entry != nullptr;
        }
        if (all) {
            allocResult = found[0];
            free = found[1];
            findExtreme = found[2];
            getResult1d = found[3];
            arith = found[4];
        }
    }
    core_ = LoadLibraryA("QOR.DLL");
    if (core_ != nullptr) {
        dispControlEx = GetProcAddress(core_, "QdispControlEx");
    }
}
