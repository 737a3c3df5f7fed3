// Windows 95 and 98: the adapters are the DirectDraw devices.
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/MultiMonitor.h"

bool AdapterList9x::Enumerate() {
    if (!EnumerateDirectDraw()) {
        FillFromDesktop(NewRecord(0));
        return false;
    }
    ProbeDualHeadEscape();
    return multi_monitor::Count() == recordCount_;
}

bool AdapterList9x::Refresh() { return RefreshModes(); }
