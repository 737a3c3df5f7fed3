/*
 * Exercises a display's event hook, its LUT and its overlay on one grey image, and saves a
 * screenshot of each. The image is drawn once into a core buffer; the three parts run one after
 * another, each with a display of its own that it frees before it returns. Commands go out as
 * packets, while hook events are gathered in a locked log and printed between commands. The
 * overlay part also switches a mode of the system on and puts it back at the end.
 */
#include "demo/DemoHookLutOverlay.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "demo/DemoScreenshot.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"

namespace {

constexpr long kWidth = 320;
constexpr long kHeight = 240;
constexpr long kPitch = (kWidth + 3) / 4 * 4;
constexpr long kSquareX = 40;
constexpr long kSquareY = 40;
constexpr long kSquare = 10;
constexpr uint8_t kSquareGrey = 200;

// The host memory of a buffer the core made, and whether its rows run bottom-up.
uint8_t* HostRows(long buffer, bool* bottomUp) {
    // Both words start at 0, so an inquiry that writes nothing yields a null address and top-down
    // order.
    int32_t host = 0;
    int32_t order = 0;
    CoreBufInquire(buffer, static_cast<long>(0x80000000u), &host);
    CoreBufInquire(buffer, 5040, &order);
    *bottomUp = order == -9997;
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host));
}

// Gives image row y wherever it lies in memory: bottom-up, row 40 is at 199 * 320 = 63680,
// top-down at 12800.
uint8_t* Row(uint8_t* host, bool bottomUp, long y) {
    return host + (bottomUp ? kHeight - 1 - y : y) * kPitch;
}

// A white frame around a ramp from black on the left to white on the right, over eight grey
// bars that run the other way: an inverted LUT turns both round.
long MakeGreyImage(long librarySystem) {
    long buffer = 0;
    // A DIB of the VGA's own (0x400000), which the displays of the VGA show.
    CoreBufAllocBands(librarySystem, 1, kWidth, kHeight, 8, 0x4 | 0x400000, &buffer);
    bool bottomUp = false;
    uint8_t* host = buffer != 0 ? HostRows(buffer, &bottomUp) : nullptr;
    if (host == nullptr) {
        std::printf("%-36s -> no buffer\n", "320x240 grey image");
        // The caller frees only a non-zero result, so a buffer without usable memory has to be
        // freed here.
        if (buffer != 0) {
            CoreBufFree(buffer);
        }
        return 0;
    }
    for (long y = 0; y < kHeight; ++y) {
        uint8_t* row = Row(host, bottomUp, y);
        for (long x = 0; x < kWidth; ++x) {
            long grey;
            if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) {
                grey = 255;
            } else if (y < kHeight * 2 / 3) {
                grey = x * 255 / (kWidth - 1);
            } else {
                // The division picks the bar before scaling, which makes steps instead of a ramp:
                // x = 100 is bar 2, 2 * 255 / 7 = 72, so grey 183.
                grey = 255 - (x * 8 / kWidth) * 255 / 7;
            }
            row[x] = static_cast<uint8_t>(grey);
        }
    }
    return buffer;
}

