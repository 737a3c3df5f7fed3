// SSSE3 row loops: the repacking between 3- and 4-byte pixels and the spreading of mono
// values, where one byte shuffle (pshufb) does what takes SSE2 several shifts and masks.
// Only the functions here carry the SSSE3 target; the converter calls them only where the
// processor and the operating system support it. Every other combination is left to the
// SSE2 loops.
#include "vga/pixel/PixelRowKernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include "vga/pixel/PixelRowStepsSsse3.h"

#if defined(__i386__)
// Callers on 32-bit Windows promise only 4-byte stack alignment; the loops spill 16-byte values.
#define SSSE3_ENTRY __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define SSSE3_ENTRY __attribute__((target("ssse3")))
#endif

namespace pixel_rows {
namespace {

using namespace ssse3_steps;

template <template <bool> class Step, Layout S, Layout D, int N, bool Keep, bool Stream>
SSSE3_ENTRY void RowSsse3(const RowPointers& row, int32_t count, const RowParams& params) {
    const Step<Keep> step(row, params);
    WalkRow<S, D, N, Keep, Stream>(row, count, params, step);
}

// A loop that reads the destination back has its lines in the cache already: streaming
// stores would only evict them again (measured slower from memory), so it never streams.
template <template <bool> class Step, Layout S, Layout D, int N>
RowKernel Pick(bool keep, bool stream) {
    if (keep) {
        return &RowSsse3<Step, S, D, N, true, false>;
    }
    return stream ? &RowSsse3<Step, S, D, N, false, true>
                  : &RowSsse3<Step, S, D, N, false, false>;
}

}  // namespace

RowKernel Ssse3RepackKernel(Layout source, Layout destination, const RepackForm& form,
                            const RowParams& params, bool stream) {
    // Without kept bits the in-place loops write the three components and clear the X byte.
    const bool inPlace =
        form.shape == Shape::InPlace && (form.keep || params.writeMask == 0x00FFFFFF);
    if (inPlace && source == Layout::Bytes3 && destination == Layout::Bytes4) {
        return Pick<InPlace3To4, Layout::Bytes3, Layout::Bytes4, 1>(form.keep, stream);
    }
    if (inPlace && source == Layout::Bytes4 && destination == Layout::Bytes3) {
        return Pick<InPlace4To3, Layout::Bytes4, Layout::Bytes3, 1>(form.keep, stream);
    }
    if (form.shape == Shape::Broadcast && source == Layout::Bytes1 &&
        destination == Layout::Bytes4) {
        return Pick<Broadcast1To4, Layout::Bytes1, Layout::Bytes4, 3>(form.keep, stream);
    }
    return nullptr;
}

}  // namespace pixel_rows

#else

namespace pixel_rows {
RowKernel Ssse3RepackKernel(Layout, Layout, const RepackForm&, const RowParams&, bool) {
    return nullptr;
}
}  // namespace pixel_rows

#endif
