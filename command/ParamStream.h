// The one way the driver reads and writes a command packet: its header fields and its
// parameters by position. One implementation per packet format.
#pragma once

#include <cstdint>

#include "command/PacketFormat.h"

class ParamStream {
public:
    virtual ~ParamStream() = default;

    virtual void PutId(int index, long value) = 0;
    virtual long GetId(int index) = 0;
    virtual void PutIdOut(int index, long value) = 0;
    virtual long GetIdOut(int index) = 0;
    virtual void PutIdAny(int index, long value, int attribute) = 0;
    virtual long GetIdAny(int index) = 0;
    virtual void PutInt(int index, long value, int attribute) = 0;
    virtual long GetInt(int index) = 0;
    virtual void PutAddress(int index, uint32_t address, int attribute, uint32_t secondWord) = 0;
    virtual uint32_t GetAddress(int index) = 0;
    virtual void PutDouble(int index, double value, int attribute) = 0;
    virtual double GetDouble(int index) = 0;
    virtual void PutInt64(int index, int64_t value, int attribute) = 0;
    virtual int64_t GetInt64(int index) = 0;
    virtual uint32_t GetSecondWord(int index) = 0;
    virtual void* GetIdRef(int index) = 0;
    virtual void* GetIdOutRef(int index) = 0;
    virtual void* GetIdAnyRef(int index) = 0;
    virtual void* GetIntRef(int index) = 0;
    virtual void* GetAddressRef(int index) = 0;
    virtual void* GetDoubleRef(int index) = 0;
    virtual void* GetInt64Ref(int index) = 0;
    virtual void PutType9(int index, uint32_t value, int attribute) = 0;
    virtual void PutArray(int index, uint32_t address, int attribute, int elementCount) = 0;
    virtual void PutType5(int index, uint32_t value, int attribute) = 0;
    virtual void PutType6(int index, uint32_t value, int attribute) = 0;
    virtual void PutType7(int index, uint32_t value, int attribute) = 0;
    virtual void SetParamCount(int count) = 0;
    virtual int GetParamCount() = 0;
    virtual void SetReturnCount(int count) = 0;
    virtual int GetReturnCount() = 0;
    virtual int GetSlotCount() = 0;
    virtual void SetSystemId(uint32_t value) = 0;
    virtual uint32_t GetSystemId() = 0;
    virtual void SetBindingKey(uint32_t value) = 0;
    virtual uint32_t GetBindingKey() = 0;
    virtual void SetFunctionCode(uint32_t value) = 0;
    virtual uint32_t GetFunctionCode() = 0;
    virtual void SetStatus(long value) = 0;
    virtual long GetStatus() = 0;
    virtual void SetFormat(int value) = 0;
    virtual int GetFormat() = 0;
    virtual int GetParamType(int index) = 0;
    virtual int GetParamAttribute(int index) = 0;
    virtual void* GetHeader() = 0;
    virtual uint32_t GetPacketSize() = 0;
    virtual bool TestCodeBit16() = 0;
    virtual bool TestCodeBit17() = 0;
    virtual void* GetParamAddress(int index) = 0;
    virtual void* GetReturnAddress(int index) = 0;

    // Bad input: a read of a parameter the packet does not hold (beyond its count, past its
    // declared size, or through a missing slot array) answers 0 and a reference to a scratch
    // slot inside the stream, and marks the stream. The dispatcher then refuses the command
    // instead of handing the operation values that were never sent.
    bool HasReadFault() const { return readFault_; }
    void ClearReadFault() { readFault_ = false; }
    // A packet whose layout cannot be trusted at all (negative count, parameters past its
    // size): the dispatcher answers -1 without reading any parameter.
    bool IsMalformed() const { return malformed_; }

protected:
    void MarkReadFault() { readFault_ = true; }
    void SetMalformed(bool value) { malformed_ = value; }
    void* ScratchSlot() {
        scratch_[0] = 0;
        scratch_[1] = 0;
        return scratch_;
    }

private:
    bool readFault_ = false;
    bool malformed_ = false;
    uint32_t scratch_[2] = {};
};

// A new stream building a packet of its own (610 or 700), or null for another format.
ParamStream* CreateParamStream(uint32_t functionCode, int paramCount, int returnCount, int format);
// A new stream over a caller's packet (610 or 700), or null for another format.
ParamStream* WrapParamStream(void* packet, int format);
// Copies the source's packet into the target, by the source's format.
void CopyParamStream(ParamStream* target, ParamStream* source);
