// The direct path: drawing straight into board memory.
// Not built yet: it draws nothing.
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"

void VgaSystem::DrawRegionDirect(long, long, long, long, long, const WindowEventRecord*, ErrorRecord&) {}
void VgaSystem::RedrawDisplay(long, const WindowEventRecord*, ErrorRecord&) {}
void VgaSystem::DrawRegionAlternate(long, long, long, long, long, const WindowEventRecord*, ErrorRecord&) {}
void VgaSystem::DrawRegionPieces(DisplayState*, const Rect&, const Rect&, double, double, ErrorRecord&) {}
void VgaSystem::CopyRegionPiece(DisplayState*, long, long, long, long, long, long, long, long, long, long, long, long, ErrorRecord&) {}
