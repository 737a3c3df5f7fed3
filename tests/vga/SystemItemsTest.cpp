// System inquire and control of a VGA system, base and extended, with the driver linked into
// the test and Wine's own display adapter.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"
#include "live/VgaSystem.h"
#include "vga/adapters/AdapterList.h"

namespace {

// Drives the linked driver with inquire and control commands by item number and checks three
// results: the status, the word answered and the error recorded. Tests allocate a system first and
// pass its id to the fixture's helpers; where the driver's own state matters, they look up its
// system object behind the command interface. Tests that need a certain core version set it before
// they allocate. Tests that count calls to the core clear its log after the allocation, before the
// commands they watch. Device number 0 reaches Wine's adapter, while 20 names none.
constexpr int32_t kDone = 1;
constexpr int32_t kRefused = 3;  // done, with an error recorded
// One byte repeated four times, so memory filled by memset with 0xA5 compares equal to it word by
// word.
constexpr uint32_t kUntouched = 0xA5A5A5A5;

class SystemItemsTest : public test::LinkedDriverTest {
protected:
    // Allocates a system of the device number; fails the test when none is made.
    long Alloc(long deviceNumber = 0, long flags = 0) {
        const qor::app::SystemAllocation allocation = driver.AllocVgaSystem(deviceNumber, flags);
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        // After a failure the test therefore runs on with whatever id came back.
        EXPECT_EQ(kDone, allocation.status);
        EXPECT_NE(0, allocation.id);
        return allocation.id;
    }

    struct Answer {
        int32_t status;
        int32_t value;
    };
    // Prefills two words and lets the driver write the first. The second is a guard against items
    // that write too much, and an item that writes nothing shows up as 0xA5A5A5A5 instead of a
    // plausible 0. Items that answer with a string or a list must not go through here; their tests
    // call the driver with a larger buffer.
    Answer Inquire(long sys, long item) {
        uint32_t words[2] = {kUntouched, kUntouched};
        const int32_t status = driver.InquireSystem(sys, item, words);
        EXPECT_EQ(kUntouched, words[1]) << "item " << item << " writes one word";
        return Answer{status, static_cast<int32_t>(words[0])};
    }
    // Drops the status, so a refused inquiry shows here only through its value. Use Inquire where
    // the status matters.
    int32_t Value(long sys, long item) { return Inquire(sys, item).value; }

    // Fetches the error that the last refused command left, so it belongs directly after that
    // command. A null subMessage leaves the text unchecked.
    void ExpectError(long code, long sub, const char* subMessage) {
        const qor::app::DriverError error = driver.FetchDriverError();
        EXPECT_EQ(code, error.code);
        EXPECT_EQ(sub, error.subCodes[0]);
        if (subMessage != nullptr) {
            EXPECT_EQ(subMessage, error.subMessages[0]);
        }
    }

    // Dereferences DriverSingleton, so a system must have been allocated before. The object stays
    // the driver's and is not deleted by the tests.
    VgaSystem* System(long sys) { return DriverSingleton->FindSystem(sys); }
};

TEST_F(SystemItemsTest, CoreVersionDecidesWhetherASystemIsMade) {
    ASSERT_EQ(1, QorTestSetCoreVersion(4.9));
    const qor::app::SystemAllocation old = driver.AllocVgaSystem();
    EXPECT_EQ(kRefused, old.status);
    EXPECT_EQ(0, old.id);
    ExpectError(237, 0, nullptr);
    // With the error module fetched too, the driver object is expected to be gone, so the
    // allocation under 6.12 starts from a new one.
    driver.FetchErrorModule();
    ASSERT_EQ(nullptr, DriverSingleton);

    ASSERT_EQ(1, QorTestSetCoreVersion(6.12));
    const long sys = Alloc();
    EXPECT_EQ(VALUE_ENABLE, Value(sys, 2017));
    // A control value of 0 is answered as done and yet changes nothing here, so the item has to be
    // read back to know its state.
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 2017, 0));
    EXPECT_EQ(VALUE_ENABLE, Value(sys, 2017));
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 2017, VALUE_DISABLE));
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 2017));

    // Sent while the system is still in base mode, where the last control of item 2017 left it;
    // moving this block before that control would change what it tests.
    qor::Packet700 key(0x0408, 5, static_cast<uint32_t>(sys));
    for (int i = 0; i < 5; ++i) {
        key.PutInt(i, 0);
    }
    driver.Send(key);
    EXPECT_EQ(-1, key.Status()) << "keying exists only in extended mode";
}

