// The typed packet format: a 24-byte header, then parameters of a 16-bit descriptor and a
// payload each, without padding.
#pragma once

#include "command/ParamStream.h"

// Header layout of a format-700 packet; every field is little-endian and may be unaligned.
struct PacketHeader700 {
    int16_t Format;
    int16_t ParamCount;
    uint32_t PacketSize;
    uint32_t SystemId;
    uint32_t FunctionCode;
    int32_t Status;
    uint32_t BindingKey;
};
static_assert(sizeof(PacketHeader700) == 24, "the header is 24 bytes");

class ParamStream700 final : public ParamStream {
public:
    static constexpr int kOwnAreaBytes = 120;
    static constexpr int kInlineIndex = 12;

    // A stream building its own packet for the function code and parameter count.
    ParamStream700(uint32_t functionCode, int paramCount);
    ~ParamStream700() override;
    ParamStream700(const ParamStream700&) = delete;
    ParamStream700& operator=(const ParamStream700&) = delete;

    void AttachPacket(void* packet);
    void CopyFrom(ParamStream700& source);

    void PutId(int index, long value) override;
    long GetId(int index) override { return ReadLong(index); }
    void PutIdOut(int index, long value) override;
    long GetIdOut(int index) override { return ReadLong(index); }
    void PutIdAny(int index, long value, int attribute) override;
    long GetIdAny(int index) override { return ReadLong(index); }
    void PutInt(int index, long value, int attribute) override;
    long GetInt(int index) override { return ReadLong(index); }
    void PutAddress(int index, uint32_t address, int attribute, uint32_t secondWord) override;
    uint32_t GetAddress(int index) override;
    void PutDouble(int index, double value, int attribute) override;
    double GetDouble(int index) override;
    void PutInt64(int index, int64_t value, int attribute) override;
    int64_t GetInt64(int index) override;
    uint32_t GetSecondWord(int index) override;
    void* GetIdRef(int index) override { return PayloadRef(index, 4); }
    void* GetIdOutRef(int index) override { return PayloadRef(index, 4); }
    void* GetIdAnyRef(int index) override { return PayloadRef(index, 4); }
    void* GetIntRef(int index) override { return PayloadRef(index, 4); }
    void* GetAddressRef(int index) override { return PayloadRef(index, kAddressPayload); }
    void* GetDoubleRef(int index) override { return PayloadRef(index, 8); }
    void* GetInt64Ref(int index) override { return PayloadRef(index, 8); }
    void PutType9(int index, uint32_t value, int attribute) override;
    void PutArray(int index, uint32_t address, int attribute, int elementCount) override;
    void PutType5(int index, uint32_t value, int attribute) override;
    void PutType6(int index, uint32_t value, int attribute) override;
    void PutType7(int index, uint32_t value, int attribute) override;
    void SetParamCount(int count) override;
    int GetParamCount() override;
    void SetReturnCount(int) override {}
    int GetReturnCount() override { return 0; }
    int GetSlotCount() override { return GetParamCount(); }
    void SetSystemId(uint32_t value) override;
    uint32_t GetSystemId() override;
    void SetBindingKey(uint32_t value) override;
    uint32_t GetBindingKey() override;
    void SetFunctionCode(uint32_t value) override;
    uint32_t GetFunctionCode() override;
    void SetStatus(long value) override;
    long GetStatus() override;
    void SetFormat(int value) override;
    int GetFormat() override;
    int GetParamType(int index) override;
    int GetParamAttribute(int index) override;
    void* GetHeader() override { return header_; }
    uint32_t GetPacketSize() override;
    bool TestCodeBit16() override { return (GetFunctionCode() & 0x10000u) != 0; }
    bool TestCodeBit17() override { return (GetFunctionCode() & 0x20000u) != 0; }
    void* GetParamAddress(int) override { return nullptr; }
    void* GetReturnAddress(int) override { return nullptr; }

private:
    bool Building() const { return header_ == own_; }
    // Indexes the attached packet's parameters; false when they do not fit its declared size.
    bool IndexParams();
    // Makes room for an index of `count` entries, inline up to 12; false without memory.
    bool ResetIndex(int count);
    void FreeIndex();
    // An address travels in an 8-byte payload (the address, then a word of the caller's).
    static constexpr int kAddressPayload = 8;

    // Address of parameter `index`'s payload when its type carries at least `width` bytes and
    // they lie inside the packet; else null, and the stream is marked with a read fault.
    uint8_t* Payload(int index, int width);
    void* PayloadRef(int index, int width);
    long ReadLong(int index);
    // Appends parameter `index` (or rewrites its payload when it exists already).
    // `rewriteDescriptor` also rewrites an existing parameter's descriptor.
    void Put(int index, int type, int attribute, const void* payload, int width,
             bool rewriteDescriptor);
    const uint8_t* End() const;

    uint8_t own_[kOwnAreaBytes] = {};
    uint8_t* header_ = own_;
    uint8_t* writePos_ = own_ + sizeof(PacketHeader700);
    int appended_ = 0;
    uint8_t* inlineIndex_[kInlineIndex] = {};
    uint8_t** index_ = inlineIndex_;
    int indexCapacity_ = kInlineIndex;
};
