/*
 * Finds the owner's system id on first demand and derives the hook choice from it; an id of 0 is
 * not kept as an answer, so the next call asks again.
 */
#include "live/system/LibrarySystemLink.h"

#include "command/CoreApi.h"
#include "live/VgaSystem.h"

namespace {
constexpr long kItemHasDirectDraw = 2065;
constexpr long kPlainTracking = 0x80000;
}  // namespace

LibrarySystemLink::~LibrarySystemLink() {
    FreeLibraryDisplay();
    ForgetLibrarySystem();
}

long LibrarySystemLink::GetLibrarySystem() {
    if (systemId_ == 0) {
        BindLibrarySystem();
    }
    return systemId_;
}

long LibrarySystemLink::GetLibraryDisplay() {
    GetLibrarySystem();
    return displayId_;
}

void LibrarySystemLink::BindLibrarySystem() {
    if (systemId_ != 0 || owner_ == nullptr) {
        return;
    }
    systemId_ = owner_->GetLibrarySystemId();
    if (systemId_ != 0) {
        // The flags are read only here, so a change made after binding counts only once the system
        // is forgotten and bound again.
        lightHooks_ = CoreSysInquire(systemId_, kItemHasDirectDraw, nullptr) != 0 &&
                              (trackingFlags_ & kPlainTracking) == 0
                          ? 1
                          : 0;
    }
}

void LibrarySystemLink::FreeLibraryDisplay() {
    if (displayId_ != 0) {
        CoreDispFree(displayId_);
        displayId_ = 0;
    }
}
