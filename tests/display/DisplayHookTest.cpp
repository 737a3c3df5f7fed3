// The user hook functions of a display from the application through the stand-in core: the
// display events of select, zoom, pan and deselect with their information block, the window
// events before and after open, paint, activation, menus, close, moves, sizes and the system
// commands, the message hook, the refused hook types, and a hook that frees its own display on
// the window thread.
#include "display/DisplayFixture.h"

#include <vector>

#include "command/CoreApi.h"
#include "command/RemoteRequest.h"
#include "standins/core/app/CommandPacket.h"

namespace {

using qor::Packet700;
using test::DisplayFixture;

// The same values serve twice: they are sent as the type when a hook is set, and they come back in
// the block, where the log is filtered by them.
constexpr long kDisplayHook = 1;
constexpr long kMessageHook = 4;
constexpr long kBefore = 0x20000002;
constexpr long kAfter = 0x10000002;

// What one call of a hook function saw.
struct Seen {
    long type;    // the hook type word of the block
    long event;   // the event code (message blocks: the message)
    // Sized for the largest block copied, the window hook's 160 bytes. Shorter blocks leave the
    // rest zero; a longer one needs a larger array, as Add does not check the count.
    int32_t words[40];
};

// The calls of all hook functions of a test, in order; hooks run on the window thread and on
// command threads.
class HookLog {
public:
    HookLog() { InitializeCriticalSection(&lock_); }
    ~HookLog() { DeleteCriticalSection(&lock_); }
    // Copies the words during the hook call, so the log does not depend on the block afterwards.
    // The copy is made before the lock is taken, which keeps the locked part to the push.
    void Add(long type, long event, const int32_t* block, int words) {
        Seen seen = {type, event, {}};
        for (int i = 0; i < words; ++i) {
            seen.words[i] = block[i];
        }
        EnterCriticalSection(&lock_);
        seen_.push_back(seen);
        LeaveCriticalSection(&lock_);
    }
    // Empties the log as it reads and does not wait, so it also serves to drop earlier calls
    // before the step under test.
    std::vector<Seen> Take() {
        EnterCriticalSection(&lock_);
        std::vector<Seen> all;
        all.swap(seen_);
        LeaveCriticalSection(&lock_);
        return all;
    }
    // The calls of one type and event, after waiting at most about 2 s for the first.
    std::vector<Seen> Events(long type, long event) {
        // The log is left as it is, so one step can be searched for several types and events. An
        // empty result means that nothing matched within the 100 tries.
        std::vector<Seen> found;
        for (int tries = 0; tries < 100 && found.empty(); ++tries) {
            EnterCriticalSection(&lock_);
            for (const Seen& s : seen_) {
                if (s.type == type && s.event == event) {
                    found.push_back(s);
                }
            }
            // Released before the sleep, so that hooks on other threads can add their calls
            // meanwhile.
            LeaveCriticalSection(&lock_);
            if (found.empty()) {
                Sleep(20);
            }
        }
        return found;
    }

private:
    CRITICAL_SECTION lock_;
    std::vector<Seen> seen_;
};

// Offsets are written as bytes / 4 because the block is read as 32-bit words. The data pointer is
// the log given when the hook was set.
void WINAPI DisplayHook(void* block, void* data) {
    const auto* words = static_cast<const int32_t*>(block);
    static_cast<HookLog*>(data)->Add(words[68 / 4], words[72 / 4], words, 112 / 4);
}

// This block has its type and event four bytes later than the display block, at 72 and 76, so the
// two functions are not interchangeable.
void WINAPI WindowHook(void* block, void* data) {
    const auto* words = static_cast<const int32_t*>(block);
    static_cast<HookLog*>(data)->Add(words[72 / 4], words[76 / 4], words, 160 / 4);
}

// The event is logged as 0; the message is found in words[1], between the window in words[0] and
// the two parameters in words[2] and words[3].
void WINAPI MessageHook(void* block, void* data) {
    const auto* words = static_cast<const int32_t*>(block);
    static_cast<HookLog*>(data)->Add(words[36 / 4], 0, words, 40 / 4);
}

class DisplayHookTest : public DisplayFixture {
protected:
    // Sets a hook through command 0x040B, or removes one when the type carries 0x4000000 and the
    // function is null. A packet that cannot be sent gives kStatusFailed.
    int32_t Hook(long display, long type, void (WINAPI* function)(void*, void*), void* data,
                 void* callerAddress = nullptr) {
        Packet700 packet(0x040B, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, type);
        packet.PutAddress(2, reinterpret_cast<const void*>(function));
        packet.PutAddress(3, data);
        packet.PutAddress(4, callerAddress);
        return commands_.Send(packet) ? packet.Status() : qor::kStatusFailed;
    }
    int32_t Send3(uint32_t code, long display, long x, long y) {
        Packet700 packet(code, 3, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, x);
        packet.PutInt(2, y);
        return commands_.Send(packet) ? packet.Status() : qor::kStatusFailed;
    }
    // Handed to the driver by address as hook data, so a display with a hook on it has to be freed
    // before the fixture goes.
    HookLog log_;
};

TEST_F(DisplayHookTest, DisplayEventsCarryTheBlock) {
    long library = 0;
    const long buffer = Buffer(1, 320, 240, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    // A pattern that would show any write through the fifth parameter.
    int32_t untouched = 0x5A5A5A5A;
    ASSERT_EQ(1, Hook(display, kDisplayHook, DisplayHook, &log_, &untouched));
    EXPECT_EQ(0x5A5A5A5A, untouched) << "0x40B writes nothing back";

    ASSERT_EQ(1, Select(display, buffer));
    std::vector<Seen> selected = log_.Events(kDisplayHook, 5);
    ASSERT_EQ(1u, selected.size());
    const int32_t* w = selected[0].words;
    EXPECT_EQ(0, w[76 / 4]);
    EXPECT_EQ(0, w[80 / 4]);
    EXPECT_EQ(320, w[84 / 4]);
    EXPECT_EQ(240, w[88 / 4]);
    // The block carries the address the core reports for the buffer, but the next check expects
    // the driver's own id, not the core's library id.
    EXPECT_EQ(test::InquireBuffer(library, static_cast<long>(0x80000000u)), w[8 / 4]);
    EXPECT_EQ(buffer, w[56 / 4]);

    ASSERT_EQ(1, Send3(0x0403, display, 2, 2));
    // The log is not emptied between these steps; each one looks for its own event code.
    std::vector<Seen> zoomed = log_.Events(kDisplayHook, 3);
    ASSERT_EQ(1u, zoomed.size());
    EXPECT_EQ(2, zoomed[0].words[92 / 4]);
    EXPECT_EQ(2, zoomed[0].words[96 / 4]);

    ASSERT_EQ(1, Send3(0x0404, display, 10, 20));
    // Repeated on purpose: the command succeeds again, but the position has not changed.
    ASSERT_EQ(1, Send3(0x0404, display, 10, 20));
    std::vector<Seen> panned = log_.Events(kDisplayHook, 4);
    ASSERT_EQ(1u, panned.size()) << "the same pan again raises nothing";
    EXPECT_EQ(10, panned[0].words[100 / 4]);
    EXPECT_EQ(20, panned[0].words[104 / 4]);

    ASSERT_EQ(1, Select(display, 0));
    std::vector<Seen> deselected = log_.Events(kDisplayHook, 6);
    ASSERT_EQ(1u, deselected.size());
    // The deselect event still carries the size of the image that is going away.
    EXPECT_EQ(320, deselected[0].words[84 / 4]);
    EXPECT_EQ(240, deselected[0].words[88 / 4]);

    // Removed: a new selection raises nothing.
    log_.Take();
    // 0x4000001 is the display hook type 1 with the removal bit 0x4000000.
    ASSERT_EQ(1, Hook(display, 0x4000001, nullptr, nullptr));
    ASSERT_EQ(1, Select(display, buffer));
    ASSERT_EQ(1, Select(display, 0));
    // Take looks once, where Events would spend its full 2 s on a log that should stay empty.
    EXPECT_TRUE(log_.Take().empty());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayHookTest, RemoteHookWritesTheDisplayId) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    // The display is named inside the request structure here, not by an id parameter as in 0x040B.
    RemoteDisplayRequest request = {0, 0, 0, static_cast<int32_t>(display)};
    int32_t result = 0;
    Packet700 packet(0x6002, 5, static_cast<uint32_t>(local_));
    packet.PutAddress(0, &request);
    packet.PutInt(1, kDisplayHook);
    packet.PutAddress(2, reinterpret_cast<const void*>(&DisplayHook));
    packet.PutAddress(3, &log_);
    packet.PutAddress(4, &result, qor::kAttributeOut);
    ASSERT_TRUE(commands_.Send(packet));
    EXPECT_EQ(1, packet.Status());
    EXPECT_EQ(display, result);
    ASSERT_EQ(1, Select(display, buffer));
    // Shows that the hook was really set, not merely that the command reported success.
    EXPECT_EQ(1u, log_.Events(kDisplayHook, 5).size());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayHookTest, RefusedHookTypes) {
    const long display = Display();
    struct Case {
        // The last type is 7 with the removal bit: removing an unknown type is refused like
        // setting one.
        long type;
        long error;
    } cases[] = {{7, 2391}, {3, 2391}, {0x4000007, 2391}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Or-ing 2 into both sides accepts status 1 as well as 3, so it is the error code, read
        // straight after the command, that shows the refusal.
        EXPECT_EQ(1 | 2, Hook(display, c.type, DisplayHook, &log_) | 2);
        EXPECT_EQ(c.error, Error());
    }
    EXPECT_TRUE(log_.Take().empty());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayHookTest, WindowEventsBeforeAndAfter) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    // Both hooks go in before the selection, because the open event is expected from it.
    ASSERT_EQ(1, Hook(display, kBefore, WindowHook, &log_));
    ASSERT_EQ(1, Hook(display, kAfter, WindowHook, &log_));
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_NE(nullptr, window);
    for (long type : {kBefore, kAfter}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(1u, log_.Events(type, 7).size()) << "opened";
        // A window may be painted more than once, so only the presence of the event is checked,
        // not a count.
        EXPECT_FALSE(log_.Events(type, 16).empty()) << "painted";
    }

