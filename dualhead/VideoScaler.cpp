#include "dualhead/VideoScaler.h"

#include <new>

#include "command/CoreApi.h"
#include "dualhead/scaler/VideoScalerA.h"
#include "dualhead/scaler/VideoScalerB.h"
#include "vga/adapters/ChipIds.h"

namespace {
constexpr long kPciFind = 1;
}  // namespace

VideoScaler* CreateVideoScaler() {
    long present = 0;
    CorePciAccess(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(chip_ids::kOmbrixVendor),
                  static_cast<long>(chip_ids::kOmbrixGraphicsDevice), 0, kPciFind, 0, 0, 0,
                  &present);
    if (present == 1) {
        return new (std::nothrow) VideoScalerA();
    }
    // Without the maker's chip (or with its registers unmappable) there is no scaler to
    // offer, rather than one that would write through an unmapped window.
    auto* scaler = new (std::nothrow) VideoScalerB(0);
    if (scaler != nullptr && !scaler->Ok()) {
        delete scaler;
        scaler = nullptr;
    }
    return scaler;
}