// What the hook function saw, printed after the command that raised it. Events may arrive on
// any thread.
class EventLog {
public:
    // The critical section guards lines_, which the hook may extend while the demo's thread
    // prints; it cannot be copied, hence the deleted copy operations.
    EventLog() { InitializeCriticalSection(&lock_); }
    ~EventLog() { DeleteCriticalSection(&lock_); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Add(const char* line) {
        EnterCriticalSection(&lock_);
        lines_ += line;
        LeaveCriticalSection(&lock_);
    }
    // Clearing under the same lock that covers the printing means no line is lost or shown twice,
    // and each call shows only what came since the last one.
    void Print() {
        EnterCriticalSection(&lock_);
        std::fputs(lines_.c_str(), stdout);
        lines_.clear();
        LeaveCriticalSection(&lock_);
    }

private:
    CRITICAL_SECTION lock_;
    std::string lines_;
};

// The user's hook function of display events (type 1): what each event's information block
// says.
void WINAPI LogDisplayEvent(void* block, void* data) {
    // The block is read as 32-bit words, so a byte offset is divided by 4: the type at byte 68 is
    // word 17.
    const auto* words = static_cast<const int32_t*>(block);
    const int32_t type = words[68 / 4];
    const int32_t event = words[72 / 4];
    if (type != 1) {
        return;
    }
    char line[160];
    switch (event) {
    case 5:
        std::snprintf(line, sizeof(line),
                      "    hook event 5, selected: buffer %d at host 0x%08X, image (%d, %d, %d, %d)\n",
                      words[56 / 4], static_cast<unsigned>(words[8 / 4]), words[76 / 4],
                      words[80 / 4], words[84 / 4], words[88 / 4]);
        break;
    case 3:
        std::snprintf(line, sizeof(line), "    hook event 3, zoomed: factors %d, %d\n",
                      words[92 / 4], words[96 / 4]);
        break;
    case 4:
        std::snprintf(line, sizeof(line), "    hook event 4, panned: offsets %d, %d\n",
                      words[100 / 4], words[104 / 4]);
        break;
    case 6:
        std::snprintf(line, sizeof(line), "    hook event 6, deselected: image %d x %d\n",
                      words[84 / 4], words[88 / 4]);
        break;
    default:
        std::snprintf(line, sizeof(line), "    hook event %d\n", event);
        break;
    }
    // The user data is the log given to HookDisplay, which must outlive the hook.
    static_cast<EventLog*>(data)->Add(line);
}

// Status is read only after a successful send; otherwise the fixed failure value is returned.
int32_t SendPacket(const qor::app::Commands& commands, qor::Packet700& packet) {
    return commands.Send(packet) ? packet.Status() : qor::kStatusFailed;
}

// OP_DISP_ZOOM (0x403) or OP_DISP_PAN (0x404).
int32_t TwoIntegers(const qor::app::Commands& commands, uint32_t code, long system, long display,
                    long x, long y) {
    qor::Packet700 packet(code, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, x);
    packet.PutInt(2, y);
    return SendPacket(commands, packet);
}

// OP_DISP_HOOK (0x40B): the display's hook of a type, with its user data.
int32_t HookDisplay(const qor::app::Commands& commands, long system, long display, long type,
                    void(WINAPI* function)(void*, void*), void* data) {
    qor::Packet700 packet(0x040B, 5, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, type);
    // The cast drops the function's type, so its calling convention is checked only by this
    // function's parameter.
    packet.PutAddress(2, reinterpret_cast<const void*>(function));
    packet.PutAddress(3, data);
    packet.PutAddress(4, nullptr);
    return SendPacket(commands, packet);
}

// OP_DISP_LUT (0x406): the first `count` entries of the display's LUT of one band.
int32_t SetDisplayLut(const qor::app::Commands& commands, long system, long display,
                      const uint8_t* entries, long count) {
    qor::Packet700 packet(0x0406, 5, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, 1);
    packet.PutInt(2, 0);
    packet.PutInt(3, count);
    // Only the table's address goes into the packet, so the entries must stay in place at least
    // until Send returns.
    packet.PutAddress(4, entries);
    return SendPacket(commands, packet);
}

// The handle comes back as a 32-bit word and is widened to a pointer; a word left at 0 gives a
// null window.
HWND WindowOf(const qor::app::Commands& commands, long system, long display) {
    int32_t window = 0;
    commands.InquireDisplay(system, display, 3110, &window);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

// A new display of the driver's window; 0 when none could be made.
long NewDisplay(const qor::app::Commands& commands, long system, const char* what,
                long flags = 0) {
    // The status is printed either way, but the id is passed on only for a finished allocation, so
    // callers need to test just for 0.
    const qor::app::DisplayAllocation display =
        commands.AllocDisplay(system, "M_DEFAULT", 0, flags);
    std::printf("%-36s -> %d, display %ld\n", what, display.status, display.id);
    return display.status == qor::kStatusDone ? display.id : 0;
}

void HookedSelectZoomAndPan(const qor::app::Commands& commands, long system, long image,
                            const char* pngFile) {
    const long display = NewDisplay(commands, system, "OP_DISP_ALLOC for the hook");
    if (display == 0) {
        return;
    }
    EventLog events;
    // The hook is set before the first selection so that the selection itself is logged. Each
    // command runs while printf's arguments are evaluated, so its status line comes out first and
    // the events it raised follow through Print.
    std::printf("%-36s -> %d\n", "OP_DISP_HOOK type 1 (display events)",
                HookDisplay(commands, system, display, 1, &LogDisplayEvent, &events));
    std::printf("%-36s -> %d\n", "OP_DISP_SELECT the grey image",
                commands.SelectDisplay(system, display, image));
    events.Print();
    std::printf("%-36s -> %d\n", "OP_DISP_ZOOM 2, 2",
                TwoIntegers(commands, 0x0403, system, display, 2, 2));
    events.Print();
    std::printf("%-36s -> %d\n", "OP_DISP_PAN 40, 30",
                TwoIntegers(commands, 0x0404, system, display, 40, 30));
    events.Print();
    std::printf("%-36s -> %d (the same pan raises no event)\n", "OP_DISP_PAN 40, 30 again",
                TwoIntegers(commands, 0x0404, system, display, 40, 30));
    events.Print();
    Screenshot(WindowOf(commands, system, display), pngFile);
    std::printf("%-36s -> %d\n", "OP_DISP_SELECT nothing",
                commands.SelectDisplay(system, display, 0));
    events.Print();
    // The hook goes with the display, before the log it writes to.
    commands.FreeDisplay(system, display);
}

void InvertedLut(const qor::app::Commands& commands, long system, long image,
                 const char* pngFile) {
    const long display = NewDisplay(commands, system, "OP_DISP_ALLOC for the LUT");
    if (display == 0) {
        return;
    }
    commands.SelectDisplay(system, display, image);
    uint8_t inverted[256];
    // Maps 0 to 255, 200 to 55 and 255 to 0, so the white frame shows black.
    for (int v = 0; v < 256; ++v) {
        inverted[v] = static_cast<uint8_t>(255 - v);
    }
    std::printf("%-36s -> %d\n", "OP_DISP_LUT 256 entries, inverted",
                SetDisplayLut(commands, system, display, inverted, 256));
    Screenshot(WindowOf(commands, system, display), pngFile);
    commands.FreeDisplay(system, display);
}

void OverlaySquare(const qor::app::Commands& commands, long system, long image,
                   const char* pngFile) {
    // Keys belong to the extended operations.
    commands.ControlSystem(system, 2017, -9997);
    // In extended mode an exclusive display (0x2000000) is a display of the base operations,
    // the ones that keep an overlay in the driver's own window.
    const long display =
        NewDisplay(commands, system, "OP_DISP_ALLOC for the overlay", 0x2000000);
    if (display != 0) {
        commands.SelectDisplay(system, display, image);
        // The key colour is 0 and the square is written with 200, so its pixels differ from the
        // key.
        std::printf("%-36s -> %d\n", "OP_DISP_KEY colour key on black",
                    commands.SetDisplayKey(system, display, 1, 3, 255, 0));
        // The overlay goes on before its buffer id is asked for with 3015; 0 there means there is
        // none, and the drawing is skipped.
        std::printf("%-36s -> %d\n", "OP_DISP_CONTROL 3016 (overlay on)",
                    commands.ControlDisplay(system, display, 3016, -9997));
        int32_t overlay = 0;
        commands.InquireDisplay(system, display, 3015, &overlay);
        bool bottomUp = false;
        uint8_t* host = overlay != 0 ? HostRows(overlay, &bottomUp) : nullptr;
        if (host != nullptr) {
            for (long y = kSquareY; y < kSquareY + kSquare; ++y) {
                uint8_t* row = Row(host, bottomUp, y);
                for (long x = kSquareX; x < kSquareX + kSquare; ++x) {
                    row[x] = kSquareGrey;
                }
            }
            // The pixels were written straight to memory, past the core, so the changed rectangle
            // (40, 40, 10, 10) has to be reported to it.
            const long notified =
                CoreBufNotifyModified(overlay, kSquareX, kSquareY, kSquare, kSquare);
            std::printf("%-36s -> %ld, overlay 0x%08X\n", "10x10 square drawn and notified",
                        notified, static_cast<unsigned>(overlay));
        } else {
            std::printf("%-36s -> no overlay buffer\n", "10x10 square");
        }
        Screenshot(WindowOf(commands, system, display), pngFile);
        commands.ControlDisplay(system, display, 3016, -9999);
        commands.FreeDisplay(system, display);
    }
    // Stands outside the block so that the mode goes back even when no display could be made; an
    // early return above would leave it on.
    commands.ControlSystem(system, 2017, -9999);
}

}  // namespace

void ShowHookLutAndOverlay(long librarySystem, const char* hookFile, const char* lutFile,
                           const char* overlayFile) {
    const long system = qor::LocalNumberOf(librarySystem);
    // One buffer serves the three parts. The core calls take its library-wide id, the display
    // commands its local number, and it is freed only after each part has freed its display.
    const long buffer = MakeGreyImage(librarySystem);
    if (buffer == 0) {
        return;
    }
    const long image = qor::LocalNumberOf(buffer);
    const qor::app::Commands commands;
    HookedSelectZoomAndPan(commands, system, image, hookFile);
    InvertedLut(commands, system, image, lutFile);
    OverlaySquare(commands, system, image, overlayFile);
    CoreBufFree(buffer);
}
