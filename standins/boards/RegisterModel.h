// Something that answers byte accesses of the register aperture before the board does: an
// external RAMDAC on the DAC's ports, chip registers that only some boards decode.
#pragma once

#include <cstdint>

namespace standin::boards {

class RegisterModel {
public:
    virtual ~RegisterModel() = default;
    // A byte access at an aperture offset; false leaves it to the next model or the board (a
    // model may watch a write and still leave it).
    virtual bool Read(uint32_t offset, uint8_t* value) = 0;
    virtual bool Write(uint32_t offset, uint8_t value) = 0;
};

}  // namespace standin::boards