    // Drops the calls made while the window opened, so that exactly the two activations below are
    // counted.
    log_.Take();
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    for (long type : {kBefore, kAfter}) {
        std::vector<Seen> activations = log_.Events(type, 17);
        ASSERT_EQ(2u, activations.size());
        // Word 116 / 4 tells the direction: 1 when the window becomes active, 0 when it stops
        // being so.
        EXPECT_EQ(1, activations[0].words[116 / 4]);
        EXPECT_EQ(0, activations[1].words[116 / 4]);
        EXPECT_EQ(reinterpret_cast<intptr_t>(window), activations[0].words[0]);
    }

    // The system menu entered, "Title &Off" chosen, the menu closed.
    log_.Take();
    HMENU system = GetSystemMenu(window, FALSE);
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(system), 0);
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(2, MF_STRING),
                 reinterpret_cast<LPARAM>(system));
    // Flags of 0xFFFF with a null menu handle are how Windows reports that a menu was closed.
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    std::vector<Seen> entered = log_.Events(kBefore, 15);
    std::vector<Seen> chosen = log_.Events(kAfter, 15);
    ASSERT_EQ(1u, entered.size());
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(256, entered[0].words[112 / 4]);
    EXPECT_EQ(265, chosen[0].words[112 / 4]);

    log_.Take();
    // One pair of event 8 is expected, and the display is still freed by its own command
    // afterwards.
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(1u, log_.Events(kBefore, 8).size());
    EXPECT_EQ(1u, log_.Events(kAfter, 8).size());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayHookTest, ARealMoveOrSizeIsReportedBeforeAndAfterAndOnlyThen) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    ASSERT_EQ(1, Hook(display, kBefore, WindowHook, &log_));
    ASSERT_EQ(1, Hook(display, kAfter, WindowHook, &log_));
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_NE(nullptr, window);
    constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE;
    // The types of the window-state events (9, or 12 when minimised) since the last look.
    const auto stateEvents = [this] {
        std::vector<long> order;
        for (const Seen& s : log_.Take()) {
            if (s.event == 9 || s.event == 12) {
                order.push_back(s.type);
            }
        }
        return order;
    };
    // What is asked of the window, relative to where it is, and whether the window-state pair
    // (event 9) follows. SetWindowPos returns once the window thread has handled it.
    struct Case {
        const char* what;
        // Offsets added to the current rectangle. SetWindowPos ignores position under SWP_NOMOVE
        // and size under SWP_NOSIZE, so the 40, 40 of the fourth case moves nothing.
        int dx, dy, dw, dh;
        UINT flags;
        long keepStill;  // control 3061 for the case
        bool reported;
    };
    const Case cases[] = {
        {"move", 20, 10, 0, 0, SWP_NOSIZE, -9997, true},
        {"size", 0, 0, 30, 20, SWP_NOMOVE, -9997, true},
        {"same place", 0, 0, 0, 0, SWP_NOSIZE, -9997, false},
        {"z order only", 40, 40, 0, 0, SWP_NOSIZE | SWP_NOMOVE, -9997, false},
        {"move the controls forbid", 20, 10, 0, 0, SWP_NOSIZE, -9999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3061, c.keepStill));
        RECT r = {0, 0, 0, 0};
        // Read again for each case, as the earlier ones have moved or resized the window.
        ASSERT_TRUE(GetWindowRect(window, &r));
        // Emptied after the control is set, so that nothing the control itself may raise is
        // counted.
        log_.Take();
        ASSERT_TRUE(SetWindowPos(window, nullptr, r.left + c.dx, r.top + c.dy,
                                 r.right - r.left + c.dw, r.bottom - r.top + c.dh,
                                 c.flags | kQuiet));
        const std::vector<long> pair = {kBefore, kAfter};
        // Comparing whole vectors checks order and number together: a second before, or an after
        // that comes first, fails.
        EXPECT_EQ(c.reported ? pair : std::vector<long>{}, stateEvents());
    }
    // The last case left the control at -9999, which suppresses the reports the rest of the test
    // needs.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3061, -9997));

    // A before that no change answered (here a WM_WINDOWPOSCHANGING alone) is answered when
    // the drag ends, and only once.
    RECT r = {0, 0, 0, 0};
    ASSERT_TRUE(GetWindowRect(window, &r));
    WINDOWPOS asked = {window, nullptr, r.left + 7, r.top, 0, 0, SWP_NOSIZE | kQuiet};
    log_.Take();
    // Sends only the announcement of a move by 7 pixels; the window stays where it is, so no
    // change follows to answer the before.
    SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(std::vector<long>{kBefore}, stateEvents());
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    // Sent twice, so that a second after for the same before would show up in the comparison.
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(std::vector<long>{kAfter}, stateEvents());

    // Maximise, minimise and restore: one pair each, event 12 for the minimised state.
    struct Command {
        WPARAM command;
        long event;
    };
    for (const Command& c : {Command{SC_MAXIMIZE, 9}, Command{SC_MINIMIZE, 12},
                             Command{SC_RESTORE, 9}}) {
        SCOPED_TRACE(c.command);
        log_.Take();
        SendMessageA(window, WM_SYSCOMMAND, c.command, 0);
        const std::vector<Seen> seen = log_.Take();
        std::vector<long> order;
        for (const Seen& s : seen) {
            if (s.event == 9 || s.event == 12) {
                // Both codes pass the filter above, so this also catches a maximise reported as 12
                // or a minimise reported as 9.
                EXPECT_EQ(c.event, s.event);
                order.push_back(s.type);
            }
        }
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<long>{kBefore, kAfter}), order);
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayHookTest, MessageHookSeesEachMessageFirst) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    ASSERT_EQ(1, Hook(display, kMessageHook, MessageHook, &log_));
    ASSERT_EQ(1, Hook(display, kBefore, WindowHook, &log_));
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_NE(nullptr, window);
    log_.Take();
    SendMessageA(window, WM_USER + 5, 7, 9);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    // The window procedure sends itself further messages while it activates; only the order
    // of the two messages and the event matters.
    std::vector<Seen> all = log_.Take();
    // The size of the log stands for "not found". Each index is set only while it still has that
    // value, so it keeps the first match.
    size_t user = all.size(), activate = all.size(), event = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        const Seen& s = all[i];
        if (s.type == kMessageHook && s.words[1] == WM_USER + 5 && user == all.size()) {
            user = i;
            EXPECT_EQ(reinterpret_cast<intptr_t>(window), s.words[0]);
            EXPECT_EQ(7, s.words[2]);
            EXPECT_EQ(9, s.words[3]);
        } else if (s.type == kMessageHook && s.words[1] == WM_ACTIVATE && activate == all.size()) {
            activate = i;
        } else if (s.type == kBefore && s.event == 17 && event == all.size()) {
            event = i;
        }
    }
    // Checking this one index is enough: if either message were missing, its index would equal the
    // size and one of the two comparisons below would fail.
    ASSERT_LT(event, all.size());
    EXPECT_LT(user, activate);
    EXPECT_LT(activate, event) << "the message hook comes before the window event";
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

