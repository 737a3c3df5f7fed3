// The trial search of PvkG's three PLLs: every divider combination within a tolerance of the
// target is listed best first, and the list is written into the PLL one after the other until
// a setting whose lock bit holds, also at its neighbouring feedback dividers, is found. The
// tolerance widens in rounds when nothing locks.
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

constexpr uint32_t kVcoMinDefault = 256000;
constexpr uint32_t kVcoMaxDefault = 1200000;
// Equals 255 * kBiosVcoUnitKhz, so a BIOS byte of 0xFF reaches it and PvkGPllInitLimits falls back
// to the default.
constexpr uint32_t kVcoLimitInvalid = 2040000;
constexpr uint32_t kDefaultTolerance = 55;
// One above kDefaultTolerance: every setting of the default round is close enough to be ranked by
// M before error.
constexpr uint32_t kPreferSmallM = 56;
constexpr uint32_t kNeighbourSpanKhz = 60000;
constexpr uint32_t kNMax = 127;
constexpr uint32_t kLockWaitUs = 100;
constexpr uint32_t kLockSeekReads = 1000;
constexpr uint32_t kLockConfirmReads = 100;
constexpr uint32_t kLockConfirmNeeded = 90;
constexpr uint32_t kBiosVcoUnitKhz = 8000;

uint8_t SettingP(uint32_t s) { return static_cast<uint8_t>(s); }
uint32_t SettingN(uint32_t s) { return (s >> 8) & 0xFF; }
uint32_t SettingM(uint32_t s) { return (s >> 16) & 0xFF; }
uint32_t SettingKind(uint32_t s) { return s >> 24; }
// A setting packs kind, M, N and P into one word, from the top byte down. Within P, bits 0 and 1
// hold the divider code and bits 3 to 5 the loop filter, beside the bypass flag.
uint32_t MakeSetting(uint32_t kind, uint32_t m, uint32_t n, uint32_t p) {
    return kind << 24 | (m & 0xFF) << 16 | (n & 0xFF) << 8 | (p & 0xFF);
}
// A tolerance word holds a band of errors: the low half is the largest error PvkGPllNextCandidate
// accepts, the high half the smallest one PvkGPllBuildCandidates lists. 55 << 16 | 155 means
// errors from 55 to 155, both ends included.
uint32_t Low(uint32_t tolerance) { return tolerance & 0xFFFF; }
uint32_t High(uint32_t tolerance) { return tolerance >> 16; }

// DAC indices of one PLL's registers, not their values.
struct PllRegs {
    uint8_t m;
    uint8_t n;
    uint8_t p;
    uint8_t status;
};

// A kind that is neither system nor video gets the pixel PLL's registers.
PllRegs RegsOf(uint32_t kind) {
    switch (kind) {
    case kPllSystem: return {kPvkGDacSystemPllM, 0x2D, kPvkGDacSystemPllP, kDacSystemPllStatus};
    case kPllVideo:
        return {kPvkGDacVideoPllM, kPvkGDacVideoPllN, kPvkGDacVideoPllP, kPvkGDacVideoPllStatus};
    default: return {kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP, kDacPixelPllStatus};
    }
}

// The filter follows the VCO and not the output clock. A VCO of 800000 gives 2, which the caller
// shifts into bits 3 to 5 of P as 0x10.
uint8_t LoopFilter(uint32_t vco) {
    if (vco < 550000) {
        return 0;
    }
    if (vco < 700000) {
        return 1;
    }
    if (vco < 1000000) {
        return 2;
    }
    return vco < 1150000 ? 3 : 4;
}

// Gives 0 once the context has failed, because the table call then leaves khz alone.
uint32_t Vco(ChipContext* context, uint32_t setting) {
    uint32_t khz = 0;
    PvkG(context).PvkGPllVcoFrequency(context, setting, &khz);
    return khz;
}

uint32_t Output(ChipContext* context, uint32_t setting) {
    uint32_t khz = Vco(context, setting);
    PvkG(context).PvkGPllApplyPostDivider(context, SettingP(setting), &khz);
    return khz;
}

uint32_t ErrorOf(ChipContext* context, uint32_t target, uint32_t khz) {
    uint32_t error = 0;
    PvkG(context).PvkGPllRelativeError(context, target, khz, &error);
    return error;
}

bool IsBypass(uint8_t p) { return (p & kPllBypass) != 0; }

