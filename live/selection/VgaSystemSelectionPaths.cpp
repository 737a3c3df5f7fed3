// The selection paths of extended displays and their window-event hooks.
// Not built yet: a selection shows nothing, and each answers as done so that the operations
// around it run their course.
#include "command/CommandContext.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"

long VgaSystem::SelectOnSecondKindDisplay(long, long, long, ErrorRecord&) { return 1; }

long VgaSystem::SelectOnWindowedDisplay(long, long, long, ErrorRecord&) { return 1; }

long VgaSystem::SelectOnPassThroughDisplay(long, long, CommandContext&, ErrorRecord&) { return 1; }

void VgaSystem::RegisterWindowEventHooks(long, ErrorRecord&) {}
void VgaSystem::UnregisterWindowEventHooks(long, ErrorRecord&) {}
void VgaSystem::InstallWindowStateHooks(long, ErrorRecord&) {}
void VgaSystem::RemoveWindowStateHooks(long, ErrorRecord&) {}
void VgaSystem::HandlePostWindowEvent(DisplayState*, const WindowEventRecord*, ErrorRecord&) {}
void VgaSystem::HandlePostWindowEventLight(DisplayState*, const WindowEventRecord*, ErrorRecord&) {}
void VgaSystem::TrackPreWindowEvent(const WindowEventRecord*, ErrorRecord&) {}
void VgaSystem::TrackPostWindowEvent(const WindowEventRecord*, ErrorRecord&) {}
