// The demo: drives DIVEDU.DLL through the stand-in core as an application does, and prints
// each command with its answer.
#include <cstdio>
#include <cstring>

#include "demo/DemoDisplay.h"
#include "demo/DemoHookLutOverlay.h"
#include "demo/DemoLiveDisplay.h"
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

// A command's name with a number or a text in it, for the transcript's first column.
const char* Label(const char* format, long value, const char* text = nullptr) {
    static char label[64];
    if (text != nullptr) {
        std::snprintf(label, sizeof(label), format, text);
    } else {
        std::snprintf(label, sizeof(label), format, value);
    }
    return label;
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
    std::printf("%-36s -> %d (%s), format %u\n", "OP_DRV_INQUIRE packet format", status,
                StatusText(status), format);
    double version = 0.0;
    status = qor::app::InquireDriver(1, &version);
    std::printf("%-36s -> %d (%s), version %.1f\n", "OP_DRV_INQUIRE driver version", status,
                StatusText(status), version);

    const qor::app::SystemAllocation first = qor::app::AllocVgaSystem();
    std::printf("%-36s -> %d (%s), system %ld\n", "OP_SYS_ALLOC device 0", first.status,
                StatusText(first.status), first.id);

    // What the system knows of itself and of the screen it shows on.
    struct Item {
        long item;
        const char* what;
    };
    const Item items[] = {
        {2000, "system type"},
        {2017, "extended mode (-9997 on, -9999 off)"},
        {2065, "the adapter has a DirectDraw device"},
        {3167, "screen bits per pixel"},
        {3198, "several adapters (-9997 yes, -9999 no)"},
        {2159, "packet format"},
    };
    for (const Item& item : items) {
        int32_t value = 0;
        status = qor::app::InquireSystem(first.id, item.item, &value);
        std::printf("%-36s -> %d (%s), %ld: %s\n", Label("OP_SYS_INQUIRE %ld", item.item), status,
                    StatusText(status), static_cast<long>(value), item.what);
    }
    char name[8] = {};
    status = qor::app::InquireSystem(first.id, 2097, name);
    std::printf("%-36s -> %d (%s), \"%s\": system name\n", "OP_SYS_INQUIRE 2097", status,
                StatusText(status), name);
    status = qor::app::ControlSystem(first.id, 2054, 5);
    std::printf("%-36s -> %d (%s)\n", "OP_SYS_CONTROL 2054 with 5", status, StatusText(status));
    ShowError("a switch set to a value it does not take");

    // Buffers, as an application allocates them: through the core, on the core's id of the
    // VGA system. The core sends each request back into the driver.
    long librarySystem = 0;
    CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &librarySystem);
    std::printf("%-36s -> library system 0x%08lX\n", "CoreSysAlloc Q_SYSTEM_VGA", librarySystem);
    struct BufferRequest {
        const char* what;
        long bands, sizeX, sizeY, attribute;
    };
    const BufferRequest requests[] = {
        {"640x480 mono", 1, 640, 480, 0x4},
        {"320x240 BGR32", 3, 320, 240, 0x4 | 0x1100},
        {"2 bands", 2, 64, 64, 0x4},
    };
    for (const BufferRequest& request : requests) {
        long buffer = 0;
        CoreBufAllocBands(librarySystem, request.bands, request.sizeX, request.sizeY, 8,
                          request.attribute, &buffer);
        if (buffer != 0) {
            int32_t attribute = 0, pitch = 0;
            CoreBufInquire(buffer, 1010, &attribute);
            CoreBufInquire(buffer, 0x08000000, &pitch);
            std::printf("%-36s -> buffer 0x%08lX, attribute 0x%08X, pitch %d\n",
                        Label("CoreBufAllocBands %s", 0, request.what), buffer,
                        static_cast<unsigned>(attribute), pitch);
            CoreBufFree(buffer);
        } else {
            QorTestError error{};
            QorTestGetError(&error);
            std::printf("%-36s -> refused: %ld (%ld) \"%s\" \"%s\"\n",
                        Label("CoreBufAllocBands %s", 0, request.what), error.code,
                        error.subCodes[0], error.text, error.subTexts[0]);
        }
    }
    // A display in the driver's own window, on the system in base mode.
    qor::app::ControlSystem(librarySystem & 0xFFFF, 2017, -9999);
    ShowTestImage(librarySystem, "divedu-demo.png", "divedu-demo-zoom.png",
                  "divedu-demo-pan.png");
    ShowHookLutAndOverlay(librarySystem, "divedu-demo-hook.png", "divedu-demo-lut.png",
                          "divedu-demo-overlay.png");
    ShowInUserWindow(librarySystem, "divedu-demo-mdi.png");
    ShowLiveRamp(librarySystem, "divedu-demo-live.png");
    CoreSysFree(librarySystem);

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
    std::printf("%-36s -> %d systems made, last answer %d (%s)\n", "OP_SYS_ALLOC x16 more", made,
                last.status, StatusText(last.status));
    ShowError("the 17th allocation");

    for (int i = 0; i < made; ++i) {
        qor::app::FreeVgaSystem(ids[i]);
    }
    std::printf("%-36s -> freed\n", Label("OP_SYS_FREE x%ld", made));

    status = qor::app::FreeVgaSystem(first.id);
    std::printf("%-36s -> %d (%s); the driver ends with its last system\n",
                Label("OP_SYS_FREE system %ld", first.id), status, StatusText(status));

    // An old core: systems are refused.
    qor::app::SetCoreVersion(4.0);
    const qor::app::SystemAllocation refused = qor::app::AllocVgaSystem();
    std::printf("%-36s -> %d (%s), system %ld\n", "OP_SYS_ALLOC with core 4.0", refused.status,
                StatusText(refused.status), refused.id);
    ShowError("allocating on an old core");
    std::printf("    module: \"%s\"\n", qor::app::FetchErrorModule().c_str());
    qor::app::ResetCore();
    return 0;
}
