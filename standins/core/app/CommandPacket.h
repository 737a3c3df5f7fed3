// Command packets as the library's core sends them to a driver's decoder: the typed format
// 700 and the older fixed-slot format 610. A packet is plain bytes in the sender's memory;
// every field is little-endian and nothing is padded, so payloads sit unaligned. The driver
// reads the packet in place and writes its status word and out values back into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "command/PacketFormat.h"

namespace qor {

constexpr int kFormat700 = 700;
constexpr int kFormat610 = 610;

// Function codes the core sends.
constexpr uint32_t kOpSysAlloc = 0x0001;
constexpr uint32_t kOpSysFree = 0x0002;
constexpr uint32_t kOpSysInquire = 0x0003;
constexpr uint32_t kOpSysControl = 0x0004;
constexpr uint32_t kOpBufChild = 0x0202;
constexpr uint32_t kOpBufFree = 0x0203;
constexpr uint32_t kOpBufTransferA = 0x0204;
constexpr uint32_t kOpBufTransferB = 0x0205;
constexpr uint32_t kOpBufTransferExA = 0x0208;
constexpr uint32_t kOpBufTransferExB = 0x0209;
constexpr uint32_t kOpBufInquire = 0x020A;
constexpr uint32_t kOpBufChildBand = 0x020B;
constexpr uint32_t kOpBufControl = 0x0210;
constexpr uint32_t kOpBufAlloc = 0x0213;
constexpr uint32_t kOpDispAlloc = 0x0401;
constexpr uint32_t kOpDispFree = 0x0402;
constexpr uint32_t kOpDispSelect = 0x0405;
constexpr uint32_t kOpDispInquire = 0x0407;
constexpr uint32_t kOpDispKey = 0x0408;
constexpr uint32_t kOpDispUpdate = 0x0409;
constexpr uint32_t kOpDispControl = 0x040A;
constexpr uint32_t kOpDispSelectWindow = 0x040C;
constexpr uint32_t kOpDispControlDouble = 0x040D;
constexpr uint32_t kOpDrvGetError = 0x1802;
constexpr uint32_t kOpDrvInquire = 0x1803;
constexpr uint32_t kOpDrvRelease = 0x1804;

// Status words: 1 done, -1 not supported or failed; the bit of value 2 marks an error that the
// driver holds for the calling thread.
constexpr int32_t kStatusDone = 1;
constexpr int32_t kStatusFailed = -1;
constexpr int32_t kStatusErrorBit = 2;

// Error fetch kinds of kOpDrvGetError.
constexpr int32_t kErrorKindCodes = 1;  // code and three sub-codes, four 32-bit words
constexpr int32_t kErrorKindTexts = 2;  // message and three sub-messages, four 128-byte buffers
constexpr int32_t kErrorKindModule = 3; // the module name; may destroy a driver without systems
constexpr int kErrorTextBytes = 128;

// Payload types of format 700.
enum ParamType : int {
    kTypeInt = 0,      // 32-bit integer
    kTypeDouble = 1,   // IEEE double
    kTypeId = 2,       // 32-bit object id
    kTypeInt64 = 3,    // low word first
    kTypeAddress = 4,  // caller address, then a second word
    kTypeArray = 10,   // caller address of 32-bit elements, then their size in bytes
    kTypeFirstEmpty = 11,  // 11 to 511 carry no payload
    kTypeLast = 511,
};

// Attributes the appenders write: 1 for values, 2 for an out id.
constexpr int kAttributeIn = 1;
constexpr int kAttributeOut = 2;

// Bytes of payload of a type: 4, 8, or 0 for types 11 to 511 (and any type out of range).
int PayloadBytes(int type);

// The 16-bit descriptor in front of a payload.
using ::ParamDescriptor;

// Little-endian access to unaligned packet bytes.
void StoreU16(uint8_t* at, uint16_t value);
void StoreU32(uint8_t* at, uint32_t value);
void StoreU64(uint8_t* at, uint64_t value);
void StoreDouble(uint8_t* at, double value);
uint16_t LoadU16(const uint8_t* at);
uint32_t LoadU32(const uint8_t* at);
uint64_t LoadU64(const uint8_t* at);
double LoadDouble(const uint8_t* at);

// A format-700 packet: a 24-byte header, then each parameter as a descriptor and its payload.
// Parameters are appended in index order; putting an index already appended rewrites its
// payload in place (PutInt and PutIdAny also rewrite the descriptor), and an index beyond the
// next one is refused. The bytes may be moved while parameters are appended: take Data() after
// the last one.
class Packet700 {
public:
    static constexpr size_t kHeaderBytes = 24;
    // Header offsets.
    static constexpr size_t kFormatAt = 0;
    static constexpr size_t kParamCountAt = 2;
    static constexpr size_t kPacketSizeAt = 4;
    static constexpr size_t kSystemIdAt = 8;
    static constexpr size_t kFunctionCodeAt = 12;
    static constexpr size_t kStatusAt = 16;
    static constexpr size_t kBindingKeyAt = 20;

