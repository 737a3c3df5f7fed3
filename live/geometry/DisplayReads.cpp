/*
 * Reads a core display's window, source area, pan and zoom through item inquiries and turns coded
 * zooms into plain multipliers. ReadZoomFactors picks its items by core version, and the geometry
 * and pan-zoom reads then multiply its result by the window's own factor. The zoom limits take
 * another path: through the adapter list when it reports several adapters, otherwise from the
 * display itself.
 */
#include "live/geometry/DisplayReads.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "command/CoreApi.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"

namespace {

// Cores from this version give the zoom factors as doubles (items 3203, 3204).
constexpr double kDoubleZoomVersion = 6.12;


double CoreVersion() {
    // Read once per process; a race only asks twice.
    static std::atomic<double> version{0.0};
    // 0.0 marks a version not read yet. If the inquiry leaves it at 0.0, the next call asks again,
    // and ReadZoomFactors meanwhile takes its branch for older cores.
    double kept = version.load();
    if (kept == 0.0) {
        CoreAppInquire(1, &kept);
        version.store(kept);
    }
    return kept;
}

// A positive code magnifies and a negative one divides: 3 gives 3.0 and -4 gives 0.25. Code 0
// gives 1.0, which leaves a product unchanged.
double WindowFactor(long code) { return code >= 1 ? code : code == 0 ? 1.0 : 1.0 / std::labs(code); }

void ReadZoomFactors(long display, double* zoomX, double* zoomY) {
    if (CoreVersion() < kDoubleZoomVersion) {
        const long codeX = CoreDisplayValue(display, 3002);
        const long codeY = CoreDisplayValue(display, 3003);
        // Code 0 keeps the caller's zoom, unlike in WindowFactor, so both outputs must hold a
        // value before the call.
        if (codeX != 0) {
            *zoomX = codeX >= 1 ? codeX : 1.0 / std::labs(codeX);
        }
        if (codeY != 0) {
            *zoomY = codeY >= 1 ? codeY : 1.0 / std::labs(codeY);
        }
        return;
    }
    // Seeded with the caller's values, so a factor the inquiry does not write comes back
    // unchanged.
    double factors[2] = {*zoomX, *zoomY};
    CoreDispInquire(display, 3203, &factors[0]);
    CoreDispInquire(display, 3204, &factors[1]);
    *zoomX = factors[0];
    *zoomY = factors[1];
}

}  // namespace

void ReadSourceRect(long display, Rect* rect) {
    rect->x = CoreDisplayValue(display, 3111);
    rect->y = CoreDisplayValue(display, 3112);
    rect->width = CoreDisplayValue(display, 3113);
    rect->height = CoreDisplayValue(display, 3114);
}

long ReadWindowScreenRect(long display, Rect* rect) {
    rect->x = CoreDisplayValue(display, 3141);
    rect->y = CoreDisplayValue(display, 3142);
    rect->width = CoreDisplayValue(display, 3145);
    rect->height = CoreDisplayValue(display, 3146);
    return rect->height;
}

void ReadWindowRect(long display, long* x, long* y, long* sizeX, long* sizeY) {
    *x = CoreDisplayValue(display, 3141);
    *y = CoreDisplayValue(display, 3142);
    *sizeX = CoreDisplayValue(display, 3145);
    *sizeY = CoreDisplayValue(display, 3146);
}

// Pan and offset are added unscaled, while the zooms multiply: a display zoom of 2 with a window
// code of -4 gives 0.5.
void ReadWindowGeometry(long display, long* originX, long* originY, double* zoomX,
                        double* zoomY) {
    const long offsetX = CoreDisplayValue(display, 3115);
    const long offsetY = CoreDisplayValue(display, 3116);
    const long panY = CoreDisplayValue(display, 3001);
    const long panX = CoreDisplayValue(display, 3000);
    const long windowX = CoreDisplayValue(display, 3117);
    const long windowY = CoreDisplayValue(display, 3118);
    ReadZoomFactors(display, zoomX, zoomY);
    *originX = panX + offsetX;
    *originY = panY + offsetY;
    *zoomX *= WindowFactor(windowX);
    *zoomY *= WindowFactor(windowY);
}

void ReadDisplayPanZoom(long display, double* zoomX, double* zoomY) {
    ReadZoomFactors(display, zoomX, zoomY);
    *zoomX *= WindowFactor(CoreDisplayValue(display, 3117));
    *zoomY *= WindowFactor(CoreDisplayValue(display, 3118));
}

// Limits arrive in thousandths, so 16000 becomes 16.0. Adapter systems are allocated on demand
// here, before a handle is used.
void ReadBoardZoomLimits(long display, double* maxZoom, double* minZoom) {
    AdapterList* list = GetAdapterList();
    long board = 0;
    if (list != nullptr && list->SeveralAdapters()) {
        board = list->FindAdapterForWindow(display);
        if (list->AdapterSystem(0) == 0) {
            list->AllocAdapterSystems();
        }
        // A window on no adapter's desktop takes the first adapter's limits.
        const long system = static_cast<long>(list->AdapterSystem(board >= 0 ? board : 0));
        *maxZoom = CoreSysInquire(system, 3195, nullptr) * 0.001;
        *minZoom = CoreSysInquire(system, 3196, nullptr) * 0.001;
    } else {
        *maxZoom = CoreDisplayValue(display, 3195) * 0.001;
        *minZoom = CoreDisplayValue(display, 3196) * 0.001;
    }
    const AdapterRecord* record =
        list != nullptr ? list->GetRecord(board >= 0 ? board : 0) : nullptr;
    // The fixed 1 to 8 range replaces the limits only when both were reported. A minimum of 0
    // becomes 1.0 and leaves the maximum as read.
    if (*minZoom != 0.0) {
        if (*maxZoom != 0.0 && record != nullptr && record->EmulateOmbrix != 0) {
            *minZoom = 1.0;
            *maxZoom = 8.0;
        }
        return;
    }
    *minZoom = 1.0;
}

bool IsDisplayOnKnownScreen(long libraryDisplay) {
    AdapterList* list = GetAdapterList();
    if (list == nullptr) {
        return false;
    }
    // With a single record the window is not looked up, so the answer is true wherever it lies.
    return list->RecordCount() == 1 || list->FindAdapterForWindow(libraryDisplay) >= 0;
}
