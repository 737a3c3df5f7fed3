// The demo: drives DIVEDU.DLL through the stand-in core as an application does, and prints
// each command with its answer.
#include <cstdio>
#include <cstring>

#include "standins/core/app/QorApp.h"

namespace {

const char* StatusText(int32_t status) {
    switch (status) {
    case 1: return "done";
    case 3: return "done, error recorded";
    case -1: return "not supported";
    default: return "?";
    }
}

void ShowError(const char* after) {
    const qor::app::DriverError error = qor::app::FetchDriverError();
    std::printf("    error fetch after %s: code %ld (%ld, %ld, %ld)\n", after, error.code,
                error.subCodes[0], error.subCodes[1], error.subCodes[2]);
    std::printf("      \"%s\"", error.message.c_str());
    for (const std::string& sub : error.subMessages) {
        if (!sub.empty()) {
            std::printf(" \"%s\"", sub.c_str());
        }
    }
    std::printf("\n");
}

}  // namespace

int main() {
    std::printf("DIVEDU demo: the driver through the library core\n\n");

    uint32_t format = 0;
    int32_t status = qor::app::InquireDriver(2159, &format);
    std::printf("OP_DRV_INQUIRE packet format     -> %d (%s), format %u\n", status,
                StatusText(status), format);
    double version = 0.0;
    status = qor::app::InquireDriver(1, &version);
    std::printf("OP_DRV_INQUIRE driver version    -> %d (%s), version %.1f\n", status,
                StatusText(status), version);

    const qor::app::SystemAllocation first = qor::app::AllocVgaSystem();
    std::printf("OP_SYS_ALLOC device 0            -> %d (%s), system %ld\n", first.status,
                StatusText(first.status), first.id);

    // Provoke an error: more systems than the driver's table holds.
    long ids[16] = {};
    int made = 0;
    qor::app::SystemAllocation last{};
    for (int i = 0; i < 16; ++i) {
        last = qor::app::AllocVgaSystem();
        if (last.id != 0) {
            ids[made++] = last.id;
        }
    }
    std::printf("OP_SYS_ALLOC x16 more            -> %d systems made, last answer %d (%s)\n",
                made, last.status, StatusText(last.status));
    ShowError("the 17th allocation");

    for (int i = 0; i < made; ++i) {
        qor::app::FreeVgaSystem(ids[i]);
    }
    std::printf("OP_SYS_FREE x%d                   -> freed\n", made);

    status = qor::app::FreeVgaSystem(first.id);
    std::printf("OP_SYS_FREE system %ld             -> %d (%s); the driver ends with its last system\n",
                first.id, status, StatusText(status));

    // An old core: systems are refused.
    qor::app::SetCoreVersion(4.0);
    const qor::app::SystemAllocation refused = qor::app::AllocVgaSystem();
    std::printf("OP_SYS_ALLOC with core 4.0       -> %d (%s), system %ld\n", refused.status,
                StatusText(refused.status), refused.id);
    ShowError("allocating on an old core");
    std::printf("    module: \"%s\"\n", qor::app::FetchErrorModule().c_str());
    qor::app::ResetCore();
    return 0;
}