TEST_F(SystemItemsTest, ConstantItemsOfBothModes) {
    const long sys = Alloc(3, 0x40);
    struct Case {
        long item;
        int32_t value;
    };
    const Case cases[] = {
        {2000, 13}, {2062, 168}, {2159, 700}, {2008, 0x10000001}, {2009, 9},
        {2014, 0x10000000}, {2021, 0x3FFFFFF0}, {2023, 0x3FFFFFF0}, {2004, 0}, {2006, 0},
        {2044, VALUE_DISABLE}, {2131, VALUE_DISABLE}, {2138, 0}, {1009, 3},
        {3103, 0}, {3216, 0}, {3215, 0}, {2054, VALUE_DISABLE}, {2078, VALUE_ENABLE},
        {2053, VALUE_DISABLE},
    };
    // Item 2017 switches the mode between the two passes. Both passes use the same table, so an
    // item whose answer differs between the modes cannot be listed in it.
    for (bool extended : {true, false}) {
        driver.ControlSystem(sys, 2017, extended ? VALUE_ENABLE : VALUE_DISABLE);
        for (const Case& c : cases) {
            const Answer answer = Inquire(sys, c.item);
            EXPECT_EQ(kDone, answer.status) << c.item;
            EXPECT_EQ(c.value, answer.value) << c.item << (extended ? " extended" : " base");
        }
    }
}

TEST_F(SystemItemsTest, NameAndBufferTypeListAreCopiedExactly) {
    const long sys = Alloc();
    char name[6];
    std::memset(name, 'x', sizeof(name));
    // Four bytes are written, the three letters and the terminator, and the last two keep their x.
    // In the expected literal the octal escape ends before the x, which is no octal digit, so it
    // compares as V, g, a, zero, x, x.
    EXPECT_EQ(kDone, driver.InquireSystem(sys, 2097, name));
    EXPECT_EQ(0, std::memcmp(name, "Vga\0xx", 6));

    // The list has 42 words, so the 43rd, types[42], is the guard that must keep its fill.
    uint32_t types[43];
    std::memset(types, 0xA5, sizeof(types));
    EXPECT_EQ(kDone, driver.InquireSystem(sys, 2063, types));
    EXPECT_EQ(0x06540200u, types[0]);
    EXPECT_EQ(0x06520600u, types[8]);
    EXPECT_EQ(0x54AA1D00u, types[41]);
    EXPECT_EQ(kUntouched, types[42]);

    // In and out: the attribute word is replaced by whether the list holds it.
    for (uint32_t word : {types[0], types[41], 0x06540201u, 0u}) {
        uint32_t inout = word;
        EXPECT_EQ(kDone, driver.InquireSystem(sys, 2064, &inout));
        // The match has to be exact: 0x06540201 differs from types[0] by its lowest bit alone and
        // must come back as not listed, as must 0.
        const bool listed = word == types[0] || word == types[41];
        EXPECT_EQ(static_cast<uint32_t>(listed ? VALUE_ENABLE : VALUE_DISABLE), inout) << word;
    }
}

TEST_F(SystemItemsTest, SwitchesTakeOnlyControlValuesAndStoredItemsReadBack) {
    const long sys = Alloc();
    // 5 is neither of the two switch values. The refusal must leave the old setting in place,
    // which the read after it shows.
    EXPECT_EQ(kRefused, driver.ControlSystem(sys, 2054, 5));
    ExpectError(224, 2, "Control value not supported.");
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 2054));

    struct Case {
        long item;
        long value;
    };
    // 3104 and 3106 are no switches: they take 5 and -1 and give them back unchanged. 2055 is
    // listed with VALUE_ENABLE because VALUE_DISABLE depends on the display driver.
    const Case stored[] = {
        {2054, VALUE_ENABLE}, {2078, VALUE_DISABLE}, {3104, 5}, {3106, -1}, {2055, VALUE_ENABLE},
    };
    for (const Case& c : stored) {
        EXPECT_EQ(kDone, driver.ControlSystem(sys, c.item, c.value)) << c.item;
        EXPECT_EQ(c.value, Value(sys, c.item)) << c.item;
    }
    // Unlike item 2017, which answers a 0 as done, these three refuse it with the error for an
    // unsupported value.
    for (long item : {2078L, 2055L, 2053L}) {
        EXPECT_EQ(kRefused, driver.ControlSystem(sys, item, 0)) << item;
        ExpectError(224, 2, nullptr);
    }

    // DirectDraw buffers: the item reads the opposite of the switch.
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 2053, VALUE_ENABLE));
    EXPECT_EQ(VALUE_ENABLE, Value(sys, 2053));
    EXPECT_EQ(VALUE_DISABLE, System(sys)->DirectDrawSwitch());
}

