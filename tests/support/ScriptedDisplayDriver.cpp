#include "support/ScriptedDisplayDriver.h"

#include <cstring>

namespace test {

namespace {

ScriptedDisplayDriver* Active = nullptr;

typedef int(WINAPI* EscapeFn)(HDC, int, int, LPCSTR, LPVOID);
typedef int(WINAPI* ExtEscapeFn)(HDC, int, int, LPCSTR, int, LPSTR);
typedef int(WINAPI* GetDeviceCapsFn)(HDC, int);
typedef HDC(WINAPI* CreateDcFn)(LPCSTR, LPCSTR, LPCSTR, const DEVMODEA*);
typedef BOOL(WINAPI* DeleteDcFn)(HDC);

// GDI's own functions, for what the script does not answer.
template <typename Fn> Fn Gdi(const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("GDI32.DLL"), name));
}

bool IsDisplayName(LPCSTR driver, LPCSTR device) {
    if (driver != nullptr && lstrcmpiA(driver, "DISPLAY") == 0) {
        return true;
    }
    return driver == nullptr && device != nullptr && std::strncmp(device, "\\\\.\\", 4) == 0;
}

}  // namespace

ScriptedDisplayDriver::ScriptedDisplayDriver(HMODULE module) : previous_(Active) {
    Active = this;
    escape_.reset(new ImportPatch(module, "GDI32.DLL", "Escape", reinterpret_cast<void*>(&OnEscape)));
    extEscape_.reset(
        new ImportPatch(module, "GDI32.DLL", "ExtEscape", reinterpret_cast<void*>(&OnExtEscape)));
    getDeviceCaps_.reset(new ImportPatch(module, "GDI32.DLL", "GetDeviceCaps",
                                         reinterpret_cast<void*>(&OnGetDeviceCaps)));
    createDc_.reset(
        new ImportPatch(module, "GDI32.DLL", "CreateDCA", reinterpret_cast<void*>(&OnCreateDCA)));
    deleteDc_.reset(
        new ImportPatch(module, "GDI32.DLL", "DeleteDC", reinterpret_cast<void*>(&OnDeleteDC)));
}

ScriptedDisplayDriver::~ScriptedDisplayDriver() {
    deleteDc_.reset();
    createDc_.reset();
    getDeviceCaps_.reset();
    extEscape_.reset();
    escape_.reset();
    Active = previous_;
}

void ScriptedDisplayDriver::Answer(int escape, Handler handler) { escapes_[escape] = handler; }

void ScriptedDisplayDriver::Answer(int escape, const void* output, size_t size, int result) {
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(output),
                                     static_cast<const unsigned char*>(output) + size);
    escapes_[escape] = [bytes, result](const void*, int, void* out, int outSize) {
        if (out != nullptr) {
            const size_t room = outSize < 0 ? bytes.size() : static_cast<size_t>(outSize);
            std::memcpy(out, bytes.data(), room < bytes.size() ? room : bytes.size());
        }
        return result;
    };
}

void ScriptedDisplayDriver::Refuse(int escape) {
    escapes_[escape] = [](const void*, int, void*, int) { return 0; };
}

void ScriptedDisplayDriver::Forget(int escape) { escapes_.erase(escape); }

void ScriptedDisplayDriver::SetDeviceCaps(int index, int value) { deviceCaps_[index] = value; }

int ScriptedDisplayDriver::Calls(int escape) const {
    auto found = calls_.find(escape);
    return found != calls_.end() ? found->second : 0;
}

std::vector<unsigned char> ScriptedDisplayDriver::LastInput(int escape) const {
    auto found = lastInputs_.find(escape);
    return found != lastInputs_.end() ? found->second : std::vector<unsigned char>();
}

bool ScriptedDisplayDriver::Scripted(int escape, const void* input, int inputSize, void* output,
                                     int outputSize, int* result) {
    if (escape == QUERYESCSUPPORT && input != nullptr && inputSize >= 4) {
        int asked = 0;
        std::memcpy(&asked, input, sizeof(asked));
        if (escapes_.count(asked) != 0) {
            *result = 1;
            return true;
        }
        return false;
    }
    auto found = escapes_.find(escape);
    if (found == escapes_.end()) {
        return false;
    }
    ++calls_[escape];
    const unsigned char* bytes = static_cast<const unsigned char*>(input);
    lastInputs_[escape] = bytes != nullptr && inputSize > 0
                              ? std::vector<unsigned char>(bytes, bytes + inputSize)
                              : std::vector<unsigned char>();
    *result = found->second(input, inputSize, output, outputSize);
    return true;
}

int WINAPI ScriptedDisplayDriver::OnEscape(HDC dc, int escape, int inputSize, LPCSTR input,
                                           LPVOID output) {
    int result = 0;
    if (Active != nullptr && Active->Scripted(escape, input, inputSize, output, -1, &result)) {
        return result;
    }
    return Gdi<EscapeFn>("Escape")(dc, escape, inputSize, input, output);
}

int WINAPI ScriptedDisplayDriver::OnExtEscape(HDC dc, int escape, int inputSize, LPCSTR input,
                                              int outputSize, LPSTR output) {
    int result = 0;
    if (Active != nullptr &&
        Active->Scripted(escape, input, inputSize, output, outputSize, &result)) {
        return result;
    }
    return Gdi<ExtEscapeFn>("ExtEscape")(dc, escape, inputSize, input, outputSize, output);
}

int WINAPI ScriptedDisplayDriver::OnGetDeviceCaps(HDC dc, int index) {
    if (Active != nullptr) {
        auto found = Active->deviceCaps_.find(index);
        if (found != Active->deviceCaps_.end()) {
            return found->second;
        }
    }
    return Gdi<GetDeviceCapsFn>("GetDeviceCaps")(dc, index);
}

HDC WINAPI ScriptedDisplayDriver::OnCreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port,
                                              const DEVMODEA* mode) {
    HDC dc = Gdi<CreateDcFn>("CreateDCA")(driver, device, port, mode);
    if (dc != nullptr && Active != nullptr && IsDisplayName(driver, device)) {
        Active->openDcs_.insert(dc);
    }
    return dc;
}

BOOL WINAPI ScriptedDisplayDriver::OnDeleteDC(HDC dc) {
    if (Active != nullptr) {
        Active->openDcs_.erase(dc);
    }
    return Gdi<DeleteDcFn>("DeleteDC")(dc);
}

}  // namespace test
