// Windows 2000 and XP: the adapters are the DirectDraw devices.
#include "vga/adapters/AdapterList.h"

bool AdapterListNt5::Enumerate() {
    if (!EnumerateDirectDraw()) {
        FillFromDesktop(NewRecord(0));
        return false;
    }
    ProbeDualHeadEscape();
    return true;
}

bool AdapterListNt5::Refresh() { return RefreshModes(); }