TEST_F(SystemItemsTest, TopDownDibsNeedTheDisplayDriversStretch) {
    const long sys = Alloc();
    VgaSystem* system = System(sys);
    // Wine's display driver answers no QUERYDIBSUPPORT: new DIBs are made bottom-up.
    ASSERT_EQ(VALUE_DISABLE, system->TopDownDibSupport());
    EXPECT_EQ(VALUE_ENABLE, Value(sys, 2055));
    // VALUE_DISABLE is a proper control value, so the refusal carries 911 for the missing ability
    // and not the 224 of a bad value.
    EXPECT_EQ(kRefused, driver.ControlSystem(sys, 2055, VALUE_DISABLE));
    ExpectError(911, 1, "Display driver cannot support non flip DIB.");
    EXPECT_EQ(VALUE_ENABLE, Value(sys, 2055));
}

TEST_F(SystemItemsTest, ADeviceNumberThatNamesNoAdapterStillAllocates) {
    // The number is kept as the adapter index although no adapter answers to it. Adapter items
    // then read 0, while the depth of item 3167 comes from the screen.
    const long sys = Alloc(20);
    EXPECT_EQ(20, Value(sys, 2171));
    EXPECT_EQ(0, Value(sys, 2065));
    EXPECT_EQ(0, Value(sys, 2103));
    EXPECT_EQ(0, Value(sys, 2061));
    EXPECT_EQ(0, Value(sys, 2288));
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), Value(sys, 3167));
    ReleaseDC(nullptr, screen);

    // VALUE_DISABLE asks for DirectDraw to be on, which needs an adapter. The item reads
    // VALUE_DISABLE after the refusal as well, so the status and the error tell the outcome, not
    // the value.
    EXPECT_EQ(kRefused, driver.ControlSystem(sys, 2053, VALUE_DISABLE));
    ExpectError(904, 1, "DDraw not available or not able to use DDraw.");
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 2053));

    // The control stores any of these indexes and reports done, so the adapter inquiries have to
    // cope with an index out of range themselves: below zero, just too large, or the largest long.
    for (long index : {-1L, 16L, 0x7FFFFFFFL}) {
        EXPECT_EQ(kDone, driver.ControlSystem(sys, 2171, index));
        EXPECT_EQ(index, Value(sys, 2171));
        EXPECT_EQ(0, Value(sys, 2065)) << index;
        EXPECT_EQ(0, Value(sys, 2288)) << index;
    }
}

TEST_F(SystemItemsTest, ControlOfTheAdapterTakesTheDefaultAsTheDeviceNumber) {
    const long sys = Alloc(1);
    // Moving to adapter 0 first makes the last read meaningful: the 1 can then come only from
    // VALUE_DEFAULT bringing back the number given at allocation.
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 2171, 0));
    EXPECT_EQ(0, Value(sys, 2171));
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 2171, VALUE_DEFAULT));
    EXPECT_EQ(1, Value(sys, 2171));
}

