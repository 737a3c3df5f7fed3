// The decoded form of one command: the stream over its packet, plus the bookkeeping of a
// command that would be sent on (the builder side, which the driver itself does not use).
#pragma once

#include <cstdint>

#include "command/ParamStream700.h"

class CommandContext {
public:
    static constexpr int kInlineParams = 12;
    static constexpr int kInlineName = 32;

    // Decodes the packet; a format other than 700 and 610 leaves no active stream.
    CommandContext(void* packet, int format);
    // Builder side: a context preparing an outgoing packet.
    CommandContext(uint32_t functionCode, int paramCount, int returnCount, int format);
    CommandContext();
    CommandContext(const CommandContext& other);
    CommandContext& operator=(const CommandContext& other);
    ~CommandContext();

    void AttachPacket(void* packet, int format);
    void FreeBuffers();
    void BeginCall(uint32_t functionCode, int paramCount, uint32_t value, const char* name1,
                   const char* name2, const char* name3);
    void PutId(int index, long value);
    void PutIdOut(int index, long value);

    ParamStream* Stream() const { return active_; }

    long GetIdParam(int i) { return active_->GetIdAny(i); }
    long GetIntParam(int i) { return active_->GetInt(i); }
    void* GetAddressParam(int i) {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(active_->GetAddress(i)));
    }
    double GetDoubleParam(int i) { return active_->GetDouble(i); }
    long* GetIdRefParam(int i) { return static_cast<long*>(active_->GetIdAnyRef(i)); }
    long* GetIntRefParam(int i) { return static_cast<long*>(active_->GetIntRef(i)); }
    uint32_t GetSystemId() { return active_->GetSystemId(); }
    uint32_t GetBindingKey() { return active_->GetBindingKey(); }
    uint32_t GetFunctionCode() { return active_->GetFunctionCode(); }
    long GetStatus() { return active_->GetStatus(); }
    void SetStatus(long value) { active_->SetStatus(value); }
    void* GetHeader() { return active_->GetHeader(); }

    const char* Name1() const { return name_[0].text != nullptr ? name_[0].text : ""; }
    const char* Name2() const { return name_[1].text != nullptr ? name_[1].text : ""; }
    const char* Name3() const { return name_[2].text != nullptr ? name_[2].text : ""; }

private:
    struct Name {
        char inlineText[kInlineName];
        char* text;
        uint32_t size;
    };
    struct KindArray {
        int32_t inlineKinds[kInlineParams];
        int32_t* kinds;
    };

    void ClearBookkeeping();
    void SetName(Name& name, const char* text);
    void CopyName(Name& name, const Name& source);
    void FreeName(Name& name);
    // Each array inline for 12 or fewer entries, else a cleared heap array.
    void SizeArray(KindArray& array, int count);
    void FreeArray(KindArray& array);
    void CopyFrom(const CommandContext& other);

    KindArray kinds_[3];
    Name name_[3];
    uint32_t value_ = 0;
    int64_t mark1_;
    int64_t mark2_;
    uint8_t flag1_ = 0;
    uint8_t flag2_ = 0;
    ParamStream* active_ = nullptr;
    ParamStream700 embedded_;
};