// Two VCOs a power of two apart beat against each other.
bool PowerOfTwoApart(uint32_t a, uint32_t b) {
    // Without this test a VCO of 0 would match everything, since halving the other one ends at 0
    // as well.
    if (a == 0 || b == 0) {
        return false;
    }
    uint32_t larger = a > b ? a : b;
    const uint32_t smaller = a > b ? b : a;
    // 800000 against 200000 halves twice and matches; 900000 against 400000 goes to 450000 and
    // 225000 and does not. Equal VCOs match without a step. The halving drops odd bits, so ratios
    // that are off by a hair can match too.
    while (larger > smaller) {
        larger /= 2;
    }
    return larger == smaller;
}

// khz comes back as 0 when no candidate held its lock, which PvkGProgramPll takes as the sign to
// go on searching.
ChipStatus BuildAndTry(ChipContext* context, PvkGPllSearch* search, uint32_t* khz) {
    const PvkGServiceTable& pvkG = PvkG(context);
    pvkG.PvkGPllBuildCandidates(context, search);
    return pvkG.PvkGPllTryCandidates(context, search, khz);
}

}  // namespace

ChipStatus PvkGPllVcoFrequency(ChipContext* context, uint32_t setting, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    // The registers hold M less 1 and N less 2. Adding m1 / 2 rounds to the nearest kHz: with a
    // PllReference of 25000, M 2 and N 50, (50000 * 52 + 1) / 3 gives 866667.
    const uint64_t m1 = SettingM(setting) + 1;
    const uint64_t vco =
        (2 * uint64_t{context->PllReference} * (SettingN(setting) + 2) + m1 / 2) / m1;
    *khz = static_cast<uint32_t>(vco);
    return context->Status;
}

ChipStatus PvkGPllApplyPostDivider(ChipContext* context, uint8_t p, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    // Divider codes 0 to 3 mean 2, 4, 8 and 16, and bypass passes the VCO through unchanged. The
    // filter bits may be left in p, as the mask drops them.
    if (!IsBypass(p)) {
        *khz >>= (p & 3) + 1;
    }
    return context->Status;
}

ChipStatus PvkGPllUndoPostDivider(ChipContext* context, uint8_t p, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    // Bits lost in the division do not come back: 100001 divided with code 0 is 50000, and undoing
    // that gives 100000.
    if (!IsBypass(p)) {
        *khz <<= (p & 3) + 1;
    }
    return context->Status;
}

ChipStatus PvkGPllRelativeError(ChipContext* context, uint32_t target, uint32_t khz,
                                uint32_t* error) {
    if (Failed(context)) {
        return context->Status;
    }
    // The error is in ten-thousandths of the target, rounded down, so a deviation below one such
    // part counts as 0. Target 148500 against 148000 gives 33. The product needs 64 bits because a
    // difference of 429497 kHz already takes it past 32.
    const uint64_t difference = target > khz ? target - khz : khz - target;
    *error = target == 0 ? 0xFFFFFFFF : static_cast<uint32_t>(difference * 10000 / target);
    return context->Status;
}

ChipStatus PvkGPllWriteSetting(ChipContext* context, uint32_t setting) {
    if (Failed(context)) {
        return context->Status;
    }
    const PllRegs regs = RegsOf(SettingKind(setting));
    WriteDac(context, regs.m, static_cast<uint8_t>(SettingM(setting)));
    WriteDac(context, regs.n, static_cast<uint8_t>(SettingN(setting)));
    WriteDac(context, regs.p, SettingP(setting));
    // Leaves the DAC index on the status register, so that a plain read of the data register shows
    // the lock bit.
    WriteReg8(context, kRegDacIndex, regs.status);
    return context->Status;
}

ChipStatus PvkGPllReadSetting(ChipContext* context, uint32_t* setting) {
    if (Failed(context)) {
        return context->Status;
    }
    // setting works both ways: its top byte must name the PLL on entry, and the other three bytes
    // are replaced by what the registers hold.
    const uint32_t kind = SettingKind(*setting);
    const PllRegs regs = RegsOf(kind);
    *setting = MakeSetting(kind, ReadDac(context, regs.m), ReadDac(context, regs.n), ReadDac(context, regs.p));
    return context->Status;
}

