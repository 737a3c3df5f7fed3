// A display driver that answers from a script: private escapes (which Wine's display driver
// never answers), QUERYDIBSUPPORT and chosen GetDeviceCaps indices. It stands behind the GDI32
// imports Escape, ExtEscape, GetDeviceCaps, CreateDCA and DeleteDC of one module (ImportPatch.h
// says which module a test patches); every escape and index not in the script goes to GDI.
//
//     test::ScriptedDisplayDriver display;            // the test program's own imports
//     display.Answer(0x4F53547F, grid);               // ExtEscape copies `grid` out, answers 1
//     display.SetDeviceCaps(HORZRES, 1280);
//
// The script applies to every DC. A script made while another is active replaces it until it
// is destroyed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "support/ImportPatch.h"

namespace test {

class ScriptedDisplayDriver {
public:
    // Answers an escape: the input block and the room for the output (outputSize is -1 for
    // Escape, whose caller does not say); the result is what ExtEscape or Escape returns.
    using Handler = std::function<int(const void* input, int inputSize, void* output,
                                      int outputSize)>;

    explicit ScriptedDisplayDriver(HMODULE module = nullptr);
    ~ScriptedDisplayDriver();
    ScriptedDisplayDriver(const ScriptedDisplayDriver&) = delete;
    ScriptedDisplayDriver& operator=(const ScriptedDisplayDriver&) = delete;

    // The escape is supported (QUERYESCSUPPORT answers 1) and answered by the handler.
    void Answer(int escape, Handler handler);
    // The escape is supported and copies `output` (cut to the caller's room), answering
    // `result`.
    void Answer(int escape, const void* output, size_t size, int result = 1);
    template <typename T, typename = std::enable_if_t<
                              !std::is_invocable_v<const T&, const void*, int, void*, int>>>
    void Answer(int escape, const T& output, int result = 1) {
        Answer(escape, &output, sizeof(T), result);
    }
    // Supported by QUERYESCSUPPORT, but every call fails (answers 0, writes nothing).
    void Refuse(int escape);
    // No longer in the script: GDI answers it again.
    void Forget(int escape);

    // GetDeviceCaps of any DC answers `value` for `index`.
    void SetDeviceCaps(int index, int value);

    // Calls of the escape itself (QUERYESCSUPPORT asks are not counted).
    int Calls(int escape) const;
    // The last input block the escape received.
    std::vector<unsigned char> LastInput(int escape) const;
    // DCs made with CreateDCA("DISPLAY" or a display device name) that are not deleted yet.
    int OpenDisplayDcs() const { return static_cast<int>(openDcs_.size()); }

private:
    static int WINAPI OnEscape(HDC dc, int escape, int inputSize, LPCSTR input, LPVOID output);
    static int WINAPI OnExtEscape(HDC dc, int escape, int inputSize, LPCSTR input,
                                  int outputSize, LPSTR output);
    static int WINAPI OnGetDeviceCaps(HDC dc, int index);
    static HDC WINAPI OnCreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port,
                                  const DEVMODEA* mode);
    static BOOL WINAPI OnDeleteDC(HDC dc);

    // Answers a scripted escape, or false when GDI should.
    bool Scripted(int escape, const void* input, int inputSize, void* output, int outputSize,
                  int* result);

    // The script that was active before this one, active again after it.
    ScriptedDisplayDriver* previous_;
    std::map<int, Handler> escapes_;
    std::map<int, int> calls_;
    std::map<int, std::vector<unsigned char>> lastInputs_;
    std::map<int, int> deviceCaps_;
    std::set<HDC> openDcs_;
    std::unique_ptr<ImportPatch> escape_;
    std::unique_ptr<ImportPatch> extEscape_;
    std::unique_ptr<ImportPatch> getDeviceCaps_;
    std::unique_ptr<ImportPatch> createDc_;
    std::unique_ptr<ImportPatch> deleteDc_;
};

}  // namespace test
