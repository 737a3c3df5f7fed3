#include "standins/core/app/QorApp.h"

#include "command/RemoteRequest.h"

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

namespace {

// A display's control or inquiry by item, as the display commands and their remote forms carry
// them: the display, the item, then the value or the address of the answer.
Packet700 ItemControl(uint32_t op, long system, long display, long item, long value) {
    Packet700 packet(op, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, item);
    packet.PutInt(2, value);
    return packet;
}

Packet700 ItemInquiry(uint32_t op, long system, long display, long item, void* result) {
    Packet700 packet(op, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, item);
    packet.PutAddress(2, result, kAttributeOut);
    return packet;
}

}  // namespace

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
    Packet700 packet = ItemInquiry(kOpDispInquire, system, display, item, result);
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
    Packet700 packet = ItemControl(kOpDispControl, system, display, item, value);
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

namespace {

constexpr uint32_t kRemoteSelectWithoutWindow = 0x6001;
constexpr uint32_t kRemoteHook = 0x6002;
constexpr uint32_t kRemoteControl = 0x6004;
constexpr uint32_t kRemoteCopyScreen = 0x6005;
constexpr uint32_t kRemoteInquire = 0x6006;
constexpr uint32_t kRemoteSetRoi = 0x6007;
constexpr uint32_t kRemoteSetTitle = 0x6008;

// The core names the display by its library id and by the driver's number; the driver reads
// the number. The commands here know only the driver's ids, so the library id stays 0.
RemoteDisplayRequest RequestFor(long display, long buffer) {
    return RemoteDisplayRequest{0, 0, static_cast<int32_t>(buffer), static_cast<int32_t>(display)};
}

}  // namespace

int32_t Commands::SelectWithoutWindow(long system, long display, long buffer,
                                      int32_t* block) const {
    RemoteDisplayRequest request = RequestFor(display, buffer);
    Packet700 packet(kRemoteSelectWithoutWindow, 2, static_cast<uint32_t>(system));
    packet.PutAddress(0, &request);
    packet.PutAddress(1, block, kAttributeOut);
    return SendForStatus(packet);
}

int32_t Commands::RemoteHook(long system, long display, long type, const void* function,
                             void* data, int32_t* answer) const {
    RemoteDisplayRequest request = RequestFor(display, 0);
    Packet700 packet(kRemoteHook, 5, static_cast<uint32_t>(system));
    packet.PutAddress(0, &request);
    packet.PutInt(1, type);
    packet.PutAddress(2, function);
    packet.PutAddress(3, data);
    packet.PutAddress(4, answer, kAttributeOut);
    return SendForStatus(packet);
}

int32_t Commands::RemoteControl(long system, long display, long item, long value) const {
    Packet700 packet = ItemControl(kRemoteControl, system, display, item, value);
    return SendForStatus(packet);
}

int32_t Commands::RemoteInquire(long system, long display, long item, void* result) const {
    Packet700 packet = ItemInquiry(kRemoteInquire, system, display, item, result);
    return SendForStatus(packet);
}

int32_t Commands::CopyScreen(long system, long display, long x, long y, long width, long height,
                             long destX, long destY) const {
    Packet700 packet(kRemoteCopyScreen, 7, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    const long values[6] = {x, y, width, height, destX, destY};
    for (int i = 0; i < 6; ++i) {
        packet.PutInt(i + 1, values[i]);
    }
    return SendForStatus(packet);
}

int32_t Commands::SetRoi(long system, long display, long x, long y, long width,
                         long height) const {
    Packet700 packet(kRemoteSetRoi, 5, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, x);
    packet.PutInt(2, y);
    packet.PutInt(3, width);
    packet.PutInt(4, height);
    return SendForStatus(packet);
}

int32_t Commands::SetTitle(long system, long display, const char* title) const {
    Packet700 packet(kRemoteSetTitle, 2, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutAddress(1, title);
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