TEST_F(SystemItemsTest, UnknownItemsGoToANewCoreWithTheirMarkAndAreRefusedByAnOldOne) {
    ASSERT_EQ(1, QorTestSetCoreVersion(6.1));
    long sys = Alloc();
    // A refused inquiry still writes its word: the answer is 0, not the fill pattern.
    Answer answer = Inquire(sys, 9999);
    EXPECT_EQ(kRefused, answer.status);
    EXPECT_EQ(0, answer.value);
    ExpectError(220, 1, "Inquire type not supported.");
    // Sub code 3 stands for an unknown item, where sub code 2 stands for a known item with a bad
    // value.
    EXPECT_EQ(kRefused, driver.ControlSystem(sys, 9999, 1));
    ExpectError(224, 3, "Control type not supported.");
    // Marked items of the base inquiry are base items, unknown ones included.
    EXPECT_EQ(13, Value(sys, 0x040007D0));
    EXPECT_EQ(kRefused, Inquire(sys, 0x04000002).status);
    // The system made under 6.1 is freed before the version changes, so the commands below run on
    // one allocated under 6.12.
    driver.FreeVgaSystem(sys);

    ASSERT_EQ(1, QorTestSetCoreVersion(6.12));
    // The item reaches the core with 0x01000000 added: 9999 is 0x270F, which makes 0x0100270F. The
    // preset answer is stored under that number, not under 9999.
    QorTestSetHostSystemItem(0x0100270F, 4321);
    sys = Alloc();
    QorTestClearLog();
    answer = Inquire(sys, 9999);
    EXPECT_EQ(kDone, answer.status);
    EXPECT_EQ(4321, answer.value);
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 9999, 7));
    const std::string log = CoreLog();
    // The searched text stops after 0x because the address of the answer differs from run to run.
    EXPECT_EQ(1, Count(log, "CoreSysInquire(0x10000001, 0x0100270F, 0x")) << log;
    EXPECT_EQ(1, Count(log, "CoreSysControl(0x10000001, 0x0100270F, 7)")) << log;
}

TEST_F(SystemItemsTest, AdapterItemsOfWinesOwnDisplay) {
    const long sys = Alloc();
    // The expected size and depth are read from the screen through GDI, so the test is not tied to
    // one display mode.
    HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    const int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(0, Value(sys, 2171));
    EXPECT_EQ(1, Value(sys, 2065));
    EXPECT_NE(0, Value(sys, 2103));
    EXPECT_NE(0, Value(sys, 1022));
    EXPECT_EQ(width, Value(sys, 2059));
    EXPECT_EQ(height, Value(sys, 2060));
    EXPECT_EQ(depth, Value(sys, 2061));
    EXPECT_EQ(depth, Value(sys, 3167));
    // A row may be padded, so this is a lower bound: 1024 pixels of 32 bits need at least 4096
    // bytes.
    EXPECT_GE(Value(sys, 2058), width * depth / 8);
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 3198));
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 3197));
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 2018));
    EXPECT_EQ(0, Value(sys, 2019));
    EXPECT_EQ(1, Value(sys, 2002));
    // Wine's DirectDraw has no overlays.
    EXPECT_EQ(0, Value(sys, 2136));
    EXPECT_EQ(0, Value(sys, 2153));
    EXPECT_EQ(0, Value(sys, 3200));

    // The frame buffer: the primary surface's address, made physical by the core.
    QorTestSetHostSystemItem(1018, 0x12340000);
    QorTestClearLog();
    EXPECT_EQ(0x12340000, Value(sys, 2030));
    EXPECT_EQ(1, Count(CoreLog(), "CoreSysInquire(0x10000001, 1018, 0x"));
}

TEST_F(SystemItemsTest, AnOldCoreGetsTheAdapterRecordsFrameBuffer) {
    ASSERT_EQ(1, QorTestSetCoreVersion(6.1));
    const long sys = Alloc();
    const long none = Alloc(20);
    AdapterList* list = GetAdapterList();
    ASSERT_NE(nullptr, list);
    // Writes into the record at index 0, the one that the device number of the first system names.
    // The value lies above the int32_t range and is therefore cast before it is compared.
    list->SetFrameBuffer(0, 0xE0000000u, 5120);
    QorTestClearLog();
    EXPECT_EQ(static_cast<int32_t>(0xE0000000u), Value(sys, 2030));
    // No adapter: VGA identification, which knows nothing here.
    EXPECT_EQ(0, Value(none, 2030));
    // The pattern names neither function nor system, so it covers the inquiries of both systems.
    EXPECT_EQ(0, Count(CoreLog(), ", 1018, ")) << "no translation by a 6.1 core";
}

