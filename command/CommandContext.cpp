#include "command/CommandContext.h"

#include <cstring>
#include <new>

#include "command/FunctionCodes.h"

namespace {
constexpr int64_t kUnsetMark = INT64_MIN;
constexpr char kDefaultName[] = "Remote Function";
}  // namespace

CommandContext::CommandContext(void* packet, int format)
    : mark1_(kUnsetMark), mark2_(kUnsetMark), embedded_(0, 0) {
    ClearBookkeeping();
    AttachPacket(packet, format);
}

CommandContext::CommandContext(uint32_t functionCode, int paramCount, int returnCount, int format)
    : mark1_(kUnsetMark), mark2_(kUnsetMark), embedded_(functionCode, paramCount) {
    ClearBookkeeping();
    active_ = format == PACKET_FORMAT_700
                  ? &embedded_
                  : CreateParamStream(functionCode, paramCount, returnCount, format);
    if (active_ != nullptr) {
        active_->SetBindingKey(0);
        active_->SetStatus(STATUS_DONE);
    }
    for (KindArray& array : kinds_) {
        SizeArray(array, paramCount);
    }
}

CommandContext::CommandContext() : mark1_(kUnsetMark), mark2_(kUnsetMark), embedded_(0, 0) {
    ClearBookkeeping();
    active_ = &embedded_;
}

CommandContext::CommandContext(const CommandContext& other)
    : mark1_(kUnsetMark), mark2_(kUnsetMark), embedded_(0, 0) {
    ClearBookkeeping();
    CopyFrom(other);
}

CommandContext& CommandContext::operator=(const CommandContext& other) {
    if (this != &other) {
        FreeBuffers();
        ClearBookkeeping();
        CopyFrom(other);
    }
    return *this;
}

CommandContext::~CommandContext() { FreeBuffers(); }

void CommandContext::ClearBookkeeping() {
    for (KindArray& array : kinds_) {
        std::memset(array.inlineKinds, 0, sizeof(array.inlineKinds));
        array.kinds = nullptr;
    }
    for (Name& name : name_) {
        std::memset(name.inlineText, 0, sizeof(name.inlineText));
        name.text = nullptr;
        name.size = 0;
    }
    value_ = 0;
}

void CommandContext::AttachPacket(void* packet, int format) {
    FreeBuffers();
    ClearBookkeeping();
    if (format == PACKET_FORMAT_700) {
        embedded_.AttachPacket(packet);
        // A packet shorter than its own header has no status word to answer in: dropped.
        active_ = embedded_.GetPacketSize() >= sizeof(PacketHeader700) ? &embedded_ : nullptr;
    } else {
        active_ = WrapParamStream(packet, format);
    }
    if (active_ == nullptr) {
        return;
    }
    SizeArray(kinds_[0], active_->GetParamCount());
    std::memcpy(name_[0].inlineText, kDefaultName, sizeof(kDefaultName));
    name_[0].text = name_[0].inlineText;
    name_[0].size = kInlineName;
}

void CommandContext::FreeBuffers() {
    for (Name& name : name_) {
        FreeName(name);
    }
    for (KindArray& array : kinds_) {
        FreeArray(array);
    }
    if (active_ != nullptr && active_ != &embedded_) {
        delete active_;
    }
    active_ = nullptr;
}

void CommandContext::BeginCall(uint32_t functionCode, int paramCount, uint32_t value,
                               const char* name1, const char* name2, const char* name3) {
    if (active_ == nullptr) {
        return;
    }
    active_->SetFunctionCode(functionCode);
    active_->SetParamCount(paramCount);
    active_->SetStatus(STATUS_DONE);
    for (KindArray& array : kinds_) {
        SizeArray(array, paramCount);
    }
    const char* names[3] = {name1, name2, name3};
    for (int i = 0; i < 3; ++i) {
        if (names[i] != nullptr) {
            SetName(name_[i], names[i]);
        }
    }
    value_ = value;
}

void CommandContext::PutId(int index, long value) {
    if (kinds_[0].kinds != nullptr && index >= 0 && index < active_->GetParamCount()) {
        kinds_[0].kinds[index] = 1;
    }
    active_->PutId(index, value);
}

void CommandContext::PutIdOut(int index, long value) {
    if (kinds_[0].kinds != nullptr && index >= 0 && index < active_->GetParamCount()) {
        kinds_[0].kinds[index] = 2;
    }
    active_->PutIdOut(index, value);
}

void CommandContext::SetName(Name& name, const char* text) {
    FreeName(name);
    const size_t size = std::strlen(text) + 1;
    if (size <= kInlineName) {
        std::memcpy(name.inlineText, text, size);
        name.text = name.inlineText;
    } else {
        name.text = new (std::nothrow) char[size];
        if (name.text == nullptr) {
            name.size = 0;
            return;
        }
        std::memcpy(name.text, text, size);
    }
    name.size = static_cast<uint32_t>(size);
}

void CommandContext::CopyName(Name& name, const Name& source) {
    if (source.text != nullptr) {
        SetName(name, source.text);
        name.size = source.size > name.size ? source.size : name.size;
    }
}

void CommandContext::FreeName(Name& name) {
    if (name.text != nullptr && name.text != name.inlineText) {
        delete[] name.text;
    }
    name.text = nullptr;
    name.size = 0;
}

void CommandContext::SizeArray(KindArray& array, int count) {
    FreeArray(array);
    if (count > kInlineParams) {
        array.kinds = new (std::nothrow) int32_t[count]();
    } else {
        std::memset(array.inlineKinds, 0, sizeof(array.inlineKinds));
        array.kinds = array.inlineKinds;
    }
}

void CommandContext::FreeArray(KindArray& array) {
    if (array.kinds != nullptr && array.kinds != array.inlineKinds) {
        delete[] array.kinds;
    }
    array.kinds = nullptr;
}

void CommandContext::CopyFrom(const CommandContext& other) {
    ParamStream* source = other.active_;
    if (source == nullptr) {
        active_ = &embedded_;
        return;
    }
    const int format = source->GetFormat();
    active_ = format == PACKET_FORMAT_700
                  ? &embedded_
                  : CreateParamStream(source->GetFunctionCode(), source->GetParamCount(),
                                      source->GetReturnCount(), format);
    if (active_ == nullptr) {
        return;
    }
    CopyParamStream(active_, source);
    for (int i = 0; i < 3; ++i) {
        CopyName(name_[i], other.name_[i]);
    }
    value_ = other.value_;
    const int slots = source->GetSlotCount();
    for (int a = 0; a < 3; ++a) {
        SizeArray(kinds_[a], slots);
        if (kinds_[a].kinds == nullptr) {
            continue;
        }
        for (int i = 0; i < slots; ++i) {
            const int32_t* from = other.kinds_[a].kinds;
            const int limit = other.active_->GetParamCount() > kInlineParams
                                  ? other.active_->GetParamCount()
                                  : kInlineParams;
            kinds_[a].kinds[i] = from != nullptr && i < limit ? from[i] : 0;
        }
    }
}
