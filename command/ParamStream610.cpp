#include "command/ParamStream610.h"

#include <cstring>
#include <new>

#include "command/FunctionCodes.h"

namespace {

uint32_t AddressOf(void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
uint8_t* PointerOf(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }

uint8_t* NewSlots(int count) {
    uint8_t* slots = new (std::nothrow) uint8_t[ParamStream610::kSlotBytes * count];
    if (slots != nullptr) {
        std::memset(slots, 0, ParamStream610::kSlotBytes * count);
    }
    return slots;
}

}  // namespace

ParamStream610::ParamStream610(uint32_t functionCode, int paramCount, int returnCount)
    : paramCount_(paramCount), returnCount_(returnCount) {
    header_ = new (std::nothrow) PacketHeader610{};
    if (header_ == nullptr) {
        return;  // CreateParamStream sees the missing header and gives no stream
    }
    ownsHeader_ = true;
    header_->FunctionCode = functionCode;
    if (paramCount <= kInlineParams) {
        header_->ParamArray = AddressOf(inlineParams_);
    } else {
        header_->ParamArray = AddressOf(NewSlots(paramCount));
        ownsParams_ = true;
    }
    if (returnCount <= kInlineReturns) {
        header_->ReturnArray = AddressOf(inlineReturns_);
    } else {
        header_->ReturnArray = AddressOf(NewSlots(returnCount));
        ownsReturns_ = true;
    }
}

ParamStream610::~ParamStream610() { FreeOwned(); }

void ParamStream610::FreeOwned() {
    if (ownsHeader_) {
        if (ownsParams_) {
            delete[] PointerOf(header_->ParamArray);
        }
        if (ownsReturns_) {
            delete[] PointerOf(header_->ReturnArray);
        }
        delete header_;
    }
    header_ = nullptr;
    ownsHeader_ = ownsParams_ = ownsReturns_ = false;
}

void ParamStream610::AttachPacket(void* packet) {
    FreeOwned();
    header_ = static_cast<PacketHeader610*>(packet);
    format_ = PACKET_FORMAT_610;
    paramCount_ = kInlineParams;
    returnCount_ = kInlineReturns;
    ClearReadFault();
}

void ParamStream610::CopyFrom(ParamStream610& source) {
    for (int i = 0; i < source.paramCount_ && i < paramCount_; ++i) {
        uint8_t* from = source.Slot(i);
        uint8_t* to = Slot(i);
        if (from != nullptr && to != nullptr) {
            std::memcpy(to, from, kSlotBytes);
        }
    }
    for (int i = 0; i < source.returnCount_ && i < returnCount_; ++i) {
        uint8_t* from = source.Slot(source.paramCount_ + i);
        uint8_t* to = Slot(paramCount_ + i);
        if (from != nullptr && to != nullptr) {
            std::memcpy(to, from, kSlotBytes);
        }
    }
    SetFunctionCode(source.GetFunctionCode());
    SetSystemId(source.GetSystemId());
    SetStatus(source.GetStatus());
    SetBindingKey(source.GetBindingKey());
    SetParamCount(source.GetParamCount());
    SetReturnCount(source.GetReturnCount());
}

uint8_t* ParamStream610::Slot(int index) {
    uint8_t* slot = nullptr;
    if (header_ != nullptr && index >= 0) {
        if (index < paramCount_) {
            if (header_->ParamArray != 0) {
                slot = PointerOf(header_->ParamArray) + kSlotBytes * index;
            }
        } else if (index - paramCount_ < returnCount_) {
            if (header_->ReturnArray != 0) {
                slot = PointerOf(header_->ReturnArray) + kSlotBytes * (index - paramCount_);
            }
        }
    }
    if (slot == nullptr) {
        MarkReadFault();
    }
    return slot;
}

void* ParamStream610::SlotRef(int index) {
    uint8_t* slot = Slot(index);
    return slot != nullptr ? slot : ScratchSlot();
}

long ParamStream610::GetLong(int index) {
    int32_t value = 0;
    if (const uint8_t* slot = Slot(index)) {
        std::memcpy(&value, slot, 4);
    }
    return value;
}

void ParamStream610::PutLong(int index, long value) {
    const int32_t v = static_cast<int32_t>(value);
    if (uint8_t* slot = Slot(index)) {
        std::memcpy(slot, &v, 4);
    }
}

void ParamStream610::PutAddress(int index, uint32_t address, int, uint32_t) {
    if (uint8_t* slot = Slot(index)) {
        std::memcpy(slot, &address, 4);
    }
}

void ParamStream610::PutDouble(int index, double value, int) {
    if (uint8_t* slot = Slot(index)) {
        std::memcpy(slot, &value, 8);
    }
}

double ParamStream610::GetDouble(int index) {
    double value = 0.0;
    if (const uint8_t* slot = Slot(index)) {
        std::memcpy(&value, slot, 8);
    }
    return value;
}

void* ParamStream610::GetParamAddress(int index) {
    return header_ != nullptr && header_->ParamArray != 0
               ? PointerOf(header_->ParamArray) + kSlotBytes * index
               : nullptr;
}

void* ParamStream610::GetReturnAddress(int index) {
    return header_ != nullptr && header_->ReturnArray != 0
               ? PointerOf(header_->ReturnArray) + kSlotBytes * index
               : nullptr;
}
