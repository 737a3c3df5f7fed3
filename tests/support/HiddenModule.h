// Hides one DLL from the program's LoadLibraryA for the time of a scope, as if it were not
// installed: white-box tests link the driver into the program, so the driver's look-up of an
// optional module (VEROD.DLL) then fails while every other load goes through. One at a time.
#pragma once

#include <windows.h>

#include "support/ImportPatch.h"

namespace test {

class HiddenModule {
public:
    // `name` (case-insensitive) is hidden; null hides nothing until Hide names one.
    explicit HiddenModule(const char* name);
    ~HiddenModule();
    HiddenModule(const HiddenModule&) = delete;
    HiddenModule& operator=(const HiddenModule&) = delete;

    bool Installed() const { return patch_.Installed(); }
    void Hide(const char* name);

private:
    ImportPatch patch_;
};

}  // namespace test