// Decides in two stages: a wait and a search for the first read with the lock bit set, then a
// count of how steadily the bit stays set. The index is selected once for all the reads, so
// nothing in between may move it.
ChipStatus PvkGPllSampleLock(ChipContext* context, uint32_t kind, uint8_t* locked) {
    if (Failed(context)) {
        return context->Status;
    }
    *locked = 0;
    WriteReg8(context, kRegDacIndex, RegsOf(kind).status);
    Wait(context, kLockWaitUs);
    uint32_t seenAt = kLockSeekReads;
    for (uint32_t read = 0; read < kLockSeekReads; ++read) {
        if ((ReadReg8(context, kRegDacData) & kPllLocked) != 0) {
            seenAt = read;
            break;
        }
    }
    // A bit first seen on the very last read counts as not locked, just like one that was not seen
    // at all.
    if (seenAt >= kLockSeekReads - 1) {
        return context->Status;
    }
    uint32_t set = 0;
    for (uint32_t read = 0; read < kLockConfirmReads; ++read) {
        set += (ReadReg8(context, kRegDacData) & kPllLocked) != 0 ? 1 : 0;
    }
    *locked = set >= kLockConfirmNeeded ? 1 : 0;
    return context->Status;
}

// order is -1 when a ranks first, 1 when b does and 0 for a tie. The error decides, unless both
// errors are under kPreferSmallM and M differs: then M 3 with error 40 goes before M 5 with error
// 10.
ChipStatus PvkGPllCompareCandidates(ChipContext* context, uint32_t target, uint32_t a,
                                    uint32_t b, int32_t* order) {
    if (Failed(context)) {
        return context->Status;
    }
    const uint32_t ea = ErrorOf(context, target, Output(context, a));
    const uint32_t eb = ErrorOf(context, target, Output(context, b));
    *order = ea < eb ? -1 : eb < ea ? 1 : 0;
    if (ea < kPreferSmallM && eb < kPreferSmallM && SettingM(a) != SettingM(b)) {
        *order = SettingM(a) < SettingM(b) ? -1 : 1;
    }
    return context->Status;
}

ChipStatus PvkGPllInitLimits(ChipContext* context, PvkGPllSearch* search) {
    if (Failed(context)) {
        return context->Status;
    }
    search->VcoMin = kVcoMinDefault;
    search->VcoMax = kVcoMaxDefault;
    search->ToleranceAbove = search->ToleranceBelow = kDefaultTolerance;
    search->MMin = 0;
    search->MMax = 9;
    // The divider range runs by the order of the walk, from code 3 down to 0 and then to bypass,
    // which is why bypass stands as the minimum.
    search->PMin = kPllBypass;
    search->PMax = 3;
    uint32_t minByte = 123;
    uint32_t max = context->PixelPllLimit;
    if (search->Kind == kPllSystem) {
        minByte = 121;
        max = context->SystemPllLimit;
    } else if (search->Kind == kPllVideo) {
        minByte = 122;
        max = context->VideoPllLimit;
    }
    // The lower limit is a BIOS byte in steps of 8000 kHz, so 32 gives 256000. The upper limit is
    // compared as it stands in the context.
    const uint32_t min = context->BiosParams[minByte] * kBiosVcoUnitKhz;
    search->VcoMin = min >= kVcoLimitInvalid ? kVcoMinDefault : min;
    search->VcoMax = max >= kVcoLimitInvalid ? kVcoMaxDefault : max;
    return context->Status;
}

// Picks the largest divider whose exact VCO fits under VcoMax and lets PvkGPllNextCandidate find
// the first setting from there. The result is kPllNoSetting when no permitted divider puts the VCO
// within the limits.
ChipStatus PvkGPllFirstCandidate(ChipContext* context, PvkGPllSearch* search,
                                 uint32_t* setting) {
    if (Failed(context)) {
        return context->Status;
    }
    *setting = kPllNoSetting;
    uint8_t p = 0;
    uint64_t vcoTarget = search->Target;
    // Above half of VcoMax even a division by 2 would need too fast a VCO, so bypass is what
    // remains.
    if (search->Target > search->VcoMax / 2 || search->PMax == kPllBypass) {
        p = kPllBypass;
    } else {
        p = search->PMax & 3;
        vcoTarget = uint64_t{search->Target} << (p + 1);
        // With target 148500, PMax 3 and VcoMax 1200000, code 3 needs 2376000 and is too fast;
        // code 2 needs 1188000 and is taken.
        while (p != 0 && vcoTarget > search->VcoMax) {
            --p;
            vcoTarget = uint64_t{search->Target} << (p + 1);
        }
    }
    if ((IsBypass(p) && !IsBypass(search->PMin)) ||
        (!IsBypass(p) && p < (search->PMin & 3)) || vcoTarget < search->VcoMin ||
        vcoTarget > search->VcoMax) {
        return context->Status;
    }
    // N 255 stands for the place before N 0, because the walk adds 1 and wraps.
    uint32_t first = MakeSetting(search->Kind, 0, 255, p);
    PvkG(context).PvkGPllNextCandidate(context, search, &first);
    *setting = first;
    return context->Status;
}

