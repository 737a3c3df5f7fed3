#include "command/ParamStream700.h"

#include <cstring>
#include <new>

#include "command/FunctionCodes.h"

namespace {

constexpr int kHeaderBytes = sizeof(PacketHeader700);
constexpr int kOffFormat = 0;
constexpr int kOffParamCount = 2;
constexpr int kOffPacketSize = 4;
constexpr int kOffSystemId = 8;
constexpr int kOffFunctionCode = 12;
constexpr int kOffStatus = 16;
constexpr int kOffBindingKey = 20;

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

enum ParamType {
    TYPE_INT = 0,
    TYPE_DOUBLE = 1,
    TYPE_ID = 2,
    TYPE_INT64 = 3,
    TYPE_ADDRESS = 4,
    TYPE_5 = 5,
    TYPE_6 = 6,
    TYPE_7 = 7,
    TYPE_9 = 9,
    TYPE_ARRAY = 10,
};

}  // namespace

ParamStream700::ParamStream700(uint32_t functionCode, int paramCount) {
    Store16(own_ + kOffFormat, PACKET_FORMAT_700);
    Store32(own_ + kOffFunctionCode, functionCode);
    SetParamCount(paramCount);
}

ParamStream700::~ParamStream700() {
    FreeIndex();
    header_ = nullptr;
    writePos_ = nullptr;
}

void ParamStream700::FreeIndex() {
    if (index_ != inlineIndex_) {
        delete[] index_;
    }
    index_ = inlineIndex_;
    indexCapacity_ = kInlineIndex;
}

bool ParamStream700::ResetIndex(int count) {
    FreeIndex();
    if (count > kInlineIndex) {
        uint8_t** heap = new (std::nothrow) uint8_t*[count];
        if (heap == nullptr) {
            return false;
        }
        index_ = heap;
        indexCapacity_ = count;
    }
    std::memset(index_, 0, sizeof(uint8_t*) * indexCapacity_);
    return true;
}

const uint8_t* ParamStream700::End() const {
    if (Building()) {
        return own_ + kOwnAreaBytes;
    }
    return header_ + Load32(header_ + kOffPacketSize);
}

void ParamStream700::AttachPacket(void* packet) {
    header_ = static_cast<uint8_t*>(packet);
    writePos_ = header_ + kHeaderBytes;
    SetMalformed(false);
    ClearReadFault();
    int count = static_cast<int16_t>(Load16(header_ + kOffParamCount));
    if (count < 0 || Load32(header_ + kOffPacketSize) < static_cast<uint32_t>(kHeaderBytes)) {
        appended_ = 0;
        ResetIndex(0);
        SetMalformed(true);
        return;
    }
    appended_ = count;
    if (!ResetIndex(count) || !IndexParams()) {
        appended_ = 0;
        ResetIndex(0);
        SetMalformed(true);
    }
}

bool ParamStream700::IndexParams() {
    const uint32_t size = Load32(header_ + kOffPacketSize);
    uint32_t offset = kHeaderBytes;
    for (int i = 0; i < appended_; ++i) {
        if (offset + 2 > size) {
            return false;
        }
        const int type = Load16(header_ + offset) & 0x1FF;
        const uint32_t next = offset + 2 + ParamTypeSize(type);
        if (next > size) {
            return false;
        }
        index_[i] = header_ + offset;
        offset = next;
    }
    writePos_ = header_ + offset;
    return true;
}

