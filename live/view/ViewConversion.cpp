/*
 * Converts a rectangle of one core buffer into a rectangle of another for display: blanking,
 * shifting, scaling or plain copying, with resizing where the sizes differ. ConvertClippedRegion
 * is the outer step, which sends destinations off a four-column boundary through a temporary;
 * ConvertRegionForDisplay wraps the work in error handling; ConvertRegion cuts the regions, makes
 * child buffers and picks the conversion by source type and view mode. The conversion functions
 * return 1 whether or not anything was drawn, so callers learn nothing of a failure from the
 * result.
 */
#include "live/view/ViewConversion.h"

#include <cstdint>

#include "command/CoreApi.h"
#include "command/FunctionCodes.h"
#include "live/VgaSystem.h"
#include "live/view/ViewBuffer.h"
#include "live/view/ViewSteps.h"

namespace {

constexpr long kViewBlank = 0;
constexpr long kViewShift = 1;
constexpr long kViewScale = 2;
constexpr long kViewPlain = 3;
constexpr long kResizeOneBit = 0x1040;
constexpr long kTransformConvert = 5;
constexpr long kItemPendingError = 13;
constexpr long kControlKeepErrors = 2099;

// Cuts (x, y, width, height) to the buffer; false when nothing of it is left.
bool ClipToBuffer(long buffer, long* x, long* y, long* width, long* height) {
    return CutRegionToSize(CoreBufferValue(buffer, 1002), CoreBufferValue(buffer, 1003), x, y,
                           width, height);
}

// The buffer itself when the region is all of it, else a child over the region; 0 when the
// child cannot be made.
long RegionOf(long buffer, long x, long y, long width, long height, ViewBuffer* child) {
    // A region covering the whole buffer returns the caller's own id and leaves `child` empty, so
    // nothing of the caller's is freed; 320 columns of a 640-wide buffer get a child buffer that
    // `child` then owns.
    if (x == 0 && y == 0 && width == CoreBufferValue(buffer, 1002) &&
        height == CoreBufferValue(buffer, 1003)) {
        return buffer;
    }
    CoreBufChild2d(buffer, x, y, width, height, child->Out());
    return child->Id();
}

}  // namespace

namespace view {

// The result points at the system's own links, so it is not the caller's to free; null means no
// system or no VEROD.DLL entries.
const ImageModuleLinks* ScalingModules(VgaSystem* system) {
    if (system == nullptr) {
        return nullptr;
    }
    ImageModuleLinks& links = system->ImageModules();
    links.Bind();
    // The links bind all five functions or none.
    return links.arith != nullptr ? &links : nullptr;
}

void CopyOrResizeBuffer(long source, long destination, long sourceWidth, long sourceHeight,
                        long destWidth, long destHeight) {
    if (sourceWidth == destWidth && sourceHeight == destHeight) {
        CoreBufTransform(source, destination, kTransformConvert, 0, 0, 0, 0);
    } else {
        CoreBufResize(source, destination, -1.0, -1.0, kResizeOneBit);
    }
}

}  // namespace view

namespace {

long ConvertRegion(VgaSystem* system, long source, long destination, long sourceX, long sourceY,
                   long destX, long destY, long sourceWidth, long sourceHeight, long destWidth,
                   long destHeight, long resizeMode, long viewMode, long shiftBits,
                   double minimum, double maximum, long* lutCache, long display) {
    // Each region is cut against its own buffer, and the sizes left afterwards decide between copy
    // and resize.
    if (!ClipToBuffer(source, &sourceX, &sourceY, &sourceWidth, &sourceHeight) ||
        !ClipToBuffer(destination, &destX, &destY, &destWidth, &destHeight)) {
        return 1;
    }
    ViewBuffer fromChild;
    ViewBuffer toChild;
    const long from = RegionOf(source, sourceX, sourceY, sourceWidth, sourceHeight, &fromChild);
    const long to = RegionOf(destination, destX, destY, destWidth, destHeight, &toChild);
    if (from == 0 || to == 0) {
        return 1;
    }
    // Blank means blank, whatever the source's type.
    if (viewMode == kViewBlank) {
        CoreBufClear(to, 0.0);
        return 1;
    }
    // Such a source skips the shift and the limits altogether: it is only copied or resized.
    if (CoreBufferValue(from, 1007) == 1) {
        view::CopyOrResizeBuffer(from, to, sourceWidth, sourceHeight, destWidth, destHeight);
    } else if (viewMode == kViewShift || viewMode == kViewPlain) {
        // Plain mode runs as a shift by 0 bits, so whatever shiftBits holds has no effect in it.
        view::ConvertFloatRegion(system, from, to, sourceWidth, sourceHeight, destWidth,
                                 destHeight, resizeMode, viewMode == kViewShift ? shiftBits : 0,
                                 display);
    } else if (viewMode == kViewScale) {
        view::ConvertRegionRecursive(system, from, to, sourceWidth, sourceHeight, destWidth,
                                     destHeight, resizeMode, minimum, maximum, lutCache, display);
    }
    return 1;
}

}  // namespace

