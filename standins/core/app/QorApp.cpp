#include "standins/core/app/QorApp.h"

#include <cstring>
#include <vector>

namespace qor::app {

bool Commands::Send(void* packet) const {
    if (decoder_ != nullptr) {
        decoder_(packet);
        return true;
    }
    return QorTestSendPacket(packet) != 0;
}

int32_t Commands::SendForStatus(Packet700& packet) const {
    return Send(packet) ? packet.Status() : kStatusFailed;
}

SystemAllocation Commands::AllocVgaSystem(long deviceNumber, long flags) const {
    Packet700 packet(kOpSysAlloc, 3);
    packet.PutInt(0, deviceNumber);
    packet.PutInt(1, flags);
    packet.PutIdOut(2, 0);
    const int32_t status = SendForStatus(packet);
    return SystemAllocation{status, packet.GetInt(2)};
}

int32_t Commands::FreeVgaSystem(long system) const {
    Packet700 packet(kOpSysFree, 0, static_cast<uint32_t>(system));
    return SendForStatus(packet);
}

int32_t Commands::InquireSystem(long system, long item, void* result) const {
    Packet700 packet(kOpSysInquire, 2, static_cast<uint32_t>(system));
    packet.PutInt(0, item);
    packet.PutAddress(1, result, kAttributeOut);
    return SendForStatus(packet);
}

int32_t Commands::ControlSystem(long system, long item, long value) const {
    Packet700 packet(kOpSysControl, 2, static_cast<uint32_t>(system));
    packet.PutInt(0, item);
    packet.PutInt(1, value);
    return SendForStatus(packet);
}

DisplayAllocation Commands::AllocDisplay(long system, const char* format, long displayNumber,
                                         long initFlags) const {
    Packet700 packet(kOpDispAlloc, 4, static_cast<uint32_t>(system));
    packet.PutAddress(0, format);
    packet.PutInt(1, displayNumber);
    packet.PutInt(2, initFlags);
    packet.PutIdOut(3, 0);
    const int32_t status = SendForStatus(packet);
    return DisplayAllocation{status, packet.GetInt(3)};
}

int32_t Commands::FreeDisplay(long system, long display) const {
    Packet700 packet(kOpDispFree, 1, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    return SendForStatus(packet);
}

int32_t Commands::SelectDisplay(long system, long display, long buffer, long extra) const {
    Packet700 packet(kOpDispSelect, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutId(1, buffer);
    packet.PutInt(2, extra);
    return SendForStatus(packet);
}

int32_t Commands::InquireDisplay(long system, long display, long item, void* result) const {
    Packet700 packet(kOpDispInquire, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, item);
    packet.PutAddress(2, result, kAttributeOut);
    return SendForStatus(packet);
}

int32_t Commands::UpdateDisplay(long system, long display, long x, long y, long sizeX,
                                long sizeY) const {
    Packet700 packet(kOpDispUpdate, 5, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, x);
    packet.PutInt(2, y);
    packet.PutInt(3, sizeX);
    packet.PutInt(4, sizeY);
    return SendForStatus(packet);
}

int32_t Commands::ControlDisplay(long system, long display, long item, long value) const {
    Packet700 packet(kOpDispControl, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, item);
    packet.PutInt(2, value);
    return SendForStatus(packet);
}

int32_t Commands::SetDisplayKey(long system, long display, long mode, long condition,
                                long mask, long colour) const {
    Packet700 packet(kOpDispKey, 5, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, mode);
    packet.PutInt(2, condition);
    packet.PutInt(3, mask);
    packet.PutInt(4, colour);
    return SendForStatus(packet);
}

int32_t Commands::ControlDisplayDouble(long system, long display, long item, double value) const {
    Packet700 packet(kOpDispControlDouble, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, item);
    packet.PutDouble(2, value);
    return SendForStatus(packet);
}

int32_t Commands::InquireDriver(long type, void* result) const {
    Packet700 packet(kOpDrvInquire, 3);
    packet.PutInt(0, type);
    packet.PutInt(1, 0);
    packet.PutAddress(2, result, kAttributeOut);
    return SendForStatus(packet);
}

int32_t Commands::FetchError(long kind, void* address1, void* address2, void* address3, void* address4) const {
    Packet700 packet(kOpDrvGetError, 6);
    packet.PutInt(0, 0);
    packet.PutInt(1, kind);
    void* addresses[4] = {address1, address2, address3, address4};
    for (int i = 0; i < 4; ++i) {
        packet.PutAddress(2 + i, addresses[i], kAttributeOut);
    }
    return SendForStatus(packet);
}

int32_t Commands::ReleaseCaller(long key, long flags, int32_t statusBefore) const {
    Packet700 packet(kOpDrvRelease, 2);
    packet.SetStatus(statusBefore);
    packet.PutId(0, key);
    packet.PutInt(1, flags);
    Send(packet);
    return packet.Status();
}

DriverError Commands::FetchDriverError() const {
    DriverError error{};
    int32_t codes[4] = {0, 0, 0, 0};
    error.status = FetchError(kErrorKindCodes, &codes[0], &codes[1], &codes[2], &codes[3]);
    error.code = codes[0];
    for (int i = 0; i < 3; ++i) {
        error.subCodes[i] = codes[i + 1];
    }
    char texts[4][kErrorTextBytes] = {};
    FetchError(kErrorKindTexts, texts[0], texts[1], texts[2], texts[3]);
    error.message.assign(texts[0], strnlen(texts[0], kErrorTextBytes));
    for (int i = 0; i < 3; ++i) {
        error.subMessages[i].assign(texts[i + 1], strnlen(texts[i + 1], kErrorTextBytes));
    }
    return error;
}

std::string Commands::FetchErrorModule() const {
    char module[kErrorTextBytes] = {};
    FetchError(kErrorKindModule, module);
    return std::string(module, strnlen(module, kErrorTextBytes));
}

void ResetCore() { QorTestReset(); }

bool SetCoreVersion(double version) { return QorTestSetCoreVersion(version) != 0; }

std::string CoreLog() {
    const long size = QorTestGetLog(nullptr, 0);
    std::vector<char> text(static_cast<size_t>(size) + 1);
    const long copied = QorTestGetLog(text.data(), static_cast<long>(text.size()));
    return std::string(text.data(), static_cast<size_t>(copied < size ? copied : size));
}

void ClearCoreLog() { QorTestClearLog(); }

bool InjectCoreFailure(const char* function, long count, long errorCode) {
    return QorTestInjectFailure(function, count, errorCode) != 0;
}

QorTestError PendingCoreError() {
    QorTestError error{};
    QorTestGetError(&error);
    return error;
}

QorTestState CoreState() {
    QorTestState state{};
    QorTestGetState(&state);
    return state;
}

void ReleaseDriver() { QorTestReleaseDriver(); }

}  // namespace qor::app
