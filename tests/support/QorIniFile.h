// The Windows directory's qor.ini, section "Vga", as the driver reads it (bare file name, so
// through the Windows profile functions from the Windows directory), for tests that set keys.
//
// The file belongs to the whole Wine prefix: other test processes open it too while they look
// for their own settings, and an open from elsewhere can make a delete or a write fail for a
// moment. So every change is checked by reading it back the way the driver will, and tried
// again for a while before the test gives up with the reason.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace test {

class QorIniFile {
public:
    using Keys = std::vector<std::pair<const char*, const char*>>;

    QorIniFile() {
        char directory[MAX_PATH] = {};
        GetWindowsDirectoryA(directory, MAX_PATH);
        path_ = std::string(directory) + "\\qor.ini";
    }

    const std::string& Path() const { return path_; }

    // Removes the file and Wine's cached copy of it; true once it is gone.
    bool Remove() {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (TryRemove()) {
                return true;
            }
            Sleep(kPauseMs);
        }
        return false;
    }

    // Makes the file hold exactly these keys; fails the test when it cannot.
    void Write(const Keys& keys) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (TryRemove() && WriteKeys(keys) && ReadsBack(keys)) {
                return;
            }
            Sleep(kPauseMs);
        }
        FAIL() << "could not make " << path_ << " hold the test's keys (error "
               << GetLastError() << ")";
    }

    // Adds or replaces one key, keeping the others.
    void Set(const char* key, const char* value) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (WriteKeys({{key, value}}) && ReadsBack({{key, value}})) {
                return;
            }
            Sleep(kPauseMs);
        }
        FAIL() << "could not set " << key << " in " << path_ << " (error " << GetLastError()
               << ")";
    }

    // Whether the keys read back, through the driver's own call, as the file should hold them.
    static bool ReadsBack(const Keys& keys) {
        for (const auto& key : keys) {
            const long expected = std::strtol(key.second, nullptr, 10);
            if (static_cast<long>(GetPrivateProfileIntA("Vga", key.first, -12345, "qor.ini")) !=
                expected) {
                return false;
            }
        }
        return true;
    }

private:
    // About 2 s in all for one change.
    static constexpr int kAttempts = 200;
    static constexpr DWORD kPauseMs = 10;

    bool TryRemove() {
        DeleteFileA(path_.c_str());
        // The documented "flush" call drops the process's cached copy of the file.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
        return GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
    }

    bool WriteKeys(const Keys& keys) {
        for (const auto& key : keys) {
            if (!WritePrivateProfileStringA("Vga", key.first, key.second, path_.c_str())) {
                return false;
            }
        }
        return true;
    }

    std::string path_;
};

}  // namespace test
