// What the classic chips' mode operations share inside the layer: the RAMDAC's
// identification, the frame's bytes, and the TV and second-output services that later groups
// fill (a slot still empty is skipped).
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/ramdac/RamdacRegs.h"
#include "chip/ramdac/RamdacServices.h"

constexpr uint8_t kExtDacKind30 = kRamdacKind30;
constexpr uint8_t kExtDacKind33 = kRamdacKind33;

// The external RAMDAC's identification register.
inline uint8_t ExtDacId(ChipContext* context) {
    uint8_t id = 0;
    ExtDacReadIndexed(context, kRamdacIdentification, &id);
    return id;
}

// (pitch x the taller of the displayed and desktop heights + word 25) x bytes per pixel.
uint64_t ModeFrameBytes(const ModeRecord* mode, uint32_t bytesPerPixel);

inline ChipStatus CallTvModeService(ChipContext* context,
                                    ChipStatus (*service)(ChipContext*, ModeRecord*),
                                    ModeRecord* mode) {
    if (service == nullptr) {
        return context->Status;
    }
    return service(context, mode);
}

inline ChipStatus CallTvService(ChipContext* context, ChipStatus (*service)(ChipContext*)) {
    if (service == nullptr) {
        return context->Status;
    }
    return service(context);
}

inline ChipStatus CallSecondDeviceService(ChipContext* context,
                                          ChipStatus (*service)(ChipContext*, uint8_t on),
                                          uint8_t on) {
    if (service == nullptr) {
        return context->Status;
    }
    return service(context, on);
}
