// Region updates of extended displays and the display-buffer path.
// Not built yet: an update draws nothing.
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"

long VgaSystem::UpdateDisplayRegion(long, long, long, long, long, ErrorRecord&) { return 1; }
long VgaSystem::UpdateSecondKindRegion(long, long, long, long, long, ErrorRecord&) { return 1; }
void VgaSystem::ConvertSelectedBuffer(long, long, long, long, long, ErrorRecord&) {}
void VgaSystem::DrawRegionGdi(long, long, long, long, long, ErrorRecord&) {}
