// The stand-in core's PCI bus (standins/boards/PciBus.h), which CorePciAccess answers from.
#pragma once

namespace standin {

// Every device taken off the bus.
void ClearPciBus();

}  // namespace standin
