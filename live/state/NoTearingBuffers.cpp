#include "live/state/NoTearingBuffers.h"

#include <atomic>

#include "command/CoreApi.h"
#include "vga/system/VgaSettings.h"

namespace {

constexpr long kItemTvOutput = 2103;
constexpr long kEventEndOfGrab = 0x2000000;
constexpr long kEventRemoveHook = 0x6000000;
// The board-output bits that a child display request keeps of the caller's flags.
constexpr long kTvKeptFlags = 0xC00000;
constexpr long kDualKeptFlags = 0x40000000;
constexpr long kChildRequest = 0x4000000;

std::atomic<long> g_frameCounter{0};

}  // namespace

long NoTearingFrameCounter() { return g_frameCounter.load(); }

NoTearingBuffers::NoTearingBuffers() {
    const long keep = ReadVgaSetting("KeepAuxiliaryDisplayAlive");
    keepAlive_ = keep != -1 && keep != 0 ? 1 : 0;
}

NoTearingBuffers::~NoTearingBuffers() {
    FreeChildDisplay();
    FreeBuffers();
}

long NoTearingBuffers::AllocChildDisplay(long system, long deviceNumber, long initFlags,
                                         const char* format) {
    long child = 0;
    if ((initFlags & kTvOutput) != 0) {
        if (CoreSysInquire(system, kItemTvOutput, nullptr) == 0) {
            tvChild_ = 0;
            return -1;
        }
        tvChild_ = 1;
        CoreDispAlloc(system, deviceNumber, format,
                      (initFlags & kTvKeptFlags) | kChildRequest | kTvOutput, &child);
    } else if ((initFlags & kDualScreen) != 0) {
        dualScreenChild_ = 1;
        CoreDispAlloc(system, deviceNumber, format,
                      (initFlags & kDualKeptFlags) | kChildRequest | kDualScreen, &child);
    }
    childDisplay_ = child;
    return child;
}

void NoTearingBuffers::FreeChildDisplay() {
    if (childDisplay_ != 0) {
        CoreDispFree(childDisplay_);
        childDisplay_ = 0;
    }
}

void NoTearingBuffers::Stop() {
    if (hookInstalled_ != 0) {
        CoreBufHookFunction(hookedGrabBuffer_, kEventRemoveHook, nullptr, this);
        hookInstalled_ = 0;
    }
    FreeBuffers();
}

void NoTearingBuffers::FreeBuffers() {
    for (long& buffer : buffers_) {
        if (buffer != 0 && borrowed_ == 0) {
            CoreBufFree(buffer);
        }
        buffer = 0;
    }
    g_frameCounter.store(0);
    borrowed_ = 0;
}
