// A fixture for white-box tests of the command side: the driver linked into the test, the
// stand-in core reset, and no driver left behind by any test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "standins/core/app/QorTestApi.h"
#include "support/LinkedDriver.h"
#include "vga/driver/VgaDriver.h"

namespace test {

class LinkedDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        // The first command of the process makes the locks of static mode; a packet of an
        // unknown format reaches no further.
        uint8_t unknown[24] = {0x63, 0x02};
        QDVgaCommandDecoder(unknown);
        ASSERT_EQ(nullptr, DriverSingleton) << "a driver was left by an earlier test";
    }

    void TearDown() override {
        for (long id = 1; id <= 16; ++id) {
            if (DriverSingleton != nullptr && DriverSingleton->FindSystem(id) != nullptr) {
                driver.FreeVgaSystem(id);
            }
        }
        if (DriverSingleton != nullptr) {
            driver.FetchErrorModule();
        }
        EXPECT_EQ(nullptr, DriverSingleton) << "the test left a driver behind";
        QorTestReset();
    }

    static std::string CoreLog() {
        const long length = QorTestGetLog(nullptr, 0);
        std::string log(static_cast<size_t>(length) + 1, '\0');
        QorTestGetLog(&log[0], length + 1);
        log.resize(static_cast<size_t>(length));
        return log;
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    qor::app::Commands driver = LinkedDriver();
};

}  // namespace test
