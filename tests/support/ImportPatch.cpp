#include "support/ImportPatch.h"

#include <cstring>

namespace test {

namespace {

template <typename T> T* At(HMODULE module, DWORD offset) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

}  // namespace

ImportPatch::ImportPatch(HMODULE module, const char* dllName, const char* functionName,
                         void* replacement) {
    if (module == nullptr) {
        module = GetModuleHandleA(nullptr);
    }
    HMODULE exporter = GetModuleHandleA(dllName);
    void* exported = exporter != nullptr
                         ? reinterpret_cast<void*>(GetProcAddress(exporter, functionName))
                         : nullptr;
    original_ = exported;

    const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(module, 0);
    const IMAGE_NT_HEADERS* nt = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
        return;
    }
    // One DLL may have several descriptors (one per import library that named it).
    for (const IMAGE_IMPORT_DESCRIPTOR* d =
             At<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         d->Name != 0; ++d) {
        if (lstrcmpiA(At<char>(module, d->Name), dllName) != 0) {
            continue;
        }
        void** entries = At<void*>(module, d->FirstThunk);
        const IMAGE_THUNK_DATA* names =
            d->OriginalFirstThunk != 0 ? At<IMAGE_THUNK_DATA>(module, d->OriginalFirstThunk)
                                       : nullptr;
        for (int i = 0; entries[i] != nullptr; ++i) {
            bool match = false;
            if (names != nullptr) {
                const DWORD ordinalOrName = names[i].u1.AddressOfData;
                if (!IMAGE_SNAP_BY_ORDINAL(ordinalOrName)) {
                    const IMAGE_IMPORT_BY_NAME* byName =
                        At<IMAGE_IMPORT_BY_NAME>(module, ordinalOrName);
                    match = std::strcmp(reinterpret_cast<const char*>(byName->Name),
                                        functionName) == 0;
                }
            } else {
                match = exported != nullptr && entries[i] == exported;
            }
            if (match) {
                if (slots_.empty()) {
                    original_ = entries[i];
                }
                slots_.push_back(Slot{&entries[i], entries[i]});
                Write(&entries[i], replacement);
            }
        }
    }
}

ImportPatch::~ImportPatch() {
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) {
        Write(slot->entry, slot->previous);
    }
}

void ImportPatch::Write(void** entry, void* value) {
    DWORD oldProtection = 0;
    VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &oldProtection);
    *entry = value;
    VirtualProtect(entry, sizeof(void*), oldProtection, &oldProtection);
    FlushInstructionCache(GetCurrentProcess(), entry, sizeof(void*));
}

}  // namespace test
