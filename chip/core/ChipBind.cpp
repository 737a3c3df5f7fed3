/*
 * Turns a PCI device id and revision into a working operation table. Each slot is first given a
 * default that refuses, then the chosen variant's map, probe and install steps are put in their
 * own slots and called through them in that order. Errors travel in context->Status rather than in
 * return values, so a failed step is followed by the calls to the rest. IsNotSupportedSlot tells
 * afterwards whether a slot still holds a default.
 */
#include "chip/core/ChipBind.h"

#include "chip/core/ChipContext.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkac/PvkAcOps.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"
#include "vga/adapters/ChipIds.h"

namespace {

// PvkF and PvkG share a device id; PvkG answers from this revision on.
constexpr uint32_t kPvkGFirstRevision = 0x80;

// Names operation sets, not device ids: several ids may lead to one value, and one id to two.
enum class Variant { kNone, kPvkA, kPvkB, kPvkC, kPvkD, kPvkF, kPvkG, kPvkH };

// The revision matters for the kPvkF id alone: 0x7F gives PvkF and 0x80 gives PvkG. PvkJ gets
// PvkG's set at any revision.
Variant VariantOf(uint32_t vendor, uint32_t device, uint32_t revision) {
    if (vendor != chip_ids::kMakerVendor) {
        return Variant::kNone;
    }
    switch (device) {
    case chip_ids::kPvkA: return Variant::kPvkA;
    case chip_ids::kPvkB: return Variant::kPvkB;
    case chip_ids::kPvkC:
    case chip_ids::kPvkC2: return Variant::kPvkC;
    case chip_ids::kPvkD:
    case chip_ids::kPvkD2: return Variant::kPvkD;
    case chip_ids::kPvkF: return revision < kPvkGFirstRevision ? Variant::kPvkF : Variant::kPvkG;
    case chip_ids::kPvkH:
    case chip_ids::kPvkH2: return Variant::kPvkH;
    case chip_ids::kPvkJ: return Variant::kPvkG;  // PvkJ runs PvkG's operation set
    default: return Variant::kNone;  // PvkE passes the probe but has no operation set
    }
}

// One variant's three steps, in the order in which ChipBindOperations calls them.
struct BindSteps {
    ChipBindStep map;
    ChipBindStep probe;
    ChipBindStep install;
};

// The variants' own map, probe and install steps come with their operation sets; until then
// a known chip binds and reports itself as not supported. PvkF's and PvkG's stand in their
// tables.
BindSteps StepsOf(const ChipContext* context, Variant variant) {
    if (variant == Variant::kPvkA) {
        return {PvkAMapApertures, PvkAProbeBoard, PvkAInstallOpTable};
    }
    if (variant == Variant::kPvkC) {
        return {PvkCMapApertures, PvkCProbeBoard, PvkCInstallOpTable};
    }
    if (variant == Variant::kPvkG) {
        // Read through the context, so ChipSelectVariant has to fill Services.PvkG and
        // Services.PvkF before it asks for the steps; after the clearing in ChipInitContext both
        // pointers are null.
        const PvkGServiceTable* pvkG = context->Services.PvkG;
        return {pvkG->PvkGMapApertures, pvkG->PvkGProbeBoard, pvkG->PvkGInstallOpTable};
    }
    if (variant == Variant::kPvkF) {
        const PvkFServiceTable* pvkF = context->Services.PvkF;
        return {pvkF->PvkFMapApertures, pvkF->PvkFProbeBoard, pvkF->PvkFInstallOpTable};
    }
    switch (variant) {
    case Variant::kPvkB: return {PvkBMapApertures, PvkBProbeBoard, PvkBInstallOpTable};
    case Variant::kPvkD: return {PvkDMapApertures, PvkDProbeBoard, PvkDInstallOpTable};
    case Variant::kPvkH: return {PvkHMapApertures, PvkHProbeBoard, PvkHInstallOpTable};
    default: break;
    }
    return {ChipNotSupported, ChipNotSupported, ChipNotSupported};
}

}  // namespace

