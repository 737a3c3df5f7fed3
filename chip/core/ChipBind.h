// Binding a context to its chip variant: the service tables it may use and the variant's bind
// steps, by PCI device id and revision.
#pragma once

#include "chip/core/ChipStatus.h"

// Called by ChipInitContext: every operation slot at the default, the variant selected, its
// map, probe and install steps run, ControlMask cleared.
ChipStatus ChipBindOperations(ChipContext* context);
// Called by ChipBindOperations only.
ChipStatus ChipSelectVariant(ChipContext* context);
