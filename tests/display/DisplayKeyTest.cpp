// Keys, overlays and underlays of a base display through the linked driver: the key operation
// (only in extended mode), the colour-conversion and underlay buffers that show through the key,
// overlay-attribute buffers and the buffer hooks of the shown buffers.
#include "display/DisplayFixture.h"

#include "command/CoreApi.h"
#include "command/DriverGlobals.h"
#include "standins/core/app/CommandPacket.h"
#include "support/DDrawInterposer.h"
#include "support/LinkedDriver.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "live/VgaSystem.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/VgaDriver.h"

namespace {

constexpr long kRgb = 0x40000000;

class DisplayKeyTest : public test::DisplayFixture {
protected:
    DisplayKeyTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    void Extended() { ASSERT_EQ(1, commands_.ControlSystem(local_, 2017, -9997)); }
    // In extended mode an exclusive display is a display of the base operations too.
    long BaseDisplay() { return Display(0x10000000, 0x2000000); }
    VgaDisplay* Record(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        return system != nullptr ? system->DisplayRecord(display) : nullptr;
    }
    // The error of a key command as code * 10 + sub-code; 0 when none was recorded.
    long KeyError(long display, long mode, long condition, long mask, long colour) {
        const int32_t status =
            commands_.SetDisplayKey(local_, display, mode, condition, mask, colour);
        return (status & 2) != 0 ? Error() : 0;
    }
    // An 8-bit bottom-up image, 5 in its left half and 250 in its right half.
    long Image(long sizeX, long sizeY, long* library) {
        const long buffer = Buffer(1, sizeX, sizeY, test::kImage | test::kBottomUp, library);
        Fill(*library, 1, [sizeX](long x, long, long) { return x < sizeX / 2 ? 5 : 250; });
        return buffer;
    }
    static COLORREF Grey(uint8_t v) { return RGB(v, v, v); }
};

TEST_F(DisplayKeyTest, KeyOnlyInExtendedMode) {
    const long display = Display();
    EXPECT_EQ(-1, commands_.SetDisplayKey(local_, display, 1, 3, 255, 0));
    EXPECT_EQ(3, Inquire(display, 3007));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayKeyTest, KeyValuesAndRefusals) {
    Extended();
    const long display = BaseDisplay();
    struct Case {
        long mode, condition, mask, colour;
        long error;
    } cases[] = {
        {1, 3, 255, kRgb | RGB(10, 20, 30), 0},
        {2, 0, 0, 7, 0},
        {3, 1, 1, 0, 0},
        {1, 2, 255, 0, 9121},  // keying on a colour needs "equal"
        {4, 3, 255, 0, 9121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.condition);
        EXPECT_EQ(c.error, KeyError(display, c.mode, c.condition, c.mask, c.colour));
        EXPECT_EQ(c.mode, Inquire(display, 3007));
        EXPECT_EQ(c.condition, Inquire(display, 3008));
        EXPECT_EQ(c.mask, Inquire(display, 3009));
        EXPECT_EQ(c.colour, Inquire(display, 3010));
    }
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayKeyTest, NoKeyRecordIsNotAvailable) {
    Extended();
    const long display = BaseDisplay();
    VgaDisplay* record = Record(display);
    ASSERT_NE(nullptr, record);
    OverlayKey* kept = record->keyRecord_;
    record->keyRecord_ = nullptr;
    EXPECT_EQ(9033, KeyError(display, 1, 3, 255, 0));
    record->keyRecord_ = kept;
    EXPECT_EQ(3, Inquire(display, 3007));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayKeyTest, OverlayShowsThroughTheKeyOverTheImage) {
    Extended();
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = BaseDisplay();
    const long before = QorTestBufferCount();
    ASSERT_EQ(1, Select(display, buffer));
    ASSERT_EQ(0, KeyError(display, 1, 3, 255, 0));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3016, -9997));
    const long overlay = Inquire(display, 3015);
    const long underlay = Inquire(display, 3201);
    ASSERT_NE(0, overlay);
    ASSERT_NE(0, underlay);
    EXPECT_NE(overlay, underlay);
    EXPECT_EQ(-9997, Inquire(display, 3016));
    EXPECT_EQ(-9999, Inquire(display, 3031));
    // The same state again makes nothing.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3016, -9997));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3031, -9999));
    EXPECT_EQ(overlay, Inquire(display, 3015));
    EXPECT_EQ(underlay, Inquire(display, 3201));
    EXPECT_EQ(before + 2, QorTestBufferCount());

    // Rows count from the top in the fixture's fill, in the core's child buffers over a part
    // of the overlay and in the window: a square in the upper half of a bottom-up buffer,
    // notified alone, shows there and not at its mirror row.
    Fill(overlay, 1, [](long x, long y, long) {
        return x >= 100 && x < 110 && y >= 100 && y < 110 ? 200 : 0;
    });
    ASSERT_EQ(1, CoreBufNotifyModified(overlay, 100, 100, 10, 10));
    HWND window = Window(display);
    EXPECT_EQ(Grey(200), test::PaintedPixelAt(window, 104, 104, Grey(200)));
    EXPECT_EQ(Grey(0), test::PixelAt(window, 104, 135));
    EXPECT_EQ(Grey(0), test::PaintedPixelAt(window, 10, 10, Grey(0)));
    EXPECT_EQ(Grey(255), test::PaintedPixelAt(window, 300, 200, Grey(255)));

    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3016, -9999));
    EXPECT_EQ(0, Inquire(display, 3015));
    EXPECT_EQ(0, Inquire(display, 3201));
    EXPECT_EQ(before, QorTestBufferCount());
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    ASSERT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayKeyTest, ConversionAndUnderlayBuffersFollowTheSelectedBuffer) {
    Extended();
    long first = 0, same = 0, smaller = 0;
    const long a = Image(64, 48, &first);
    const long b = Image(64, 48, &same);
    const long c = Image(32, 16, &smaller);
    const long images = QorTestBufferCount();
    const long display = BaseDisplay();
    ASSERT_EQ(0, KeyError(display, 1, 3, 255, 0));
    const long before = QorTestBufferCount();
    // Asked for before anything is shown: made with the first selection.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3016, -9997));
    EXPECT_EQ(0, Inquire(display, 3015));
    ASSERT_EQ(1, Select(display, a));
    const long overlay = Inquire(display, 3015);
    const long underlay = Inquire(display, 3201);
    ASSERT_NE(0, overlay);
    ASSERT_NE(0, underlay);
    EXPECT_EQ(before + 2, QorTestBufferCount());
    EXPECT_EQ(64, test::InquireBuffer(overlay, 1002));
    Fill(overlay, 1, [](long x, long y, long) { return x == 3 && y == 2 ? 200 : 0; });

    // The same layout keeps both.
    ASSERT_EQ(1, Select(display, b));
    EXPECT_EQ(overlay, Inquire(display, 3015));
    EXPECT_EQ(underlay, Inquire(display, 3201));

    // Another layout makes both again, the user's drawing copied over, the old ones freed.
    ASSERT_EQ(1, Select(display, c));
    const long resized = Inquire(display, 3015);
    ASSERT_NE(0, resized);
    ASSERT_NE(0, Inquire(display, 3201));
    EXPECT_EQ(32, test::InquireBuffer(resized, 1002));
    EXPECT_EQ(16, test::InquireBuffer(resized, 1003));
    EXPECT_EQ(32, test::InquireBuffer(Inquire(display, 3201), 1002));
    EXPECT_EQ(before + 2, QorTestBufferCount());
    uint8_t pixels[32 * 16] = {};
    ASSERT_EQ(1, CoreBufGet(resized, pixels));
    EXPECT_EQ(200, pixels[2 * 32 + 3]);
    EXPECT_EQ(0, Error());

    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(images, QorTestBufferCount());
    for (const long library : {first, same, smaller}) {
        ASSERT_EQ(1, CoreBufFree(library));
    }
}