// Expects Revision to be set and Ops to be filled with the defaults already.
ChipStatus ChipSelectVariant(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ChipServiceSet& services = context->Services;
    // These tables are the same for every chip and are set before the device is known, since the
    // PCI reads below go through Platform.
    services.Board = &g_boardServices;
    services.Platform = &g_platformServices;
    services.Dac = &g_dacServices;
    services.Crtc1 = &g_crtc1Services;
    services.I2c = &g_i2cServices;
    services.Tv = &g_tvServices;
    services.Detection = &g_detectionServices;
    services.Edid = &g_edidServices;

    uint32_t ids = 0;
    uint32_t subsystem = 0;
    services.Platform->PciConfigReadDword(context, kPciIds, &ids);
    services.Platform->PciConfigReadDword(context, kPciSubsystemIds, &subsystem);
    const Variant variant = VariantOf(ids & 0xFFFF, ids >> 16, context->Revision);
    switch (variant) {
    // Leaves before the three bind slots are replaced, so they keep the defaults that
    // FillNotSupported gave them.
    case Variant::kNone: return SetStatus(context, kChipBindUnsupportedDevice);
    case Variant::kPvkD: services.SecondOutput = &g_secondOutputServices; break;
    // Both variants get both tables, whichever of the two was chosen. For chips outside these
    // cases Crtc2, SecondOutput, PvkG and PvkF stay null after initialisation, so their code must
    // not go through them.
    case Variant::kPvkF:
    case Variant::kPvkG:
        services.Crtc2 = &g_crtc2Services;
        services.SecondOutput = &g_secondOutputServices;
        services.PvkG = &g_pvkGServices;
        services.PvkF = &g_pvkFServices;
        break;
    default: break;
    }
    const BindSteps steps = StepsOf(context, variant);
    context->Ops.MapApertures = steps.map;
    context->Ops.ProbeBoard = steps.probe;
    context->Ops.InstallOpTable = steps.install;
    return context->Status;
}

ChipStatus ChipBindOperations(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Comes first so that a slot which the install step does not set refuses the call instead of
    // being a null pointer.
    FillNotSupported(&context->Ops);
    ChipSelectVariant(context);
    // Called even when the selection failed; its result is not tested here because the error is in
    // Status.
    context->Ops.MapApertures(context);
    context->Ops.ProbeBoard(context);
    context->Ops.InstallOpTable(context);
    context->ControlMask = 0;
    return context->Status;
}

// Keeps the first error: a context that already failed, say with kChipBindUnsupportedDevice, still
// reports that and not the less telling kChipNotSupported.
ChipStatus ChipNotSupported(ChipContext* context) {
    if (!IsChipError(context->Status)) {
        SetStatus(context, kChipNotSupported);
    }
    return context->Status;
}

void FillNotSupported(ChipOpTable* ops) {
// decltype picks a default with the slot's own signature, so no function pointer is cast. A slot
// added to CHIP_OP_SLOTS gets its default here with no further change.
#define CHIP_FILL_DEFAULT(name) ops->name = &ChipNotSupportedIn<decltype(ops->name)>::Call;
    CHIP_OP_SLOTS(CHIP_FILL_DEFAULT)
#undef CHIP_FILL_DEFAULT
}

namespace {

// Slots of the default's own type may hold it directly.
template <typename Slot>
bool IsPlainDefault(Slot) {
    return false;
}
// Being no template, this overload wins for slots of type ChipBindStep; slots of other types fall
// to the template and answer false.
bool IsPlainDefault(ChipBindStep function) { return function == ChipNotSupported; }

}  // namespace

// Slots are numbered from 0 in the order of CHIP_OP_SLOTS, so reordering that list changes what a
// number means. A negative number or one past the end matches nothing and gives false.
bool IsNotSupportedSlot(const ChipOpTable& ops, int slot) {
    int index = 0;
    bool answer = false;
// Each expansion advances index once, match or not: for slot 2 the first two tests fail and the
// third sets the answer.
#define CHIP_CHECK_DEFAULT(name)                                                   \
    if (index++ == slot) {                                                         \
        answer = ops.name == &ChipNotSupportedIn<decltype(ops.name)>::Call ||       \
                 IsPlainDefault(ops.name);                                          \
    }
    CHIP_OP_SLOTS(CHIP_CHECK_DEFAULT)
#undef CHIP_CHECK_DEFAULT
    return answer;
}
