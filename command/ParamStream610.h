// The older fixed-slot packet format: six 32-bit words pointing to arrays of 8-byte
// parameter and return slots.
#pragma once

#include "command/ParamStream.h"

struct PacketHeader610 {
    uint32_t SystemId;  // its low 16 bits are the packet's leading word, 610
    uint32_t FunctionCode;
    int32_t Status;
    uint32_t ParamArray;
    uint32_t ReturnArray;
    uint32_t BindingKey;
};
static_assert(sizeof(PacketHeader610) == 24, "six words");

class ParamStream610 final : public ParamStream {
public:
    static constexpr int kSlotBytes = 8;
    static constexpr int kInlineParams = 12;
    static constexpr int kInlineReturns = 1;

    // A stream building its own header and slot arrays; null arrays when out of memory.
    ParamStream610(uint32_t functionCode, int paramCount, int returnCount);
    // A stream over a caller's packet, counted as 12 parameters and 1 return.
    ParamStream610() = default;
    ~ParamStream610() override;
    ParamStream610(const ParamStream610&) = delete;
    ParamStream610& operator=(const ParamStream610&) = delete;

    void AttachPacket(void* packet);
    void CopyFrom(ParamStream610& source);

    void PutId(int index, long value) override { PutLong(index, value); }
    long GetId(int index) override { return GetLong(index); }
    void PutIdOut(int index, long value) override { PutLong(index, value); }
    long GetIdOut(int index) override { return GetLong(index); }
    void PutIdAny(int index, long value, int) override { PutLong(index, value); }
    long GetIdAny(int index) override { return GetLong(index); }
    void PutInt(int index, long value, int) override { PutLong(index, value); }
    long GetInt(int index) override { return GetLong(index); }
    void PutAddress(int index, uint32_t address, int, uint32_t) override;
    uint32_t GetAddress(int index) override { return static_cast<uint32_t>(GetLong(index)); }
    void PutDouble(int index, double value, int) override;
    double GetDouble(int index) override;
    void PutInt64(int, int64_t, int) override {}
    int64_t GetInt64(int) override { return 0; }
    uint32_t GetSecondWord(int) override { return 0; }
    void* GetIdRef(int index) override { return SlotRef(index); }
    void* GetIdOutRef(int index) override { return SlotRef(index); }
    // An out id always goes into the first return slot, whatever the parameter's position.
    void* GetIdAnyRef(int index) override { return SlotRef(paramCount_); }
    void* GetIntRef(int index) override { return SlotRef(index); }
    void* GetAddressRef(int index) override { return SlotRef(index); }
    void* GetDoubleRef(int index) override { return SlotRef(index); }
    void* GetInt64Ref(int) override { return nullptr; }
    void PutType9(int index, uint32_t value, int attribute) override { PutAddress(index, value, attribute, 0); }
    void PutArray(int, uint32_t, int, int) override {}
    void PutType5(int index, uint32_t value, int attribute) override { PutAddress(index, value, attribute, 0); }
    void PutType6(int index, uint32_t value, int attribute) override { PutAddress(index, value, attribute, 0); }
    void PutType7(int index, uint32_t value, int attribute) override { PutAddress(index, value, attribute, 0); }
    void SetParamCount(int count) override { paramCount_ = count; }
    int GetParamCount() override { return paramCount_; }
    void SetReturnCount(int count) override { returnCount_ = count; }
    int GetReturnCount() override { return returnCount_; }
    int GetSlotCount() override { return paramCount_ + returnCount_; }
    void SetSystemId(uint32_t value) override { header_->SystemId = value; }
    uint32_t GetSystemId() override { return header_->SystemId; }
    void SetBindingKey(uint32_t value) override { header_->BindingKey = value; }
    uint32_t GetBindingKey() override { return header_->BindingKey; }
    void SetFunctionCode(uint32_t value) override { header_->FunctionCode = value; }
    uint32_t GetFunctionCode() override { return header_->FunctionCode; }
    void SetStatus(long value) override { header_->Status = static_cast<int32_t>(value); }
    long GetStatus() override { return header_->Status; }
    void SetFormat(int value) override { format_ = value; }
    int GetFormat() override { return format_; }
    int GetParamType(int) override { return 0; }
    int GetParamAttribute(int) override { return 0; }
    void* GetHeader() override { return header_; }
    uint32_t GetPacketSize() override { return 0; }
    bool TestCodeBit16() override { return false; }
    bool TestCodeBit17() override { return false; }
    void* GetParamAddress(int index) override;
    void* GetReturnAddress(int index) override;

private:
    // Slot `index` over both arrays, or null (and a read fault) when there is none.
    uint8_t* Slot(int index);
    void* SlotRef(int index);
    long GetLong(int index);
    void PutLong(int index, long value);
    void FreeOwned();

    PacketHeader610* header_ = nullptr;
    bool ownsHeader_ = false;
    bool ownsParams_ = false;
    bool ownsReturns_ = false;
    int format_ = 610;
    int paramCount_ = kInlineParams;
    int returnCount_ = kInlineReturns;
    uint8_t inlineParams_[kInlineParams * kSlotBytes] = {};
    uint8_t inlineReturns_[kInlineReturns * kSlotBytes] = {};
};
