#include "standins/core/app/CommandPacket.h"

#include <cstring>

#include "command/PacketFormat.h"

namespace qor {

int PayloadBytes(int type) { return ParamTypeSize(type); }

void StoreU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void StoreU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void StoreU64(uint8_t* at, uint64_t value) {
    StoreU32(at, static_cast<uint32_t>(value));
    StoreU32(at + 4, static_cast<uint32_t>(value >> 32));
}

void StoreDouble(uint8_t* at, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StoreU64(at, bits);
}

uint16_t LoadU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t LoadU32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

uint64_t LoadU64(const uint8_t* at) {
    return LoadU32(at) | (static_cast<uint64_t>(LoadU32(at + 4)) << 32);
}

double LoadDouble(const uint8_t* at) {
    uint64_t bits = LoadU64(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// ---- Packet700

Packet700::Packet700(uint32_t functionCode, int paramCount, uint32_t systemId)
    : bytes_(kHeaderBytes, 0) {
    SetFormat(kFormat700);
    SetParamCount(static_cast<int16_t>(paramCount));
    SetPacketSize(kHeaderBytes);
    SetSystemId(systemId);
    SetFunctionCode(functionCode);
    SetStatus(kStatusDone);
    SetBindingKey(0);
}

bool Packet700::Put(int index, int type, int attribute, const void* payload,
                    bool rewriteDescriptor) {
    if (index < 0 || index > Appended() || type < 0 || type > kTypeLast) {
        return false;
    }
    const int size = PayloadBytes(type);
    if (index < Appended()) {
        const size_t at = offsets_[index];
        const int oldType = LoadU16(&bytes_[at]) & 0x1FF;
        // A rewrite keeps the parameter's room; a payload of another size would move the rest.
        if (PayloadBytes(oldType) != size) {
            return false;
        }
        if (rewriteDescriptor) {
            StoreU16(&bytes_[at], ParamDescriptor(index, attribute, type));
        }
        if (size > 0) {
            std::memcpy(&bytes_[at + 2], payload, size);
        }
        return true;
    }
    const size_t at = bytes_.size();
    bytes_.resize(at + 2 + size);
    StoreU16(&bytes_[at], ParamDescriptor(index, attribute, type));
    if (size > 0) {
        std::memcpy(&bytes_[at + 2], payload, size);
    }
    offsets_.push_back(at);
    SetPacketSize(PacketSize() + 2 + size);
    return true;
}

bool Packet700::PutInt(int index, int32_t value, int attribute) {
    uint8_t payload[4];
    StoreU32(payload, static_cast<uint32_t>(value));
    // The attribute is the caller's only when rewriting; an appended integer is an input.
    return Put(index, kTypeInt, index < Appended() ? attribute : kAttributeIn, payload, true);
}

bool Packet700::PutId(int index, int32_t value) {
    uint8_t payload[4];
    StoreU32(payload, static_cast<uint32_t>(value));
    return Put(index, kTypeId, kAttributeIn, payload, false);
}

bool Packet700::PutIdOut(int index, int32_t value) {
    uint8_t payload[4];
    StoreU32(payload, static_cast<uint32_t>(value));
    return Put(index, kTypeId, kAttributeOut, payload, false);
}

bool Packet700::PutIdAny(int index, int32_t value, int attribute) {
    uint8_t payload[4];
    StoreU32(payload, static_cast<uint32_t>(value));
    return Put(index, kTypeId, attribute, payload, true);
}

bool Packet700::PutDouble(int index, double value) {
    uint8_t payload[8];
    StoreDouble(payload, value);
    return Put(index, kTypeDouble, kAttributeIn, payload, false);
}

bool Packet700::PutInt64(int index, int64_t value) {
    uint8_t payload[8];
    StoreU64(payload, static_cast<uint64_t>(value));
    return Put(index, kTypeInt64, kAttributeIn, payload, false);
}

bool Packet700::PutAddress(int index, const void* address, int attribute, uint32_t secondWord) {
    uint8_t payload[8];
    StoreU32(payload, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
    StoreU32(payload + 4, secondWord);
    return Put(index, kTypeAddress, attribute, payload, false);
}

bool Packet700::PutArray(int index, const void* address, int elementCount, int attribute) {
    uint8_t payload[8];
    StoreU32(payload, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
    StoreU32(payload + 4, static_cast<uint32_t>(4 * elementCount));
    return Put(index, kTypeArray, attribute, payload, false);
}

bool Packet700::PutRaw(int index, int type, int attribute, const void* payload) {
    return Put(index, type, attribute, payload, true);
}

int16_t Packet700::Format() const { return static_cast<int16_t>(LoadU16(&bytes_[kFormatAt])); }
int16_t Packet700::ParamCount() const {
    return static_cast<int16_t>(LoadU16(&bytes_[kParamCountAt]));
}
uint32_t Packet700::PacketSize() const { return LoadU32(&bytes_[kPacketSizeAt]); }
uint32_t Packet700::SystemId() const { return LoadU32(&bytes_[kSystemIdAt]); }
uint32_t Packet700::FunctionCode() const { return LoadU32(&bytes_[kFunctionCodeAt]); }
int32_t Packet700::Status() const {
    return static_cast<int32_t>(LoadU32(&bytes_[kStatusAt]));
}
uint32_t Packet700::BindingKey() const { return LoadU32(&bytes_[kBindingKeyAt]); }

void Packet700::SetFormat(int16_t value) {
    StoreU16(&bytes_[kFormatAt], static_cast<uint16_t>(value));
}
void Packet700::SetParamCount(int16_t value) {
    StoreU16(&bytes_[kParamCountAt], static_cast<uint16_t>(value));
}
void Packet700::SetPacketSize(uint32_t value) { StoreU32(&bytes_[kPacketSizeAt], value); }
void Packet700::SetSystemId(uint32_t value) { StoreU32(&bytes_[kSystemIdAt], value); }
void Packet700::SetFunctionCode(uint32_t value) { StoreU32(&bytes_[kFunctionCodeAt], value); }
void Packet700::SetStatus(int32_t value) {
    StoreU32(&bytes_[kStatusAt], static_cast<uint32_t>(value));
}
void Packet700::SetBindingKey(uint32_t value) { StoreU32(&bytes_[kBindingKeyAt], value); }

size_t Packet700::PayloadAt(int index) const {
    if (index < 0 || index >= Appended()) {
        return 0;
    }
    const size_t at = offsets_[index] + 2;
    // A packet cut short keeps its offsets; what lies past its end is not there to read.
    return at + 4 <= bytes_.size() ? at : 0;
}

int32_t Packet700::GetInt(int index) const {
    const size_t at = PayloadAt(index);
    return at == 0 ? 0 : static_cast<int32_t>(LoadU32(&bytes_[at]));
}

double Packet700::GetDouble(int index) const {
    const size_t at = PayloadAt(index);
    return at == 0 || at + 8 > bytes_.size() ? 0.0 : LoadDouble(&bytes_[at]);
}

uint16_t Packet700::Descriptor(int index) const {
    if (index < 0 || index >= Appended() || offsets_[index] + 2 > bytes_.size()) {
        return 0;
    }
    return LoadU16(&bytes_[offsets_[index]]);
}

uint8_t* Packet700::Payload(int index) {
    if (index < 0 || index >= Appended() || offsets_[index] + 2 > bytes_.size()) {
        return nullptr;
    }
    return &bytes_[offsets_[index] + 2];
}

// ---- Packet610

Packet610::Packet610(uint32_t functionCode, uint32_t systemId) {
    std::memset(header_, 0, sizeof header_);
    std::memset(params_, 0, sizeof params_);
    std::memset(returns_, 0, sizeof returns_);
    SetSystemId(systemId);
    SetFunctionCode(functionCode);
    SetStatus(kStatusDone);
    StoreU32(header_ + kParamArrayAt, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(params_)));
    StoreU32(header_ + kReturnArrayAt,
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(returns_)));
    SetBindingKey(0);
}

const uint8_t* Packet610::SlotAt(int slot) const {
    if (slot >= 0 && slot < kParamSlots) {
        return params_ + slot * kSlotBytes;
    }
    if (slot >= kParamSlots && slot < kParamSlots + kReturnSlots) {
        return returns_ + (slot - kParamSlots) * kSlotBytes;
    }
    return nullptr;
}

uint8_t* Packet610::Slot(int slot) { return const_cast<uint8_t*>(SlotAt(slot)); }

void Packet610::SetInt(int slot, int32_t value) {
    if (uint8_t* at = Slot(slot)) {
        StoreU32(at, static_cast<uint32_t>(value));
    }
}

void Packet610::SetDouble(int slot, double value) {
    if (uint8_t* at = Slot(slot)) {
        StoreDouble(at, value);
    }
}

void Packet610::SetAddress(int slot, const void* address) {
    SetInt(slot, static_cast<int32_t>(reinterpret_cast<uintptr_t>(address)));
}

int32_t Packet610::GetInt(int slot) const {
    const uint8_t* at = SlotAt(slot);
    return at == nullptr ? 0 : static_cast<int32_t>(LoadU32(at));
}

double Packet610::GetDouble(int slot) const {
    const uint8_t* at = SlotAt(slot);
    return at == nullptr ? 0.0 : LoadDouble(at);
}

uint32_t Packet610::SystemId() const { return LoadU32(header_ + kSystemIdAt); }
uint32_t Packet610::FunctionCode() const { return LoadU32(header_ + kFunctionCodeAt); }
int32_t Packet610::Status() const { return static_cast<int32_t>(LoadU32(header_ + kStatusAt)); }
uint32_t Packet610::ParamArray() const { return LoadU32(header_ + kParamArrayAt); }
uint32_t Packet610::ReturnArray() const { return LoadU32(header_ + kReturnArrayAt); }
uint32_t Packet610::BindingKey() const { return LoadU32(header_ + kBindingKeyAt); }
void Packet610::SetSystemId(uint32_t value) { StoreU32(header_ + kSystemIdAt, value); }
void Packet610::SetFunctionCode(uint32_t value) { StoreU32(header_ + kFunctionCodeAt, value); }
void Packet610::SetStatus(int32_t value) {
    StoreU32(header_ + kStatusAt, static_cast<uint32_t>(value));
}
void Packet610::SetBindingKey(uint32_t value) { StoreU32(header_ + kBindingKeyAt, value); }

}  // namespace qor