TEST_F(DisplayKeyTest, FreeingTheDisplayFreesItsBuffers) {
    long library = 0;
    const long buffer = Image(32, 32, &library);
    const long before = QorTestBufferCount();
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3016, -9997));
    EXPECT_EQ(before + 3, QorTestBufferCount());
    EXPECT_EQ(2242, (commands_.ControlDisplay(local_, display, 3031, 5) & 2) != 0 ? Error() : 0);
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(before, QorTestBufferCount());
    ASSERT_EQ(1, CoreBufFree(library));
}

long Hooks(long library) {
    QorTestBufferInfo info = {};
    return QorTestGetBufferInfo(library, &info) == 1 ? info.hooks : -1;
}

TEST_F(DisplayKeyTest, DisplaysShowingOneBufferShareOneHook) {
    long library = 0;
    const long buffer = Image(64, 48, &library);
    const long first = Display();
    const long second = Display();
    const long other = Display();  // 3096 off: counts nothing
    for (long display : {first, second}) {
        ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3096, -9997));
    }
    ASSERT_EQ(1, Select(other, buffer));
    EXPECT_EQ(0, Hooks(library));
    ASSERT_EQ(1, Select(first, buffer));
    EXPECT_EQ(1, Hooks(library));
    ASSERT_EQ(1, Select(second, buffer));
    EXPECT_EQ(1, Hooks(library));
    ASSERT_EQ(1, Select(first, 0));
    EXPECT_EQ(1, Hooks(library));
    ASSERT_EQ(1, Select(second, 0));
    EXPECT_EQ(0, Hooks(library));
    ASSERT_EQ(1, Select(other, 0));
    for (long display : {first, second, other}) {
        ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    }
    ASSERT_EQ(1, CoreBufFree(library));
}

