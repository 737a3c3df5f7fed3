// What the live engine's tests share: the linked driver behind the stand-in core (nested
// commands come back into it), a VGA system in extended mode, the core's log, and the counts
// that a test must leave where it found them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command/DriverFixture.h"
#include "live/VgaSystem.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorTestApi.h"
#include "vga/CoreBufferCalls.h"
#include "vga/adapters/AdapterList.h"
#include "vga/driver/VgaDriver.h"

namespace test {

class LiveFixture : public LinkedDriverTest {
protected:
    void SetUp() override {
        LinkedDriverTest::SetUp();
        QorTestSetDecoder(&QDVgaCommandDecoder);
        buffersBefore_ = QorTestBufferCount();
    }
    void TearDown() override {
        CloseSystem();
        EXPECT_EQ(buffersBefore_, QorTestBufferCount()) << "a core buffer was left";
        QorTestSetDecoder(nullptr);
        LinkedDriverTest::TearDown();
    }

    void OpenSystem() {
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));
        ASSERT_NE(nullptr, DriverSingleton);
        local_ = qor::LocalNumberOf(system_);
    }
    void CloseSystem() {
        if (system_ != 0) {
            EXPECT_EQ(1, CoreSysFree(system_));
            system_ = 0;
        }
    }
    VgaSystem* System() const {
        return DriverSingleton != nullptr ? DriverSingleton->FindSystem(local_) : nullptr;
    }
    long InquireSystem(long item) const {
        int32_t words[2] = {0, 0};
        CoreSysInquire(system_, item, words);
        return words[0];
    }
    // The core's pending error as code * 10 + first sub-code; the fetch clears it.
    static long Error() { return FetchPendingError(); }
    // The driver's error of the last command that it ran itself: code, sub-codes.
    std::vector<long> DriverError() const {
        const qor::app::DriverError error = driver.FetchDriverError();
        return {error.code, error.subCodes[0], error.subCodes[1]};
    }

    static long Count(const std::string& text, const std::string& what) {
        long n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
    static std::string Hex(long value) {
        char text[16];
        wsprintfA(text, "0x%08lX", static_cast<unsigned long>(value));
        return text;
    }

    long system_ = 0;
    long local_ = 0;
    long buffersBefore_ = 0;
};

}  // namespace test