long ConvertRegionForDisplay(VgaSystem* system, long source, long destination, long sourceX,
                             long sourceY, long destX, long destY, long sourceWidth,
                             long sourceHeight, long destWidth, long destHeight, long resizeMode,
                             long viewMode, long shiftBits, double minimum, double maximum,
                             long* lutCache, long display) {
    // A drawing failure is silent (the next update draws again): what the core reported of it
    // is dropped, unless an error of the call was pending before, which stays first.
    const bool pending = CoreErrGetCode(kItemPendingError, 0) != 0;
    ConvertRegion(system, source, destination, sourceX, sourceY, destX, destY, sourceWidth,
                  sourceHeight, destWidth, destHeight, resizeMode, viewMode, shiftBits, minimum,
                  maximum, lutCache, display);
    if (!pending && CoreErrGetCode(kItemPendingError, 0) != 0) {
        // Without a system, or when its library id is 0, the default host system takes the
        // control.
        const long library = system != nullptr ? system->GetLibrarySystemId() : 0;
        CoreSysControl(library != 0 ? library : DEFAULT_HOST_SYSTEM_ID, kControlKeepErrors,
                       VALUE_ENABLE);
        CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    }
    return 1;
}

long ConvertClippedRegion(VgaSystem* system, long source, long destination, long sourceX,
                          long sourceY, long destX, long destY, long sourceWidth,
                          long sourceHeight, long destWidth, long destHeight, long resizeMode,
                          long viewMode, long shiftBits, double minimum, double maximum,
                          long* lutCache, long display) {
    // Cut first, because the alignment test, the temporary's size and the strip widths below all
    // rest on the final destination rectangle.
    if (!ClipToBuffer(source, &sourceX, &sourceY, &sourceWidth, &sourceHeight) ||
        !ClipToBuffer(destination, &destX, &destY, &destWidth, &destHeight)) {
        return 1;
    }
    // A destination narrower than 4 goes direct even when unaligned; this keeps the second strip
    // below from being empty, since the first takes at most 3 columns.
    if (destX % 4 == 0 || destWidth < 4) {
        return ConvertRegionForDisplay(system, source, destination, sourceX, sourceY, destX,
                                       destY, sourceWidth, sourceHeight, destWidth, destHeight,
                                       resizeMode, viewMode, shiftBits, minimum, maximum,
                                       lutCache, display);
    }
    ViewBuffer whole;
    CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, CoreBufferValue(destination, 1005), destWidth,
                      destHeight, 8, view::kTemporaryAttribute, whole.Out());
    if (!whole.Made()) {
        return 1;
    }
    // The whole picture is converted once at column 0, so resizing sees the full width instead of
    // two separately scaled strips.
    ConvertRegionForDisplay(system, source, whole.Id(), sourceX, sourceY, 0, 0, sourceWidth,
                            sourceHeight, destWidth, destHeight, resizeMode, viewMode, shiftBits,
                            minimum, maximum, lutCache, display);
    // For destX 6 and destWidth 10, `first` is 2: one strip fills columns 6 and 7, the other
    // columns 8 to 15, starting on a multiple of 4.
    const long first = 4 - destX % 4;
    // The view mapping was already applied into the temporary, so both strips go over at equal
    // size with a shift of 0; passing viewMode again would shift or scale the values twice.
    ConvertRegionForDisplay(system, whole.Id(), destination, 0, 0, destX, destY, first,
                            destHeight, first, destHeight, resizeMode, kViewShift, 0, minimum,
                            maximum, lutCache, display);
    ConvertRegionForDisplay(system, whole.Id(), destination, first, 0, destX + first, destY,
                            destWidth - first, destHeight, destWidth - first, destHeight,
                            resizeMode, kViewShift, 0, minimum, maximum, lutCache, display);
    return 1;
}
