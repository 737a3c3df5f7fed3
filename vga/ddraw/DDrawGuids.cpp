// The DirectDraw interface ids, defined once here from the toolchain's ddraw.h (selectany, so a
// program that also links dxguid gets one copy).
#include <windows.h>

#include <initguid.h>

#include <ddraw.h>
