// The multi-monitor functions, looked up at run time: Windows 95 and NT 4 have none, and
// there the desktop is one monitor.
#pragma once

#include <windows.h>

namespace multi_monitor {

// GetMonitorInfoA; false where the function does not exist or refuses the handle.
bool GetInfo(HMONITOR monitor, MONITORINFO* info);
// SM_CMONITORS, 1 where the multi-monitor functions do not exist.
int Count();

}  // namespace multi_monitor
