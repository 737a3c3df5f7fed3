// Direct mode: the decision after every selection and window event, entering and leaving it.
// Not built yet: no display enters direct mode.
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"

void VgaSystem::UpdateAfterWindowEvent(long, const WindowEventRecord*, long, ErrorRecord&) {}
long VgaSystem::CanUseDirectPath(long, long, ErrorRecord&) { return 0; }
long VgaSystem::CheckDirectPathPlacement(long, ErrorRecord&) { return 0; }
void VgaSystem::EnterDirectMode(long, ErrorRecord&) {}
void VgaSystem::LeaveDirectMode(long, ErrorRecord&) {}
bool VgaSystem::IsFirstKindDisplay(long, ErrorRecord&) { return false; }
