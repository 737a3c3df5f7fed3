#include "chip/platform/PlatformAccess.h"

#include "chip/core/ChipContext.h"
#include "command/CoreApi.h"

namespace {

constexpr long kPciConfigOperation = 0;
constexpr long kPciRead = 1;
constexpr long kPciWrite = 2;

// A buffer of bytes over the physical range: type 8, an image buffer that the core must not
// touch (0x8004), at a physical address with the pitch in bytes (0x48000000).
constexpr long kMapSizeY = 1;
constexpr long kMapType = 8;
constexpr long kMapAttribute = 0x8004;
constexpr long kMapLocation = 0x48000000;
constexpr long kInquireHostAddress = static_cast<long>(0x80000000u);

constexpr long kTimerWait = 6;

long PciAccess(ChipContext* context, long access, uint32_t dwordIndex, uint32_t* dword) {
    const ChipPciLocation& at = context->PciLocation;
    return CorePciAccess(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(at.Vendor),
                         static_cast<long>(at.Device), static_cast<long>(at.Instance),
                         kPciConfigOperation, access, static_cast<long>(dwordIndex), 1, dword);
}

// The core's answers are checked before they are kept: an unmapped aperture reads 0 and
// drops writes, where a base of whatever the core left would be dereferenced.
ChipStatus Map(ChipContext* context, uint32_t physical, uint32_t size, uint32_t* handle,
               uintptr_t* base, ChipStatus failure) {
    long id = 0;
    CoreBufCreateOnPhysical(DEFAULT_HOST_SYSTEM_ID, static_cast<long>(size), kMapSizeY, kMapType,
                            kMapAttribute, kMapLocation, static_cast<long>(size), physical, &id);
    const long address = id != 0 ? CoreBufInquire(id, kInquireHostAddress, nullptr) : 0;
    if (id == 0 || address == 0) {
        if (id != 0) {
            CoreBufFree(id);
        }
        *handle = 0;
        *base = 0;
        return SetStatus(context, failure);
    }
    *handle = static_cast<uint32_t>(id);
    *base = static_cast<uintptr_t>(static_cast<unsigned long>(address));
    return kChipOk;
}

void Unmap(uint32_t* handle, uintptr_t* base) {
    if (*handle != 0) {
        CoreBufFree(static_cast<long>(*handle));
    }
    *handle = 0;
    *base = 0;
}

template <typename T>
void Load(uintptr_t base, uint32_t offset, T* value) {
    *value = base != 0 ? *reinterpret_cast<volatile const T*>(base + offset) : T{0};
}

template <typename T>
void Store(uintptr_t base, uint32_t offset, T value) {
    if (base != 0) {
        *reinterpret_cast<volatile T*>(base + offset) = value;
    }
}

}  // namespace

ChipStatus PciConfigReadDword(ChipContext* context, uint32_t offset, uint32_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // A read the core refuses leaves a defined value, not what the caller's word held.
    *value = 0;
    PciAccess(context, kPciRead, offset / 4, value);
    return context->Status;
}

ChipStatus PciConfigWriteDword(ChipContext* context, uint32_t offset, uint32_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PciAccess(context, kPciWrite, offset / 4, &value);
    return context->Status;
}

ChipStatus PciConfigReadByte(ChipContext* context, uint32_t offset, uint8_t* value) {
    uint32_t dword = 0;
    PciConfigReadDword(context, offset & ~3u, &dword);
    if (!IsChipError(context->Status)) {
        *value = static_cast<uint8_t>(dword >> (8 * (offset & 3)));
    }
    return context->Status;
}

ChipStatus PciConfigWriteByte(ChipContext* context, uint32_t offset, uint8_t value) {
    uint32_t dword = 0;
    PciConfigReadDword(context, offset & ~3u, &dword);
    const uint32_t shift = 8 * (offset & 3);
    dword = (dword & ~(0xFFu << shift)) | (uint32_t{value} << shift);
    return PciConfigWriteDword(context, offset & ~3u, dword);
}

ChipStatus MapRegisterAperture(ChipContext* context, uint32_t physical, uint32_t size) {
    return Map(context, physical, size, &context->RegisterHandle, &context->RegisterBase,
               kChipRegisterMapFailed);
}

ChipStatus UnmapRegisterAperture(ChipContext* context) {
    Unmap(&context->RegisterHandle, &context->RegisterBase);
    return kChipOk;
}

ChipStatus MapFrameBuffer(ChipContext* context, uint32_t physical, uint32_t size) {
    return Map(context, physical, size, &context->FrameBufferHandle, &context->FrameBufferBase,
               kChipFrameBufferMapFailed);
}

ChipStatus UnmapFrameBuffer(ChipContext* context) {
    Unmap(&context->FrameBufferHandle, &context->FrameBufferBase);
    return kChipOk;
}

ChipStatus RegReadByte(ChipContext* context, uint32_t offset, uint8_t* value) {
    Load(context->RegisterBase, offset, value);
    return kChipOk;
}

ChipStatus RegReadDword(ChipContext* context, uint32_t offset, uint32_t* value) {
    Load(context->RegisterBase, offset, value);
    return kChipOk;
}

ChipStatus RegWriteByte(ChipContext* context, uint32_t offset, uint8_t value) {
    Store(context->RegisterBase, offset, value);
    return kChipOk;
}

ChipStatus RegWriteDword(ChipContext* context, uint32_t offset, uint32_t value) {
    Store(context->RegisterBase, offset, value);
    return kChipOk;
}

ChipStatus FrameBufferReadByte(ChipContext* context, uint32_t offset, uint8_t* value) {
    Load(context->FrameBufferBase, offset, value);
    return kChipOk;
}

ChipStatus FrameBufferReadDword(ChipContext* context, uint32_t offset, uint32_t* value) {
    Load(context->FrameBufferBase, offset, value);
    return kChipOk;
}

ChipStatus FrameBufferWriteByte(ChipContext* context, uint32_t offset, uint8_t value) {
    Store(context->FrameBufferBase, offset, value);
    return kChipOk;
}

ChipStatus FrameBufferWriteDword(ChipContext* context, uint32_t offset, uint32_t value) {
    Store(context->FrameBufferBase, offset, value);
    return kChipOk;
}

ChipStatus PlatformBiosBlockHook(ChipContext*, uint8_t*, uint32_t) { return kChipOk; }
ChipStatus PlatformEdidHook(ChipContext*, uint8_t*, uint32_t) { return kChipOk; }
ChipStatus PlatformCapabilityHook(ChipContext*, uint32_t*) { return kChipOk; }
ChipStatus PlatformMappedHook(ChipContext*) { return kChipOk; }

ChipStatus WaitMicroseconds(ChipContext*, uint32_t microseconds) {
    double seconds = microseconds * 1e-6;
    CoreAppTimer(kTimerWait, &seconds);
    return kChipOk;
}