void ParamStream700::CopyFrom(ParamStream700& source) {
    std::memcpy(own_, source.header_, kOwnAreaBytes);
    header_ = own_;
    writePos_ = own_ + kHeaderBytes;
    SetMalformed(false);
    ClearReadFault();
    int count = static_cast<int16_t>(Load16(own_ + kOffParamCount));
    // A source longer than the own area is cut: only the parameters that fit are indexed.
    Store32(own_ + kOffPacketSize,
            Load32(own_ + kOffPacketSize) > kOwnAreaBytes ? kOwnAreaBytes
                                                         : Load32(own_ + kOffPacketSize));
    appended_ = count < 0 ? 0 : count;
    if (!ResetIndex(appended_)) {
        appended_ = 0;
        SetMalformed(true);
        return;
    }
    const uint32_t size = Load32(own_ + kOffPacketSize);
    uint32_t offset = kHeaderBytes;
    int indexed = 0;
    for (; indexed < appended_; ++indexed) {
        if (offset + 2 > size) {
            break;
        }
        const uint32_t next = offset + 2 + ParamTypeSize(Load16(own_ + offset) & 0x1FF);
        if (next > size) {
            break;
        }
        index_[indexed] = own_ + offset;
        offset = next;
    }
    if (indexed < appended_) {
        SetMalformed(true);
        appended_ = indexed;
    }
    writePos_ = own_ + offset;
}

uint8_t* ParamStream700::Payload(int index, int width) {
    if (index < 0 || index >= appended_ || index_[index] == nullptr) {
        MarkReadFault();
        return nullptr;
    }
    // The value must lie in this parameter's own payload: a type with a shorter payload (or
    // none, types 11 to 511) would hand out the next parameter's descriptor and payload.
    uint8_t* payload = index_[index] + 2;
    if (ParamTypeSize(Load16(index_[index]) & 0x1FF) < width || payload + width > End()) {
        MarkReadFault();
        return nullptr;
    }
    return payload;
}

void* ParamStream700::PayloadRef(int index, int width) {
    uint8_t* payload = Payload(index, width);
    return payload != nullptr ? payload : ScratchSlot();
}

long ParamStream700::ReadLong(int index) {
    const uint8_t* payload = Payload(index, 4);
    return payload != nullptr ? static_cast<long>(static_cast<int32_t>(Load32(payload))) : 0;
}

uint32_t ParamStream700::GetAddress(int index) {
    const uint8_t* payload = Payload(index, kAddressPayload);
    return payload != nullptr ? Load32(payload) : 0;
}

double ParamStream700::GetDouble(int index) {
    double value = 0.0;
    if (const uint8_t* payload = Payload(index, 8)) {
        std::memcpy(&value, payload, 8);
    }
    return value;
}

int64_t ParamStream700::GetInt64(int index) {
    int64_t value = 0;
    if (const uint8_t* payload = Payload(index, 8)) {
        std::memcpy(&value, payload, 8);
    }
    return value;
}

uint32_t ParamStream700::GetSecondWord(int index) {
    const uint8_t* payload = Payload(index, 8);
    return payload != nullptr ? Load32(payload + 4) : 0;
}

void ParamStream700::Put(int index, int type, int attribute, const void* payload, int width,
                         bool rewriteDescriptor) {
    if (index >= 0 && index < appended_ && index_[index] != nullptr) {
        uint8_t* at = index_[index] + 2;
        if (ParamTypeSize(Load16(index_[index]) & 0x1FF) < width || at + width > End()) {
            return;
        }
        std::memcpy(at, payload, width);
        if (rewriteDescriptor) {
            Store16(index_[index], ParamDescriptor(index, attribute, type));
        }
        return;
    }
    // Appending is only in order, only within the declared count and the own area.
    const int declared = GetParamCount();
    const int size = ParamTypeSize(type);
    if (!Building() || index != appended_ || index >= declared ||
        writePos_ + 2 + size > own_ + kOwnAreaBytes) {
        return;
    }
    index_[index] = writePos_;
    Store16(writePos_, ParamDescriptor(index, attribute, type));
    std::memcpy(writePos_ + 2, payload, width < size ? width : size);
    writePos_ += 2 + size;
    Store32(own_ + kOffPacketSize, Load32(own_ + kOffPacketSize) + 2 + size);
    ++appended_;
}

void ParamStream700::PutId(int index, long value) {
    const int32_t v = static_cast<int32_t>(value);
    Put(index, TYPE_ID, 1, &v, 4, false);
}

void ParamStream700::PutIdOut(int index, long value) {
    const int32_t v = static_cast<int32_t>(value);
    Put(index, TYPE_ID, 2, &v, 4, false);
}