    // Status 1 and binding key 0, as the core sends its own commands.
    Packet700(uint32_t functionCode, int paramCount, uint32_t systemId = 0);

    bool PutInt(int index, int32_t value, int attribute = kAttributeIn);
    bool PutId(int index, int32_t value);
    bool PutIdOut(int index, int32_t value = 0);
    bool PutIdAny(int index, int32_t value, int attribute);
    bool PutDouble(int index, double value);
    bool PutInt64(int index, int64_t value);
    bool PutAddress(int index, const void* address, int attribute = kAttributeIn,
                    uint32_t secondWord = 0);
    bool PutArray(int index, const void* address, int elementCount, int attribute = kAttributeIn);
    // Any type with its PayloadBytes(type) bytes of payload (none for types 11 to 511).
    bool PutRaw(int index, int type, int attribute, const void* payload);

    int16_t Format() const;
    int16_t ParamCount() const;
    uint32_t PacketSize() const;
    uint32_t SystemId() const;
    uint32_t FunctionCode() const;
    int32_t Status() const;
    uint32_t BindingKey() const;
    // Raw header writes, for packets a sender gets wrong on purpose; they change nothing else.
    void SetFormat(int16_t value);
    void SetParamCount(int16_t value);
    void SetPacketSize(uint32_t value);
    void SetSystemId(uint32_t value);
    void SetFunctionCode(uint32_t value);
    void SetStatus(int32_t value);
    void SetBindingKey(uint32_t value);

    // What the driver wrote back: the payload's first 32-bit word, or its 8 bytes as a double.
    int32_t GetInt(int index) const;
    double GetDouble(int index) const;
    uint16_t Descriptor(int index) const;
    // The payload of an appended parameter, or null.
    uint8_t* Payload(int index);
    int Appended() const { return static_cast<int>(offsets_.size()); }

    uint8_t* Data() { return bytes_.data(); }
    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    // The bytes themselves, to cut or corrupt a packet; parameters keep their offsets.
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    bool Put(int index, int type, int attribute, const void* payload, bool rewriteDescriptor);
    size_t PayloadAt(int index) const;

    std::vector<uint8_t> bytes_;
    std::vector<size_t> offsets_;  // descriptor offset of each appended parameter
};

// A format-610 packet: six 32-bit words (system id, function code, status, address of the
// parameter slots, address of the return slots, binding key) and 8-byte slots, 12 for
// parameters and 1 for the return. The leading 16-bit word is the low half of the system id
// and must read 610. The header holds the addresses of the packet's own slots, so a packet
// cannot be copied.
class Packet610 {
public:
    static constexpr int kParamSlots = 12;
    static constexpr int kReturnSlots = 1;
    static constexpr size_t kSlotBytes = 8;
    static constexpr size_t kHeaderBytes = 24;
    static constexpr size_t kSystemIdAt = 0;
    static constexpr size_t kFunctionCodeAt = 4;
    static constexpr size_t kStatusAt = 8;
    static constexpr size_t kParamArrayAt = 12;
    static constexpr size_t kReturnArrayAt = 16;
    static constexpr size_t kBindingKeyAt = 20;

    explicit Packet610(uint32_t functionCode, uint32_t systemId = kFormat610);
    Packet610(const Packet610&) = delete;
    Packet610& operator=(const Packet610&) = delete;

    // Slot i counts over both arrays: the parameter slots, then the return slot (12).
    uint8_t* Slot(int slot);
    void SetInt(int slot, int32_t value);
    void SetDouble(int slot, double value);
    void SetAddress(int slot, const void* address);
    int32_t GetInt(int slot) const;
    double GetDouble(int slot) const;

    uint32_t SystemId() const;
    uint32_t FunctionCode() const;
    int32_t Status() const;
    uint32_t ParamArray() const;
    uint32_t ReturnArray() const;
    uint32_t BindingKey() const;
    void SetSystemId(uint32_t value);
    void SetFunctionCode(uint32_t value);
    void SetStatus(int32_t value);
    void SetBindingKey(uint32_t value);

    uint8_t* Data() { return header_; }

private:
    const uint8_t* SlotAt(int slot) const;

    uint8_t header_[kHeaderBytes];
    uint8_t params_[kParamSlots * kSlotBytes];
    uint8_t returns_[kReturnSlots * kSlotBytes];
};

}  // namespace qor
