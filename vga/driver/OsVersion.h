// The Windows family and version, asked once per driver lifetime, as the flags that choose
// between the Windows 9x and NT code paths.
#pragma once

#include <windows.h>

class OsVersion {
public:
    // Asks Windows.
    OsVersion();
    // Takes the flags from a version record as Windows would fill it.
    explicit OsVersion(const OSVERSIONINFOA& info);
    virtual ~OsVersion() = default;

    const OSVERSIONINFOA& Info() const { return info_; }

    bool Win9x() const { return win9x_ != 0; }
    bool Win9xAbove40() const { return win9xAbove40_ != 0; }
    bool Win95() const { return win95_ != 0; }
    bool NtBelow5() const { return ntBelow5_ != 0; }
    bool Nt5() const { return nt5_ != 0; }

private:
    void SetFlags();

    OSVERSIONINFOA info_;
    unsigned char win9x_ = 0;
    unsigned char win9xAbove40_ = 0;
    unsigned char win95_ = 0;
    unsigned char ntBelow5_ = 0;
    unsigned char nt5_ = 0;
};

// The process-wide object, made on first use (once, whatever the threads); null only when it
// cannot be allocated, and the next call tries again.
OsVersion* GetOsVersion();
// Deletes the object; the next GetOsVersion builds it anew.
void DestroyOsVersion();