TEST_F(SystemItemsTest, ExtendedItemsOfTheSystemObject) {
    const long sys = Alloc();
    struct Case {
        long item;
        int32_t value;
    };
    // The underlay needs the maker's adapters; Wine's is not.
    const Case initial[] = {{2135, VALUE_DISABLE}, {3217, VALUE_ENABLE}, {2075, VALUE_DISABLE},
                            {2137, VALUE_DEFAULT}};
    for (const Case& c : initial) {
        EXPECT_EQ(c.value, Value(sys, c.item)) << c.item;
    }
    // The three switches start from different values, so each is flipped away from its own.
    // Flipping to a fixed value would prove nothing for a switch that already has it.
    for (long item : {2135L, 3217L, 2075L}) {
        const int32_t before = Value(sys, item);
        EXPECT_EQ(kRefused, driver.ControlSystem(sys, item, 5)) << item;
        ExpectError(224, 2, "Control value not supported.");
        EXPECT_EQ(before, Value(sys, item));
        const long other = before == VALUE_ENABLE ? VALUE_DISABLE : VALUE_ENABLE;
        EXPECT_EQ(kDone, driver.ControlSystem(sys, item, other));
        EXPECT_EQ(other, Value(sys, item));
    }
    // 2137 is no switch: it starts as VALUE_DEFAULT and takes a plain number such as 77.
    EXPECT_EQ(kDone, driver.ControlSystem(sys, 2137, 77));
    EXPECT_EQ(77, Value(sys, 2137));

    // Base mode knows none of them: the core (7.0) is asked instead.
    driver.ControlSystem(sys, 2017, VALUE_DISABLE);
    QorTestClearLog();
    EXPECT_EQ(0, Value(sys, 2137));
    // 2137 is 0x859, so with the mark added the core sees 0x01000859.
    EXPECT_EQ(1, Count(CoreLog(), "CoreSysInquire(0x10000001, 0x01000859, 0x"));
}

TEST_F(SystemItemsTest, TheEngineRegistersItsSevenMessagesInOrder) {
    const long sys = Alloc();
    VgaSystem* system = System(sys);
    const char* const names[] = {
        "WM_PSEUDO_LIVE_VIDEO_DISPLAY_UPDATE",
        "WM_ASYNCHRONOUS_GRAB_DISPLAY_UPDATE",
        "WM_EVENT_GRAB_WINDOW_COULD_BE_OVERLAPPED",
        "WM_EVENT_GRAB_WINDOW_COULD_BE_OVERLAPPED_NO_MORE",
        "WM_EVENT_KEY_SURFACE_NOT_AVAILABLE",
        "WM_EVENT_KEY_SURFACE_AVAILABLE",
        "WM_KEY_MODE_TRACK_WINDOW_PROC",
    };
    UINT previous = 0;
    // The loop runs to kMessageCount, so names must have an entry for each message, in the order
    // of registration.
    for (int i = 0; i < VgaSystem::kMessageCount; ++i) {
        const UINT id = system->RegisteredMessage(i);
        // Registering a known name returns the id it already has, so this confirms the id without
        // changing the order. The system must exist before this call, or the test itself would
        // decide the order.
        EXPECT_EQ(RegisterWindowMessageA(names[i]), id) << names[i];
        EXPECT_GT(id, previous) << "registered after " << (i > 0 ? names[i - 1] : "none");
        previous = id;
    }
}

TEST_F(SystemItemsTest, LibraryIdsAreAskedOnceAndKept) {
    const long first = Alloc();
    // The second system, so that the system number shows in the ids.
    ASSERT_EQ(2, Alloc());
    VgaSystem* system = System(2);
    QorTestClearLog();
    EXPECT_EQ(0x1D020002, system->GetLibrarySystemId());
    EXPECT_EQ(0x1D020002, system->GetLibrarySystemId());
    // Counts calls with any arguments, so a second request under another number would show too.
    EXPECT_EQ(1, Count(CoreLog(), "CoreObjLibraryId(")) << CoreLog();
    EXPECT_EQ(1, Count(CoreLog(), "CoreObjLibraryId(13, 2, 0x00800000, 2)"));

    struct Display : DisplayTableEntry {};
    Display* display = new Display;
    // The returned 1 is the display's number in this system and the key for the lookups below. The
    // test does not delete the record after handing it over.
    ASSERT_EQ(1, system->AddDisplay(display));
    QorTestClearLog();
    EXPECT_EQ(display, system->GetDisplayRecord(1));
    EXPECT_EQ(display, system->GetDisplayRecord(1));
    EXPECT_EQ(0x2D020001, display->LibraryDisplayId());
    // The log was cleared after AddDisplay, so this one call was made later, and the second lookup
    // did not repeat it.
    EXPECT_EQ(1, Count(CoreLog(), "CoreObjLibraryId(13, 2, 0x00200000, 1)"));
    EXPECT_EQ(nullptr, system->GetDisplayRecord(2));
    // Display numbers count within a system: number 1 of the second system is unknown to the
    // first.
    EXPECT_EQ(nullptr, System(first)->GetDisplayRecord(1));
}

}  // namespace