// The hook arrives on a thread of the core's while the displays showing the buffer are freed:
// the freed display's object is never reached, the hook goes to the display still showing it
// and goes with the last.
TEST_F(DisplayKeyTest, FreeingADisplayHandsTheHookOnWhileEventsArrive) {
    long library = 0;
    const long buffer = Image(64, 48, &library);
    const long first = Display();
    const long second = Display();
    for (long display : {first, second}) {
        ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3096, -9997));
        ASSERT_EQ(1, Select(display, buffer));
    }
    ASSERT_EQ(1, Hooks(library));
    struct Events {
        long library;
        volatile LONG stop;
        static DWORD WINAPI Run(void* data) {
            auto* self = static_cast<Events*>(data);
            while (self->stop == 0) {
                CoreBufNotifyModified(self->library, 0, 0, 8, 8);
            }
            return 0;
        }
    } events = {library, 0};
    HANDLE thread = CreateThread(nullptr, 0, &Events::Run, &events, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    Sleep(50);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, first));
    EXPECT_EQ(1, Hooks(library));
    Sleep(50);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, second));
    EXPECT_EQ(0, Hooks(library));
    InterlockedExchange(&events.stop, 1);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    ASSERT_EQ(1, CoreBufFree(library));
}

// A selection the window refuses, asked for with the buffer hook on: the hooks stay as they
// were, none of them counting or naming the display on a buffer it does not show, also while
// the buffers' events arrive on a thread of the core's. A display without a window fails when
// its window thread cannot make the window, one with a window on a depth it cannot paint.
TEST_F(DisplayKeyTest, ARefusedSelectionLeavesNoHookOfTheDisplay) {
    long shownLibrary = 0, refusedLibrary = 0;
    const long shown = Image(64, 48, &shownLibrary);
    const long refused = Image(64, 48, &refusedLibrary);
    struct Events {
        long libraries[2];
        volatile LONG stop;
        static DWORD WINAPI Run(void* data) {
            auto* self = static_cast<Events*>(data);
            while (self->stop == 0) {
                for (long library : self->libraries) {
                    CoreBufNotifyModified(library, 0, 0, 8, 8);
                }
                Sleep(1);
            }
            return 0;
        }
    } events = {{shownLibrary, refusedLibrary}, 0};
    HANDLE thread = CreateThread(nullptr, 0, &Events::Run, &events, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    struct Case {
        const char* what;
        long otherShows;  // the buffer a second display shows with its hook
        long ownShows;    // the buffer the display shows before the refused selection
    } cases[] = {
        {"nothing shown", 0, 0},
        {"the refused buffer hooked by another display", refused, 0},
        {"another buffer shown", 0, shown},
        {"another buffer shown with a shared hook", shown, shown},
    };
    VgaSystem* system = DriverSingleton->FindSystem(local_);
    VgaBufferRecord* refusedRecord = static_cast<VgaBufferRecord*>(system->GetBuffer(refused));
    ASSERT_NE(nullptr, refusedRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long display = Display();
        const long other = Display();
        for (long d : {display, other}) {
            ASSERT_EQ(1, commands_.ControlDisplay(local_, d, 3096, -9997));
        }
        if (c.otherShows != 0) {
            ASSERT_EQ(1, Select(other, c.otherShows));
        }
        if (c.ownShows != 0) {
            ASSERT_EQ(1, Select(display, c.ownShows));
        }
        const long hooksOfShown = Hooks(shownLibrary);
        const long hooksOfRefused = Hooks(refusedLibrary);
        DisplayWindow* window = Record(display)->window_;
        if (c.ownShows == 0) {
            ASSERT_TRUE(UnregisterClassA(window->className_, window->classInstance_));
        } else {
            refusedRecord->bitsPerPixel_ = 12;
        }
        EXPECT_EQ(3, Select(display, refused));
        EXPECT_EQ(2630, Error());
        refusedRecord->bitsPerPixel_ = 8;
        EXPECT_EQ(c.ownShows, Inquire(display, 3006));
        EXPECT_EQ(hooksOfShown, Hooks(shownLibrary));
        EXPECT_EQ(hooksOfRefused, Hooks(refusedLibrary));

        // The hooks go with the displays that show their buffers, in either order.
        ASSERT_EQ(1, Select(other, 0));
        EXPECT_EQ(0, Hooks(refusedLibrary));
        EXPECT_EQ(c.ownShows != 0 ? 1 : 0, Hooks(shownLibrary));
        ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
        EXPECT_EQ(0, Hooks(shownLibrary));
        ASSERT_EQ(1, commands_.FreeDisplay(local_, other));
    }
    InterlockedExchange(&events.stop, 1);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    for (long library : {shownLibrary, refusedLibrary}) {
        ASSERT_EQ(1, CoreBufFree(library));
    }
}

TEST_F(DisplayKeyTest, LutOfTheCoresDisplay) {
    const long display = Display();
    long lut = 0;
    ASSERT_NE(0, CoreBufAlloc1d(qor::kDefaultHostSystem, 256, 8, 256, &lut));
    long image = 0;
    Buffer(1, 256, 1, test::kImage, &image);
    struct Case {
        long lut;
        bool inject;
        long error;
        long kept;
    } cases[] = {
        {lut, false, 0, lut},
        {image, false, 2730, lut},  // no LUT
        {12345, false, 2730, lut},  // no buffer
        {lut, true, 2730, lut},     // the core fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error * 10 + (c.inject ? 1 : 0));
        if (c.inject) {
            ASSERT_TRUE(qor::app::InjectCoreFailure("CoreDispSelectLut", 1));
        }
        const int32_t status = commands_.ControlDisplay(local_, display, 3022, c.lut);
        EXPECT_EQ(c.error, (status & 2) != 0 ? Error() : 0);
        EXPECT_EQ(c.kept, Inquire(display, 3022));
        EXPECT_EQ(0, qor::app::PendingCoreError().code) << "a core error was left pending";
    }
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    ASSERT_EQ(1, CoreBufFree(lut));
    ASSERT_EQ(1, CoreBufFree(image));
}

// Overlay-attribute buffers on an adapter with overlay hardware.
class DisplayOverlayTest : public test::DisplayFixture {
protected:
    // The interposer goes in before the fixture opens the system, which asks for the caps.
    DisplayOverlayTest() : DisplayFixture(&QDVgaCommandDecoder) {
        interposer_.AddOverlayCaps(1, 1000, 16000);
        interposer_.MakeVideoMemoryInSystemMemory();
    }
    long SelectError(long display, long buffer) {
        return (Select(display, buffer) & 2) != 0 ? Error() : 0;
    }

    test::DDrawInterposer interposer_;
};

TEST_F(DisplayOverlayTest, OverlayBufferIsShownAndHiddenByDirectDraw) {
    ASSERT_TRUE(interposer_.Installed());
    long library = 0;
    const long overlay = Buffer(3, 64, 32, test::kImage | 0x40000000 | 0x80000 | 0x1C00, &library);
    ASSERT_NE(0, overlay);
    const long display = Display();
    using Update = test::DDrawInterposer::OverlayUpdate;
    const RECT whole = {0, 0, 64, 32};
    interposer_.TakeOverlayUpdates();
    // Wine's stand-in overlays are no overlays to DirectDraw: every update is answered here,
    // twice per selection (a refused show hides the overlay, a show after a hide narrows first).
    struct Case {
        HRESULT result;
        long error;
        long shown;
    } cases[] = {
        {DDERR_GENERIC, 2630, 0},  // refused: not taken as shown
        {DD_OK, 0, overlay},
        {DDERR_GENERIC, 2630, overlay},  // a refused update keeps what the display shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        interposer_.FailSurfaceCall(test::DDrawInterposer::kUpdateOverlay, c.result, 0, 2);
        EXPECT_EQ(c.error, SelectError(display, overlay));
        EXPECT_EQ(c.shown, Inquire(display, 3006));
        // Shown or refused, the show asked for the whole buffer at the screen's origin.
        const std::vector<Update> updates = interposer_.TakeOverlayUpdates();
        const Update* show = nullptr;
        for (const Update& update : updates) {
            if ((update.flags & DDOVER_SHOW) != 0) {
                show = &update;
            }
        }
        ASSERT_NE(nullptr, show);
        ASSERT_TRUE(show->hasSource && show->hasDestination);
        EXPECT_TRUE(EqualRect(&whole, &show->source));
        EXPECT_TRUE(EqualRect(&whole, &show->destination));
        if (c.error == 0) {
            EXPECT_EQ(show, &updates.back()) << "a hide followed the accepted show";
        }
    }
    interposer_.FailSurfaceCall(test::DDrawInterposer::kUpdateOverlay, DD_OK, 0, 1);
    EXPECT_EQ(0, SelectError(display, 0));
    EXPECT_EQ(0, Inquire(display, 3006));
    const std::vector<Update> hidden = interposer_.TakeOverlayUpdates();
    ASSERT_EQ(1u, hidden.size());
    EXPECT_EQ(static_cast<DWORD>(DDOVER_HIDE), hidden[0].flags);
    EXPECT_FALSE(hidden[0].hasSource || hidden[0].hasDestination);
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    ASSERT_EQ(1, CoreBufFree(library));
}

}  // namespace
