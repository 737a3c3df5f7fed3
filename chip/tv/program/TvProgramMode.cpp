// Programming the external encoder for a TV mode of the tables and for the current head-1
// mode: hold the encoder, load register sets 1 to 3, set the control registers, re-apply the
// picture settings and the connector, release, and record the output state. Every step
// returns at once after a failure, so the first error ends the sequence, the encoder stays
// held and TvState keeps its value.
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/program/TvProgramSupport.h"
#include "chip/tv/service/TvSupport.h"

void ReapplyTvSettings(ChipContext* context) {
    uint32_t settings[kTvSettings];
    for (uint32_t i = 0; i < kTvSettings; ++i) {
        settings[i] = context->TvPictureSettings[i];
    }
    Tv(context)->TvSetPictureSettings(context, settings, 0);
}

namespace {

constexpr uint32_t kOutputsTable = 2;
constexpr uint32_t kOutputsTableAlt = 3;
constexpr uint32_t kOutputsHead = 0;

ChipStatus ProgramTableMode(ChipContext* context, ModeRecord* mode, uint32_t outputs) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvProgramAbsent);
    }
    if (ModeStandard(mode) != context->TvStandard) {
        return SetStatus(context, kTvProgramStandardDiffers);
    }
    const TvServiceTable* tv = Tv(context);
    tv->EncoderSetUpdate(context, 0);
    SetTvOutputs(context, outputs);
    TvRegisterSet1 set1{};
    TvRegisterSet2 set2{};
    TvRegisterSet3 set3{};
    tv->TvLookupRegisterSet1(context, context->TvStandard, &set1);
    tv->TvLookupRegisterSet2(context, context->TvStandard,
                             static_cast<uint8_t>(context->TvPictureSettings[7]), &set2);
    tv->TvBuildRegisterSet3(context, context->TvStandard, mode, &set3);
    tv->TvEncoderSoftReset(context);
    tv->EncoderWriteRegisterSet1(context, &set1);
    tv->EncoderWriteRegisterSet2(context, &set2);
    tv->TvWriteRegB3(context, 1);
    ExtUpdate(context, kExtConnector, 0x07, 0x08);
    ExtUpdate(context, kExtControlB9, 0xF9, 0);
    ExtUpdate(context, kExtControlBF, 0xFF, 0x02);
    ExtUpdate(context, kExtControl94, 0x0E, 0xB1);
    tv->TvWriteClockRegisters(context, &set3);
    ExtWrite(context, kExtControl8C, 0x20);
    ExtUpdate(context, kExtControl8D, 0x0C, 0);
    tv->TvWriteRegisterSet3(context, mode, &set3);
    ReapplyTvSettings(context);
    tv->TvSelectConnector(context, context->TvConnector);
    tv->TvApplyModeAdjustments(context, mode);
    tv->EncoderSetUpdate(context, 1);
    tv->TvWriteReg95(context);
    tv->TvAlignRegAA(context, mode);
    if (!IsChipError(context->Status)) {
        context->TvState = kTvStateTableMode;
    }
    return context->Status;
}

}  // namespace

ChipStatus TvProgramMode(ChipContext* context, ModeRecord* mode) {
    return ProgramTableMode(context, mode, kOutputsTable);
}

ChipStatus TvProgramModeAlt(ChipContext* context, ModeRecord* mode) {
    return ProgramTableMode(context, mode, kOutputsTableAlt);
}

ChipStatus TvProgramCurrentMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvProgramCurrentAbsent);
    }
    const TvServiceTable* tv = Tv(context);
    tv->EncoderSetUpdate(context, 0);
    SetTvOutputs(context, kOutputsTable);
    TvRegisterSet1 set1{};
    TvRegisterSet2 set2{};
    TvRegisterSet3 set3{};
    tv->TvLookupRegisterSet1(context, context->TvStandard, &set1);
    tv->TvLookupRegisterSet2(context, context->TvStandard, 0, &set2);
    tv->TvLookupRegisterSet3ByStandard(context, context->TvStandard, &set3);
    tv->TvEncoderSoftReset(context);
    tv->EncoderWriteRegisterSet1(context, &set1);
    // The head keeps running its own mode: the encoder follows it from the first set on.
    tv->EncoderSetUpdate(context, 1);
    tv->EncoderWriteRegisterSet2(context, &set2);
    tv->TvWriteRegB3(context, 1);
    ExtUpdate(context, kExtConnector, 0x07, 0);
    ExtUpdate(context, kExtControl94, 0x0F, 0x80);
    tv->TvWriteClockRegisters(context, &set3);
    ExtUpdate(context, kExtControl8D, 0x0C, 0x10);
    tv->TvWriteRegisterSet3(context, &context->CurrentMode[0], &set3);
    ReapplyTvSettings(context);
    tv->TvSelectConnector(context, context->TvConnector);
    tv->TvWriteReg95(context);
    SetTvOutputs(context, kOutputsHead);
    if (!IsChipError(context->Status)) {
        context->TvState = kTvStateCurrentMode;
    }
    return context->Status;
}
