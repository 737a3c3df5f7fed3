#include "chip/core/SharedOpSlots.h"

#include "chip/core/ServiceTables.h"

namespace {

template <typename Slot>
void InstallTv(Slot* slot, Slot entry) {
    if (entry != nullptr) {
        *slot = entry;
    }
}

}  // namespace

void InstallDacLineSlots(ChipContext* context, bool altLines) {
    ChipOpTable& ops = context->Ops;
    const DacServiceTable* dac = context->Services.Dac;
    ops.SetI2cClockLine = dac->SetI2cClockLine;
    ops.SetI2cDataLine = dac->SetI2cDataLine;
    ops.GetI2cBusSpeed = dac->GetI2cBusSpeed;
    ops.GetI2cClockLine = altLines ? dac->GetI2cClockLineAlt : dac->GetI2cClockLine;
    ops.GetI2cDataLine = altLines ? dac->GetI2cDataLineAlt : dac->GetI2cDataLine;
    ops.SenseMonitor = dac->SenseMonitorLoad;
}

void InstallTvSlots(ChipContext* context, bool adjustOutput) {
    ChipOpTable& ops = context->Ops;
    const TvServiceTable* tv = context->Services.Tv;
    InstallTv(&ops.TvGetModeTiming, tv->TvGetModeTiming);
    if (adjustOutput) {
        InstallTv(&ops.TvAdjustOutput, tv->TvAdjustOutput);
    }
    InstallTv(&ops.TvGetPictureSettings, tv->TvGetPictureSettings);
    InstallTv(&ops.TvSetPictureSettings, tv->TvSetPictureSettings);
    InstallTv(&ops.TvSetStandard, tv->TvSetStandard);
    InstallTv(&ops.TvSelectConnector, tv->TvSelectConnector);
    InstallTv(&ops.TvSenseConnection, tv->TvSenseConnection);
    InstallTv(&ops.TvProgramMode, tv->TvProgramMode);
    InstallTv(&ops.TvProgramCurrentMode, tv->TvProgramCurrentMode);
    InstallTv(&ops.TvProgramStandardOnly, tv->TvProgramStandardOnly);
    InstallTv(&ops.TvDisableOutput, tv->TvDisableOutput);
}