// A window hook that frees its own display: the free, on the window thread, neither crashes
// nor waits for that thread; the object goes as the window procedure leaves, and the thread
// ends afterwards.
struct SelfFree {
    qor::app::Commands* commands;
    long system;
    long display;
    // Written on the window thread and read by the test, hence volatile and the interlocked
    // writes. Zero also means that the free has not returned yet.
    volatile LONG status;
    volatile LONG elapsed;
};

void WINAPI FreeOwnDisplay(void* block, void* data) {
    auto* self = static_cast<SelfFree*>(data);
    // Acts on the activation event, 17, and ignores later ones once a status is stored, so the
    // display is not freed again.
    if (static_cast<const int32_t*>(block)[76 / 4] != 17 || self->status != 0) {
        return;
    }
    const DWORD start = GetTickCount();
    InterlockedExchange(&self->status, self->commands->FreeDisplay(self->system, self->display));
    // The unsigned subtraction gives the right time even if the tick count wraps in between.
    InterlockedExchange(&self->elapsed, static_cast<LONG>(GetTickCount() - start));
}

TEST_F(DisplayHookTest, HookFreesItsOwnDisplay) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    SelfFree self = {&commands_, local_, display, 0, 0};
    ASSERT_EQ(1, Hook(display, kBefore, FreeOwnDisplay, &self));
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    // Asked for before the activation is sent, because the hook frees the display that answers the
    // inquiry.
    const DWORD thread = static_cast<DWORD>(Inquire(display, 3153));
    ASSERT_NE(nullptr, window);
    ASSERT_NE(0u, thread);
    // SendMessage returns after the window procedure has handled the message, so the hook's result
    // can be checked at once.
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(1, self.status);
    EXPECT_LT(self.elapsed, 2000) << "the free waited for its own thread";
    bool ended = false;
    // The thread may end some time after the free has returned, so both the thread and the window
    // are polled for up to about 4 s.
    for (int tries = 0; tries < 200 && !ended; ++tries) {
        ended = !test::ThreadAlive(thread) && !IsWindow(window);
        if (!ended) {
            Sleep(20);
        }
    }
    EXPECT_TRUE(ended);
    // The hook has already freed the display, so only the buffer is left to release before
    // TearDown compares the counts.
    EXPECT_EQ(1, CoreBufFree(library));
}

}  // namespace