ChipStatus PvkGPllNextCandidate(ChipContext* context, PvkGPllSearch* search, uint32_t* setting) {
    if (Failed(context)) {
        return context->Status;
    }
    // The filter bits of the previous setting are dropped here, as the new VCO brings its own.
    uint8_t p = SettingP(*setting) & (3 | kPllBypass);
    uint32_t m = SettingM(*setting);
    uint32_t n = SettingN(*setting);
    // Each pass looks at one N; M and the divider move on when N runs out. The counts bound
    // the walk even for limits that the search record was never meant to hold.
    for (uint32_t step = 0; step < 256u * 256u * 8u; ++step) {
        n = (n + 1) & 0xFF;
        bool endOfM = n > kNMax;
        if (!endOfM) {
            const uint32_t candidate = MakeSetting(search->Kind, m, n, p);
            const uint32_t vco = Vco(context, candidate);
            const uint32_t khz = Output(context, candidate);
            const uint32_t error = ErrorOf(context, search->Target, khz);
            const bool above = khz > search->Target;
            const uint32_t tolerance = Low(above ? search->ToleranceAbove : search->ToleranceBelow);
            // VcoMax is not tested here. PvkGPllFirstCandidate started at a divider whose exact
            // VCO fits, and each later divider needs a lower one, so a VCO can pass the limit by
            // no more than the tolerance.
            if (error <= tolerance && vco >= search->VcoMin) {
                *setting = MakeSetting(search->Kind, m, n, p | LoopFilter(vco) << 3);
                return context->Status;
            }
            // The frequency rises with N, so once it is too far above the target the remaining N
            // for this M are further off still.
            if (above && error > tolerance) {
                endOfM = true;
            }
        }
        if (!endOfM) {
            continue;
        }
        m = m + 1 < search->MMin ? search->MMin : m + 1;
        if (m > search->MMax) {
            m = search->MMin;
            if (IsBypass(p)) {
                break;
            }
            // Bypass follows code 0 and is the last stop; it is entered just when PMin allows it.
            if (p == 0) {
                if (!IsBypass(search->PMin)) {
                    break;
                }
                p = kPllBypass;
            } else {
                if (((p - 1) & 3) < (search->PMin & 3)) {
                    break;
                }
                --p;
            }
        }
        n = 255;  // the next pass starts at N = 0
    }
    *setting = kPllNoSetting;
    return context->Status;
}

// Rebuilds the list from empty. Pixel and video settings are kept sorted, best first, and the
// worst is pushed out when the list is full. System settings stay in the order of the walk, and
// once the list is full later ones are passed over.
ChipStatus PvkGPllBuildCandidates(ChipContext* context, PvkGPllSearch* search) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    search->Count = 0;
    uint32_t setting = kPllNoSetting;
    pvkG.PvkGPllFirstCandidate(context, search, &setting);
    // The failure test ends the loop: PvkGPllNextCandidate leaves setting untouched on a failed
    // context, so the same setting would come round for ever.
    while (setting != kPllNoSetting && !Failed(context)) {
        const uint32_t khz = Output(context, setting);
        const bool above = khz > search->Target;
        // The floor leaves out errors below the current band, which an earlier round has dealt
        // with.
        const uint32_t floor = High(above ? search->ToleranceAbove : search->ToleranceBelow);
        const uint32_t entry = (setting & 0xFFFFFF) | search->Kind << 24;
        bool take = ErrorOf(context, search->Target, khz) >= floor;
        if (take && search->Count == kPllCandidates) {
            // Starts at 1 so that a comparison that cannot run leaves the list as it is.
            int32_t order = 1;
            pvkG.PvkGPllCompareCandidates(context, search->Target, entry,
                                          search->Candidates[kPllCandidates - 1], &order);
            take = order <= 0 && search->Kind != kPllSystem;
            if (take) {
                // Dropping the last entry makes room, so Count is below kPllCandidates at the
                // insertion and the shift stays inside the array.
                --search->Count;
            }
        }
        if (take) {
            uint32_t at = search->Count;
            if (search->Kind != kPllSystem) {
                for (uint32_t i = 0; i < search->Count; ++i) {
                    int32_t order = 0;
                    pvkG.PvkGPllCompareCandidates(context, search->Target, search->Candidates[i],
                                                  entry, &order);
                    // The new entry goes before the first one that ranks behind it, so equals keep
                    // the order in which they were found.
                    if (order > 0) {
                        at = i;
                        break;
                    }
                }
            }
            for (uint32_t i = search->Count; i > at; --i) {
                search->Candidates[i] = search->Candidates[i - 1];
            }
            search->Candidates[at] = entry;
            ++search->Count;
        }
        pvkG.PvkGPllNextCandidate(context, search, &setting);
    }
    return context->Status;
}

