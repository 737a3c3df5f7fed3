// The key colour of surface displays. Not built yet: the key is left as the display has it.
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"

void VgaSystem::SetupKeyColor(long, long, ErrorRecord&) {}
