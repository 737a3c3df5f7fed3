#include "standins/core/DriverLink.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "standins/core/CoreState.h"

namespace standin {
namespace {

constexpr char kDriverFile[] = "DIVEDU.DLL";
constexpr char kDecoderName[] = "QDVgaCommandDecoder";

using Decoder = void(__stdcall*)(void*);

// All under the state lock.
HMODULE g_module = nullptr;
Decoder g_decoder = nullptr;
Decoder g_testDecoder = nullptr;
bool g_pinned = false;
long g_calls = 0;
std::vector<long> g_systems;

void UnloadWhenUnused() {
    StateLock lock;
    if (g_module == nullptr || g_pinned || g_calls > 0 || !g_systems.empty()) {
        return;
    }
    FreeLibrary(g_module);
    g_module = nullptr;
    g_decoder = nullptr;
    LogLine(Printf("driver: unloaded %s", kDriverFile));
}

}  // namespace

DriverUse::DriverUse() : decoder_(nullptr) {
    const char* failure = nullptr;
    {
        StateLock lock;
        if (g_testDecoder != nullptr) {
            ++g_calls;
            decoder_ = g_testDecoder;
            return;
        }
        if (g_module == nullptr) {
            HMODULE module = LoadLibraryA(kDriverFile);
            Decoder decoder = nullptr;
            if (module != nullptr) {
                decoder = reinterpret_cast<Decoder>(GetProcAddress(module, kDecoderName));
                if (decoder == nullptr) {
                    FreeLibrary(module);
                    failure = kDecoderName;
                }
            } else {
                failure = kDriverFile;
            }
            if (decoder != nullptr) {
                g_module = module;
                g_decoder = decoder;
                LogLine(Printf("driver: loaded %s", kDriverFile));
            }
        }
        if (g_decoder != nullptr) {
            ++g_calls;
            decoder_ = g_decoder;
        }
    }
    if (failure != nullptr) {
        ReportCoreError(QOR_STANDIN_ERROR_DRIVER, "Cannot load the VGA driver.", failure);
    }
}

DriverUse::~DriverUse() {
    if (decoder_ == nullptr) {
        return;
    }
    {
        StateLock lock;
        --g_calls;
    }
    UnloadWhenUnused();
}

void DriverUse::Send(void* packet) const {
    if (decoder_ != nullptr) {
        decoder_(packet);
    }
}

int32_t DriverUse::Route(qor::Packet700& packet) const {
    if (decoder_ == nullptr) {
        return qor::kStatusFailed;
    }
    decoder_(packet.Data());
    const int32_t status = packet.Status();
    LogLine(Printf("driver: 0x%04lX on system %lu -> status %ld",
                   static_cast<unsigned long>(packet.FunctionCode() & 0xFFFF),
                   static_cast<unsigned long>(packet.SystemId()), static_cast<long>(status)));
    if (status != qor::kStatusFailed && (status & qor::kStatusErrorBit) != 0) {
        FetchError();
    }
    return status;
}

void DriverUse::FetchError() const {
    int32_t codes[4] = {0, 0, 0, 0};
    qor::Packet700 fetchCodes(qor::kOpDrvGetError, 6);
    fetchCodes.PutInt(0, 0);
    fetchCodes.PutInt(1, qor::kErrorKindCodes);
    for (int i = 0; i < 4; ++i) {
        fetchCodes.PutAddress(2 + i, &codes[i], qor::kAttributeOut);
    }
    decoder_(fetchCodes.Data());
    if (fetchCodes.Status() == qor::kStatusFailed || codes[0] == 0) {
        return;
    }

    char texts[4][qor::kErrorTextBytes] = {};
    qor::Packet700 fetchTexts(qor::kOpDrvGetError, 6);
    fetchTexts.PutInt(0, 0);
    fetchTexts.PutInt(1, qor::kErrorKindTexts);
    for (int i = 0; i < 4; ++i) {
        fetchTexts.PutAddress(2 + i, texts[i], qor::kAttributeOut);
    }
    decoder_(fetchTexts.Data());

    QorTestError error{};
    error.code = codes[0];
    error.source = QOR_ERROR_FROM_DRIVER;
    for (int i = 0; i < 3; ++i) {
        error.subCodes[i] = codes[i + 1];
    }
    // A text the driver did not terminate is cut at the buffer's end.
    lstrcpynA(error.text, texts[0], sizeof error.text);
    for (int i = 0; i < 3; ++i) {
        lstrcpynA(error.subTexts[i], texts[i + 1], sizeof error.subTexts[i]);
    }
    SetPendingError(error);
}

void SetTestDecoder(Decoder decoder) {
    StateLock lock;
    g_testDecoder = decoder;
}

void PinDriver() {
    StateLock lock;
    g_pinned = true;
}

void UnpinDriver() {
    {
        StateLock lock;
        g_pinned = false;
    }
    UnloadWhenUnused();
}

void AddVgaSystem(long libraryId) {
    StateLock lock;
    if (std::find(g_systems.begin(), g_systems.end(), libraryId) == g_systems.end()) {
        g_systems.push_back(libraryId);
    }
}

void RemoveVgaSystem(long libraryId) {
    {
        StateLock lock;
        g_systems.erase(std::remove(g_systems.begin(), g_systems.end(), libraryId),
                        g_systems.end());
    }
    UnloadWhenUnused();
}

void ForgetVgaSystems() {
    {
        StateLock lock;
        g_systems.clear();
    }
    UnloadWhenUnused();
}

void GetDriverState(QorTestState* state) {
    StateLock lock;
    state->driverLoaded = g_module != nullptr;
    state->driverPinned = g_pinned;
    state->vgaSystems = static_cast<long>(g_systems.size());
    state->callsInDriver = g_calls;
}

}  // namespace standin
