// A driver whose operation 0x2801 runs what the test gives it, so that commands can be sent
// back into the decoder from inside a running command, as the core does, or held inside a
// running command while another thread goes on; and whose caller bindings can be made to run
// out of memory.
#pragma once

#include <functional>
#include <utility>

#include "command/DriverFixture.h"

namespace test {

class NestingDriver : public VgaDriver {
public:
    explicit NestingDriver(long* status) : VgaDriver(status) {}

    std::function<long(ErrorRecord&)> action;
    bool bindingsFail = false;

    long Op2801(long, long, long, ErrorRecord& rec) override { return action ? action(rec) : -1; }
    SystemBinding* CreateSystemBinding(ErrorRecord* record, long systemKey,
                                       uint32_t bindingKey) override {
        return bindingsFail ? nullptr
                            : VgaDriver::CreateSystemBinding(record, systemKey, bindingKey);
    }
};

class NestingTest : public LinkedDriverTest {
protected:
    void SetUp() override {
        LinkedDriverTest::SetUp();
        long status = 0;
        nesting = new NestingDriver(&status);
        ASSERT_EQ(0, status);
        DriverSingleton = nesting;
    }

    // Operation 0x2801 on the system, running `action`, from the calling thread.
    static qor::Packet700 NestedPacket(uint32_t system) {
        qor::Packet700 packet(0x2801, 2, system);
        packet.PutInt(0, 0);
        packet.PutInt(1, 0);
        return packet;
    }

    int32_t RunNested(std::function<long(ErrorRecord&)> action, uint32_t system = 1) {
        nesting->action = std::move(action);
        qor::Packet700 packet = NestedPacket(system);
        driver.Send(packet);
        return packet.Status();
    }

    NestingDriver* nesting = nullptr;
};

}  // namespace test
