// The selection paths, region updates, key colour and direct-mode redraw of extended displays.
// The drawing engine behind them is not built yet: a selection shows nothing and an update
// draws nothing, and each answers as done so that the operations around them run their course.
#include "command/CommandContext.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"

long VgaSystem::SelectOnSecondKindDisplay(long, long, long, ErrorRecord&) { return 1; }

long VgaSystem::SelectOnWindowedDisplay(long, long, long, ErrorRecord&) { return 1; }

long VgaSystem::SelectOnPassThroughDisplay(long, long, CommandContext&, ErrorRecord&) { return 1; }

long VgaSystem::UpdateDisplayRegion(long, long, long, long, long, ErrorRecord&) { return 1; }

long VgaSystem::UpdateSecondKindRegion(long, long, long, long, long, ErrorRecord&) { return 1; }

void VgaSystem::SetupKeyColor(long, long, ErrorRecord&) {}

void VgaSystem::UpdateAfterWindowEvent(long, long, ErrorRecord&) {}
