// The probe, the context's initialisation and the binding of a variant: which ids pass, what
// an initialised context holds, which service tables each variant gets, the default operation
// and the API entries around it.

#include <cstring>

#include "ChipTestBoard.h"
#include "chip/core/ChipBind.h"
#include "chip/core/ServiceTables.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

namespace chiptest {
namespace {

// The probe's accept list, which is wider than the set of chips that bind: 0x0528 is in it, yet
// initialising that id ends in kChipBindUnsupportedDevice.
constexpr uint32_t kElevenIds[] = {0x0510, 0x0518, 0x0520, 0x0521, 0x0528, 0x0530,
                                   0x0531, 0x0540, 0x0550, 0x0551, 0x0560};

class Binding : public ChipBoardTest {};

// A known chip whose bind steps report it unsupported: PvkF's, emptied for the test (the
// fixture puts the tables back).
void UnbindPvkF() {
    // These assignments go into the process-wide table, so they reach a context initialised
    // afterwards and outlast InitOnly, which renews the board and the context but not the tables.
    g_pvkFServices.PvkFMapApertures = ChipNotSupported;
    g_pvkFServices.PvkFProbeBoard = ChipNotSupported;
    g_pvkFServices.PvkFInstallOpTable = ChipNotSupported;
}

TEST_F(Binding, TheProbeAcceptsTheElevenIdsOfTheMakerOnly) {
    struct Case {
        uint16_t vendor;
        uint32_t device;
        ChipStatus expected;
    };
    // The refused cases each break one condition: a listed device id under another vendor, an id
    // past the end of the list, and 0x0511, which lies between two accepted ids and so rules out a
    // plain range check.
    std::vector<Case> cases = {{0x1002, 0x0520, kChipProbeUnknownDevice},
                               {kMaker, 0x0570, kChipProbeUnknownDevice},
                               {kMaker, 0x0511, kChipProbeUnknownDevice}};
    for (uint32_t id : kElevenIds) {
        cases.push_back({kMaker, id, kChipOk});
    }
    for (const Case& c : cases) {
        BoardIdentity identity = Identity(c.device);
        identity.vendor = c.vendor;
        ASSERT_TRUE(AddToPciBus(identity));
        ChipContext chip{};
        chip.PciLocation = {c.vendor, c.device, 0};
        chip.Status = 0xB0303065;  // the probe clears what it finds
        EXPECT_EQ(ChipProbeDevice(&chip), c.expected) << std::hex << c.vendor << ":" << c.device;
        // The ids are kept for refused devices too. Vendor 0x1002 with device 0x0520 must leave
        // 0x05201002: device in the upper half, vendor in the lower.
        EXPECT_EQ(chip.PciIds, c.device << 16 | c.vendor);
    }
}

TEST_F(Binding, PvkEPassesTheProbeButBindsNothing) {
    ChipStatus init = 0;
    ChipContext& chip = InitOnly(Identity(0x0528), &init);
    EXPECT_EQ(init, kChipBindUnsupportedDevice);
    // With no variant installed, the operation slots must still be callable, so each holds the
    // default that reports kChipNotSupported instead of a null pointer.
    for (int slot = 0; slot < kChipOpSlots; ++slot) {
        EXPECT_TRUE(IsNotSupportedSlot(chip.Ops, slot)) << slot;
    }
    ModeRecord mode{};
    // The result is the slot's own code and not the kChipBindUnsupportedDevice of the
    // initialisation, so the API entry does not start from the error of an earlier call.
    EXPECT_EQ(ChipSetMode(&chip, &mode), kChipNotSupported);
}

TEST_F(Binding, AnInitialisedContextHoldsItsMarksIdsAndClass) {
    BoardIdentity identity = Identity(0x0540, 0x07);
    identity.subsystemVendor = 0x1E3D;
    identity.subsystemDevice = 0x0102;
    ChipStatus init = 0;
    // Revision 0x07 is below 0x80 and so takes PvkF's bind steps. With these refusing,
    // initialisation ends in kChipNotSupported, and the fields checked below must have been filled
    // regardless.
    UnbindPvkF();
    ChipContext& chip = InitOnly(identity, &init);
    EXPECT_EQ(init, kChipNotSupported);
    EXPECT_EQ(chip.ContextMark, 1300u);
    EXPECT_EQ(chip.ContextMark2, 528u);
    EXPECT_EQ(chip.BoardSectionHeader[0], 368u);
    EXPECT_EQ(chip.BoardSectionHeader[1], 1u);
    EXPECT_EQ(chip.OpSectionHeader[0], 160u);
    EXPECT_EQ(chip.OpSectionHeader[1], 1u);
    // Both id words have the same layout. Device 0x0540 over vendor 0x1E3D gives 0x05401E3D, and
    // subsystem device 0x0102 over the same vendor number gives 0x01021E3D.
    EXPECT_EQ(chip.PciIds, 0x05401E3Du);
    EXPECT_EQ(chip.SubsystemIds, 0x01021E3Du);
    EXPECT_EQ(chip.Revision, 0x07u);
    EXPECT_EQ(chip.Capabilities & kCapVgaClass, kCapVgaClass);
    EXPECT_EQ(chip.ControlMask, 0u);

    // InitOnly destroys the context that chip refers to, so chip must not be used from here on.
    // The new board has class code 0x038000, for which the VGA capability stays clear.
    ChipContext& other = InitOnly(Identity(0x0540, 0x07, 0x038000));
    EXPECT_EQ(other.Capabilities & kCapVgaClass, 0u);
}

TEST_F(Binding, ASecondInitialisationKeepsTheMappingsAndLocationOnly) {
    UnbindPvkF();
    ChipContext& chip = Bind(Identity(0x0540));
    // Copies are taken by value because the second initialisation works on this same context in
    // place.
    const uint32_t handle = chip.RegisterHandle;
    const uintptr_t base = chip.RegisterBase;
    const uint32_t fbHandle = chip.FrameBufferHandle;
    const uintptr_t fbBase = chip.FrameBufferBase;
    // Without a real mapping the comparison of the bases after the second initialisation could
    // pass as 0 against 0.
    ASSERT_NE(base, 0u);
    // Fields from several parts of the context are made non-zero here, so that the zeros expected
    // afterwards can only come from the second initialisation.
    chip.FoundDevices = 0x180;
    chip.CurrentMode[0].Width = 800;
    chip.CurrentMode[1].PixelClockKhz = 40000;
    chip.SystemClock.Words[0] = 100000;
    chip.PortShadow = 0xFF;
    chip.Monitor[0].Words[0] = kMonitorPresent;
    chip.Reserved[1] = 9;

    // Called directly, since InitOnly would build a new context and there would be nothing old to
    // keep or clear.
    EXPECT_EQ(ChipInitContext(&chip), kChipNotSupported);
    EXPECT_EQ(chip.RegisterHandle, handle);
    EXPECT_EQ(chip.RegisterBase, base);
    EXPECT_EQ(chip.FrameBufferHandle, fbHandle);
    EXPECT_EQ(chip.FrameBufferBase, fbBase);
    EXPECT_EQ(chip.PciLocation.Vendor, kMaker);
    EXPECT_EQ(chip.PciLocation.Device, 0x0540u);
    EXPECT_EQ(chip.FoundDevices, 0u);
    EXPECT_EQ(chip.CurrentMode[0].Width, 0u);
    EXPECT_EQ(chip.CurrentMode[1].PixelClockKhz, 0u);
    EXPECT_EQ(chip.SystemClock.Words[0], 0u);
    EXPECT_EQ(chip.PortShadow, 0u);
    EXPECT_EQ(chip.Monitor[0].Words[0], 0u);
    EXPECT_EQ(chip.Reserved[1], 0u);
}

TEST_F(Binding, EachVariantGetsItsServiceTables) {
    // T0 and kinds 1, 2, 3, 5, 6, 8, 9 for all; extras by variant.
    enum Extra { kNone = 0, kSecond = 1, kDual = 2 };
    const struct {
        uint32_t device;
        uint8_t revision;
        int extra;
    } cases[] = {
        {0x0510, 0, kNone},   {0x0518, 0, kNone},   {0x0520, 0, kNone},  {0x0521, 0, kNone},
        {0x0550, 0, kNone},   {0x0551, 0, kNone},   {0x0530, 0, kSecond}, {0x0531, 0, kSecond},
        {0x0540, 0x7F, kDual}, {0x0540, 0x80, kDual}, {0x0560, 0, kDual},
    };
    for (const auto& c : cases) {
        // The status is not asked for: the table pointers are compared whatever the bind steps
        // report.
        ChipContext& chip = InitOnly(Identity(c.device, c.revision));
        const ChipServiceSet& s = chip.Services;
        // The revision is cast to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " rev " << int(c.revision));
        EXPECT_EQ(s.Board, &g_boardServices);
        EXPECT_EQ(s.Platform, &g_platformServices);
        EXPECT_EQ(s.Dac, &g_dacServices);
        EXPECT_EQ(s.Crtc1, &g_crtc1Services);
        EXPECT_EQ(s.I2c, &g_i2cServices);
        EXPECT_EQ(s.Tv, &g_tvServices);
        EXPECT_EQ(s.Detection, &g_detectionServices);
        EXPECT_EQ(s.Edid, &g_edidServices);
        // The extras are graded. kSecond brings the second output table alone, while kDual brings
        // it together with the Crtc2, PvkG and PvkF tables.
        EXPECT_EQ(s.SecondOutput, c.extra != kNone ? &g_secondOutputServices : nullptr);
        EXPECT_EQ(s.Crtc2, c.extra == kDual ? &g_crtc2Services : nullptr);
        EXPECT_EQ(s.PvkG, c.extra == kDual ? &g_pvkGServices : nullptr);
        // PvkG and PvkF tables come as a pair for 0x0540 at both 0x7F and 0x80. The revision
        // decides whose bind steps run, not which tables are linked.
        EXPECT_EQ(s.PvkF, c.extra == kDual ? &g_pvkFServices : nullptr);
    }
}

// The counter is a global because a slot holds a plain function pointer, which cannot carry state
// of its own. A test must reset it before use.
int g_installCalls = 0;
ChipStatus CountingInstall(ChipContext* context) {
    ++g_installCalls;
    return context->Status;
}
// Success here means handing back the status already held, so an earlier error in the context
// would still come through.
ChipStatus Succeed(ChipContext* context) { return context->Status; }

TEST_F(Binding, PvkFRunsTheBindStepsOfItsTableAndPvkGDoesNot) {
    // This context serves only as the argument of SetServiceSlot. The functions land in the shared
    // PvkF table, where the separate context made by InitOnly finds them.
    ChipContext probe{};
    SetServiceSlot(&probe, kServiceKindPvkF, 10, reinterpret_cast<ChipService>(Succeed));
    SetServiceSlot(&probe, kServiceKindPvkF, 11, reinterpret_cast<ChipService>(Succeed));
    SetServiceSlot(&probe, kServiceKindPvkF, 12, reinterpret_cast<ChipService>(CountingInstall));
    g_installCalls = 0;
    ChipStatus init = 1;
    InitOnly(Identity(0x0540, 0x7F), &init);
    EXPECT_EQ(g_installCalls, 1);
    // The PvkF install step filled nothing, so peripheral set-up is still the default.
    EXPECT_EQ(init, kChipNotSupported);

    // 0x7F and 0x80 are the two sides of the revision boundary. The counter staying at 1 shows
    // that the PvkF install step did not run for 0x80, although its table is still filled.
    InitOnly(Identity(0x0540, 0x80));
    EXPECT_EQ(g_installCalls, 1);
}

int g_bandwidthCalls = 0;
ChipStatus CountingBandwidth(ChipContext* context, ModeRecord*, ModeRecord*) {
    ++g_bandwidthCalls;
    return context->Status;
}

TEST_F(Binding, DualHeadBandwidthNeedsItsOutputCapability) {
    ChipContext& chip = InitOnly(Identity(0x0510));
    ModeRecord one{};
    ModeRecord two{};
    // Without the capability bit the entry reports success and does not reach the slot, whose
    // default would have returned kChipNotSupported.
    EXPECT_EQ(ChipCheckDualHeadBandwidth(&chip, &one, &two), kChipOk);
    uint32_t rate = 5;
    EXPECT_EQ(ChipGetModeByteRate(&chip, &one, &rate), kChipOk);
    // The byte-rate entry likewise succeeds without writing its output, so a caller must give the
    // variable a meaningful value beforehand.
    EXPECT_EQ(rate, 5u);
    // Reached directly, PvkA's slot has nothing behind it.
    EXPECT_EQ(chip.Ops.CheckDualHeadBandwidth(&chip, &one, &two), kChipNotSupported);

    g_bandwidthCalls = 0;
    // The slot stays filled for the rest of the test, so the capability bit alone decides: the
    // count goes to 1 with the bit set and stays there once it is cleared.
    chip.Ops.CheckDualHeadBandwidth = CountingBandwidth;
    chip.OutputCapabilities = kOutputDualHeadBandwidth;
    EXPECT_EQ(ChipCheckDualHeadBandwidth(&chip, &one, &two), kChipOk);
    EXPECT_EQ(g_bandwidthCalls, 1);
    chip.OutputCapabilities = 0;
    EXPECT_EQ(ChipCheckDualHeadBandwidth(&chip, &one, &two), kChipOk);
    EXPECT_EQ(g_bandwidthCalls, 1);
}

TEST_F(Binding, SetServiceSlotChangesOnlyAnExistingSlotOfAKnownKind) {
    ChipContext chip{};
    // SetServiceSlot answers kChipOk for a refused request as well, so only a comparison with
    // these copies can show that nothing was written.
    const DacServiceTable dacBefore = g_dacServices;
    const BoardServiceTable boardBefore = g_boardServices;
    const PvkGServiceTable pvkGBefore = g_pvkGServices;
    const ChipService function = reinterpret_cast<ChipService>(Succeed);
    // Kinds 0, 12 and 0xFFFFFFFF have no table; the other pairs name a real kind with a slot past
    // its end. The 0xFFFFFFFF values would also expose a signed or wrapping range check.
    const struct {
        uint32_t kind;
        uint32_t slot;
    } refused[] = {{0, 0}, {12, 0}, {0xFFFFFFFF, 1}, {2, 22}, {10, 93}, {1, 0xFFFFFFFF}};
    for (const auto& r : refused) {
        EXPECT_EQ(SetServiceSlot(&chip, r.kind, r.slot, function), kChipOk);
    }
    EXPECT_EQ(std::memcmp(&dacBefore, &g_dacServices, sizeof dacBefore), 0);
    EXPECT_EQ(std::memcmp(&boardBefore, &g_boardServices, sizeof boardBefore), 0);
    EXPECT_EQ(std::memcmp(&pvkGBefore, &g_pvkGServices, sizeof pvkGBefore), 0);

    EXPECT_EQ(SetServiceSlot(&chip, kServiceKindDac, 21, function), kChipOk);
    // Slot 21 is the field CheckClockSeparation, so this ties the slot number to the position of
    // the field in the structure. Moving fields of the table breaks it.
    EXPECT_EQ(reinterpret_cast<ChipService>(g_dacServices.CheckClockSeparation), function);
    EXPECT_EQ(ServiceSlotCount(0), 0u);
    EXPECT_EQ(ServiceSlotCount(12), 0u);
}

int g_powerCalls = 0;
bool g_powerFails = false;
ChipStatus CountingPower(ChipContext* context, uint32_t) {
    ++g_powerCalls;
    // The failure goes through SetStatus, so the error is held in the context as well as returned.
    return g_powerFails ? SetStatus(context, 0xB0C00065) : context->Status;
}

TEST_F(Binding, PowerControlMarksASuspendOnlyWhenTheSlotSucceeded) {
    ChipContext& chip = InitOnly(Identity(0x0530));
    chip.Ops.PowerControl = CountingPower;
    g_powerCalls = 0;
    g_powerFails = false;
    // Resume without a suspend does nothing.
    EXPECT_EQ(ChipPowerControl(&chip, kPowerResume), kChipOk);
    EXPECT_EQ(g_powerCalls, 0);

    // A failed suspend leaves the chip unmarked, so the next one tries again.
    g_powerFails = true;
    EXPECT_EQ(ChipPowerControl(&chip, kPowerSuspend), 0xB0C00065u);
    EXPECT_EQ(chip.Capabilities & kCapSuspended, 0u);
    g_powerFails = false;
    // Success after the failed call shows that the entry does not carry the held error over.
    // Otherwise one failure would block every later suspend.
    EXPECT_EQ(ChipPowerControl(&chip, kPowerSuspend), kChipOk);
    EXPECT_EQ(g_powerCalls, 2);
    EXPECT_NE(chip.Capabilities & kCapSuspended, 0u);
    // The chip is already marked, so a repeated suspend succeeds without the slot and the count
    // stays at 2.
    EXPECT_EQ(ChipPowerControl(&chip, kPowerSuspend), kChipOk);
    EXPECT_EQ(g_powerCalls, 2);

    // Other codes go to the slot whatever the mark.
    EXPECT_EQ(ChipPowerControl(&chip, 5), kChipOk);
    EXPECT_EQ(g_powerCalls, 3);
    // With the mark set, resume does reach the slot, which makes the fourth call, and then takes
    // the mark away.
    EXPECT_EQ(ChipPowerControl(&chip, kPowerResume), kChipOk);
    EXPECT_EQ(chip.Capabilities & kCapSuspended, 0u);
    EXPECT_EQ(g_powerCalls, 4);
}

TEST_F(Binding, ControlFieldsAreKeptAfterTheSlot) {
    ChipContext& chip = InitOnly(Identity(0x0530));
    // The default slot refuses, yet value and mask must be stored in the context. The entry
    // therefore keeps them without regard to the slot's result.
    EXPECT_EQ(ChipSetControlFields(&chip, 0x12, 0xF0), kChipNotSupported);
    EXPECT_EQ(chip.ControlValue, 0x12u);
    EXPECT_EQ(chip.ControlMask, 0xF0u);
}

}  // namespace
}  // namespace chiptest
