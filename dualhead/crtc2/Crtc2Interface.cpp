/*
 * Holds the state common to second-CRTC implementations and checks the enable state they consult.
 */
#include "dualhead/crtc2/Crtc2Interface.h"

#include "dualhead/OutputValues.h"

Crtc2Interface::Crtc2Interface(uint8_t variant, uint32_t clockMode)
    : variant_(variant), clockMode_(clockMode) {}

// Only records the value, without starting or stopping anything; a refused value leaves the old
// state.
uint32_t Crtc2Interface::SetEnableState(int32_t value) {
    if (value == output_value::kDefault) {
        value = output_value::kEnable;
    }
    if (value != output_value::kEnable && value != output_value::kDisable) {
        return output_value::kUnknownValue;
    }
    enableState_ = value;
    return output_value::kOk;
}

int32_t Crtc2Interface::GetEnableState() { return enableState_; }