void ParamStream700::PutIdAny(int index, long value, int attribute) {
    const int32_t v = static_cast<int32_t>(value);
    Put(index, TYPE_ID, attribute, &v, 4, true);
}

void ParamStream700::PutInt(int index, long value, int attribute) {
    const int32_t v = static_cast<int32_t>(value);
    const bool appending = index >= appended_;
    Put(index, TYPE_INT, appending ? 1 : attribute, &v, 4, true);
}

void ParamStream700::PutAddress(int index, uint32_t address, int attribute, uint32_t secondWord) {
    const uint32_t words[2] = {address, secondWord};
    Put(index, TYPE_ADDRESS, attribute, words, 8, false);
}

void ParamStream700::PutDouble(int index, double value, int) {
    Put(index, TYPE_DOUBLE, 1, &value, 8, false);
}

void ParamStream700::PutInt64(int index, int64_t value, int) {
    Put(index, TYPE_INT64, 1, &value, 8, false);
}

void ParamStream700::PutType9(int index, uint32_t value, int attribute) {
    Put(index, TYPE_9, attribute, &value, 4, false);
}

void ParamStream700::PutArray(int index, uint32_t address, int attribute, int elementCount) {
    const uint32_t words[2] = {address, static_cast<uint32_t>(4 * elementCount)};
    Put(index, TYPE_ARRAY, attribute, words, 8, false);
}

void ParamStream700::PutType5(int index, uint32_t value, int attribute) {
    Put(index, TYPE_5, attribute, &value, 4, false);
}

void ParamStream700::PutType6(int index, uint32_t value, int attribute) {
    Put(index, TYPE_6, attribute, &value, 4, false);
}

void ParamStream700::PutType7(int index, uint32_t value, int attribute) {
    // Only the first word is written; the second keeps what the area held.
    Put(index, TYPE_7, attribute, &value, 4, false);
}

void ParamStream700::SetParamCount(int count) {
    if (count < 0) {
        count = 0;
    }
    Store16(header_ + kOffParamCount, static_cast<uint16_t>(count));
    writePos_ = header_ + kHeaderBytes;
    appended_ = 0;
    Store32(header_ + kOffPacketSize, kHeaderBytes);
    if (!ResetIndex(count)) {
        Store16(header_ + kOffParamCount, 0);
    }
}

int ParamStream700::GetParamCount() { return static_cast<int16_t>(Load16(header_ + kOffParamCount)); }
void ParamStream700::SetSystemId(uint32_t value) { Store32(header_ + kOffSystemId, value); }
uint32_t ParamStream700::GetSystemId() { return Load32(header_ + kOffSystemId); }
void ParamStream700::SetBindingKey(uint32_t value) { Store32(header_ + kOffBindingKey, value); }
uint32_t ParamStream700::GetBindingKey() { return Load32(header_ + kOffBindingKey); }
void ParamStream700::SetFunctionCode(uint32_t value) { Store32(header_ + kOffFunctionCode, value); }
uint32_t ParamStream700::GetFunctionCode() { return Load32(header_ + kOffFunctionCode); }
void ParamStream700::SetStatus(long value) { Store32(header_ + kOffStatus, static_cast<uint32_t>(value)); }
long ParamStream700::GetStatus() { return static_cast<int32_t>(Load32(header_ + kOffStatus)); }
void ParamStream700::SetFormat(int value) { Store16(header_ + kOffFormat, static_cast<uint16_t>(value)); }
int ParamStream700::GetFormat() { return static_cast<int16_t>(Load16(header_ + kOffFormat)); }
uint32_t ParamStream700::GetPacketSize() { return Load32(header_ + kOffPacketSize); }

int ParamStream700::GetParamType(int index) {
    if (index < 0 || index >= appended_ || index_[index] == nullptr) {
        return 0;
    }
    return Load16(index_[index]) & 0x1FF;
}

int ParamStream700::GetParamAttribute(int index) {
    if (index < 0 || index >= appended_ || index_[index] == nullptr) {
        return 0;
    }
    return (Load16(index_[index]) >> 9) & 3;
}