// Tries one listed setting with its own loop filter and then the adjoining filter values. setting
// returns the variant that locked, with its filter bits, or kPllNoSetting. On success the PLL is
// left running on that variant.
ChipStatus PvkGPllTryCandidate(ChipContext* context, PvkGPllSearch* search, uint32_t index,
                               uint32_t* setting) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    *setting = kPllNoSetting;
    if (index >= search->Count) {
        return context->Status;
    }
    const uint32_t base = search->Candidates[index];
    const uint32_t filter = (SettingP(base) >> 3) & 7;
    // For filter 2 the order is 2, 1, 3. At 0 the subtraction wraps, so that slot is replaced by
    // 1, and at 7 the value above is cut off by the count.
    uint32_t values[3] = {filter, filter - 1, filter + 1};
    uint32_t count = 3;
    if (filter == 0) {
        values[1] = 1;
        count = 2;
    } else if (filter == 7) {
        count = 2;
    }
    const uint32_t kind = SettingKind(base);
    const uint32_t m = SettingM(base);
    const uint32_t n = SettingN(base);
    for (uint32_t v = 0; v < count && !Failed(context); ++v) {
        const uint32_t p = (SettingP(base) & ~0x38u) | (values[v] & 7) << 3;
        const uint32_t candidate = MakeSetting(kind, m, n, p);
        if (n > 125) {
            continue;
        }
        const uint32_t f0 = Vco(context, candidate);
        bool near[4] = {false, false, false, false};
        for (uint32_t d = 1; d <= 3; ++d) {
            // A neighbour matters if it lies within 60000 kHz of the VCO. At 18000 per step of N
            // all three distances count, at 27000 just the first two.
            near[d] = Vco(context, MakeSetting(kind, m, n + d, p)) <= f0 + kNeighbourSpanKhz;
        }
        // A neighbour that counts must also exist below N; otherwise n - d would wrap under 0.
        if ((n < 3 && near[3]) || (n < 2 && near[2]) || (n < 1 && near[1])) {
            continue;
        }
        uint8_t locked = 0;
        const auto sample = [&](uint32_t atN) {
            pvkG.PvkGPllWriteSetting(context, MakeSetting(kind, m, atN, p));
            pvkG.PvkGPllSampleLock(context, kind, &locked);
            return locked != 0;
        };
        bool all = sample(n);
        for (uint32_t d = 1; d <= 3 && all; ++d) {
            if (near[d]) {
                all = sample(n - d) && sample(n + d);
            }
        }
        // The neighbour tests leave the PLL on another N, so the candidate is written and sampled
        // once more before it is accepted.
        all = all && sample(n);
        // On a failed context the sampling leaves locked at its earlier value, so all alone does
        // not prove a lock.
        if (all && !Failed(context)) {
            *setting = candidate;
            return context->Status;
        }
    }
    return context->Status;
}

// Powers the PLL up first, since a lock can be seen only on a running one, then goes down the list
// to the first setting that holds. khz is that setting's output, or 0 if there was none.
ChipStatus PvkGPllTryCandidates(ChipContext* context, PvkGPllSearch* search, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    *khz = 0;
    switch (search->Kind) {
    case kPllPixel:
        UpdateDac(context, kDacPixelClockControl, 0, kPixelPllPower);
        WriteReg8(context, kRegMiscOutputWrite,
                   ReadReg8(context, kRegMiscOutputRead) | kMiscClockSelect);
        break;
    case kPllSystem:
        WriteConfig(context, kPciOption, ReadConfig(context, kPciOption) | kOptionSystemPllPower);
        break;
    default: UpdateDac(context, kPvkGDacSecondOutput, 0, 0x02); break;
    }
    uint32_t pixelVco = 0;
    if (search->Kind == kPllVideo) {
        // P is passed as 0 because the VCO does not depend on it.
        pixelVco = Vco(context, MakeSetting(kPllPixel, ReadDac(context, kPvkGDacPixelPllM),
                                            ReadDac(context, kPvkGDacPixelPllN), 0));
    }
    for (uint32_t i = 0; i < search->Count && !Failed(context); ++i) {
        uint32_t result = kPllNoSetting;
        pvkG.PvkGPllTryCandidate(context, search, i, &result);
        if (result == kPllNoSetting) {
            continue;
        }
        // A video setting that locks can still be turned down because of the pixel PLL's present
        // VCO, so the pixel PLL should be programmed before the video PLL.
        if (search->Kind == kPllVideo && PowerOfTwoApart(Vco(context, result), pixelVco)) {
            continue;
        }
        *khz = Output(context, result);
        return context->Status;
    }
    // Nothing held, so the first entry replaces whatever trial value the PLL was left on. khz
    // stays 0, and the caller goes on searching.
    if (search->Count != 0) {
        pvkG.PvkGPllWriteSetting(context, search->Candidates[0]);
    }
    return context->Status;
}

// Runs the search in rounds until one returns a frequency. The system PLL has its own scheme of
// fixed dividers and error bands; the others start with the default tolerance, then stretch the
// VCO range, then widen the tolerance.
ChipStatus PvkGProgramPll(ChipContext* context, uint32_t khz, uint32_t kind) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    PvkGPllSearch search{};
    search.Kind = kind;
    search.Target = khz;
    pvkG.PvkGPllInitLimits(context, &search);
    uint32_t result = 0;
    if (kind == kPllSystem) {
        // Replaces the limit that PvkGPllInitLimits took from the context.
        search.VcoMax = kVcoMaxDefault;
        constexpr uint8_t kDividers[5] = {kPllBypass, 0, 1, 2, 3};
        constexpr uint32_t kTolerances[5] = {50, 100, 200, 400, 800};
        constexpr uint32_t kFloors[5] = {0, 50, 100, 200, 400};
        // One divider goes through all five error bands, from 0 to 50 up to 400 to 800, before the
        // next is tried. For a target of 200000 and a VcoMin of 256000, bypass yields empty lists,
        // and code 0 follows with a VCO around 400000.
        for (uint8_t p : kDividers) {
            search.PMin = search.PMax = p;
            for (uint32_t round = 0; round < 5; ++round) {
                search.ToleranceAbove = search.ToleranceBelow = kFloors[round] << 16 | kTolerances[round];
                BuildAndTry(context, &search, &result);
                if (result != 0 || Failed(context)) {
                    return context->Status;
                }
            }
        }
        return context->Status;
    }
    BuildAndTry(context, &search, &result);
    // With a limit of 800000, this second try covers VCOs from 800000 to 1200000. VcoMin is put
    // back afterwards but VcoMax stays raised, so the rounds below search the whole stretched
    // range.
    if (result == 0 && search.VcoMax < kVcoMaxDefault && !Failed(context)) {
        const uint32_t min = search.VcoMin;
        search.VcoMin = search.VcoMax;
        search.VcoMax = kVcoMaxDefault;
        BuildAndTry(context, &search, &result);
        search.VcoMin = min;
    }
    uint32_t previous = kDefaultTolerance;
    for (uint32_t round = 0; result == 0 && round < 8 && !Failed(context); ++round) {
        // The bands below the target join up: 55 to 155, then 155 to 255, up to 755 to 855 in the
        // eighth round.
        const uint32_t below = previous + 100;
        search.ToleranceBelow = previous << 16 | below;
        // In round 0 a limit of 0 with a floor of 55 shuts out everything above the target. Later
        // a plain 0 admits just those whose error above it rounds down to 0.
        search.ToleranceAbove = round == 0 ? kDefaultTolerance << 16 : 0;
        previous = below;
        BuildAndTry(context, &search, &result);
    }
    // The last try goes back to the first limits. If it fails too, the PLL is left on the best
    // setting of the default list, where there is one, and not on one from a widened band.
    if (result == 0 && !Failed(context)) {
        pvkG.PvkGPllInitLimits(context, &search);
        BuildAndTry(context, &search, &result);
    }
    return context->Status;
}
