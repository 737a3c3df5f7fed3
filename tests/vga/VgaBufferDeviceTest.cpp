// Buffers of a VGA system that need what Wine does not give, through the core and the linked
// driver: overlays, YV12 and flip chains behind the DirectDraw interposer, the maker's
// video-memory heap put into the driver, top-down DIBs of a display driver that stretches
// them, the display-driver notifications of the newer chips, and that nothing is left behind.
#include <gtest/gtest.h>

#include "vga/CoreBufferCalls.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "command/CoreApi.h"
#include "command/DriverFixture.h"
#include "live/VgaSystem.h"
#include "standins/core/app/ObjectIds.h"
#include "support/DDrawInterposer.h"
#include "support/ScriptedDisplayDriver.h"
#include "vga/adapters/ChipIds.h"
#include "vga/buffers/LinearHeap.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/driver/VgaDriver.h"
#include "vga/driver/VgaSystemDriver.h"
#include "vga/buffers/VideoMemoryMap.h"

namespace {

using test::DDrawInterposer;

// Allocates, inquires and frees buffers through the core's own calls, which reach the linked
// driver through the decoder set in SetUp. The base fixture holds one system and frees it in
// TearDown. One derived fixture installs the DirectDraw interposer and leaves opening the system
// to the test; the other opens the system itself and gives the driver a 4 MB heap. What a test
// fakes has to be in place before the system is opened. Leaks are found by comparing the counts of
// core buffers and live surfaces with those taken earlier.
constexpr long kImage = 0x4;
constexpr long kVideoMemory = 0x80000;
constexpr long kOverlay = 0x40000000;
constexpr long kFlipChain = 0x10000000;
constexpr long kYuy2 = 0x1C00;
constexpr long kBgr32 = 0x1100;
// Given to item 2053 this turns DirectDraw off, after which video memory comes from the heap.
constexpr long kValueEnable = -9997;

class VgaBufferDeviceTest : public test::LinkedDriverTest {
protected:
    void SetUp() override {
        test::LinkedDriverTest::SetUp();
        // Connects the core to the driver, so it has to happen before CoreSysAlloc.
        QorTestSetDecoder(&QDVgaCommandDecoder);
    }
    void TearDown() override {
        // The system is freed while the decoder is still set, since the core needs it to reach the
        // driver. A test that frees the system itself must set system_ to 0, or it would be freed
        // twice.
        if (system_ != 0) {
            CoreSysFree(system_);
            system_ = 0;
        }
        QorTestSetDecoder(nullptr);
        test::LinkedDriverTest::TearDown();
    }

    // The VGA system, made behind whatever seams the test set up before.
    void OpenSystem() {
        // A failed ASSERT leaves only this method; the calling test runs on with system_ as it is.
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));
        ASSERT_NE(nullptr, DriverSingleton);
    }
    // Returns 0 when no buffer was made; the reason is then read with Error.
    long Alloc(long bands, long sizeX, long sizeY, long attribute) {
        return test::AllocBands(system_, bands, sizeX, sizeY, test::DibRequest(attribute));
    }
    long Child(long parent, long offsetX, long offsetY, long sizeX, long sizeY) {
        return test::Child2d(parent, offsetX, offsetY, sizeX, sizeY);
    }
    static long Inquire(long buffer, long item) { return test::InquireBuffer(buffer, item); }
    // The words start as 0, so an inquiry that writes nothing cannot be told from an answer of 0.
    long InquireSystem(long item) const {
        int32_t words[2] = {0, 0};
        CoreSysInquire(system_, item, words);
        return words[0];
    }
    // Fetching also takes the error away, so a second call reports 0 unless something failed in
    // between. Tests use this to clear an expected error.
    static long Error() { return test::FetchPendingError(); }
    // The core's id is translated to the driver's own number first; the two are not
    // interchangeable.
    VgaSystem* System() const { return DriverSingleton->FindSystem(qor::LocalSystemOf(system_)); }
    // The driver's record of a buffer the core names.
    VgaBufferRecord* Record(long id) const {
        // The record is the driver's and must not be used once the buffer is freed.
        return static_cast<VgaBufferRecord*>(System()->GetBuffer(qor::LocalNumberOf(id)));
    }
    long OverFlipChain(long attribute, const uint32_t* word) {
        // Starts as -1, so the 0 that tests expect for a refusal must have been written by the
        // call.
        long id = -1;
        CoreBufCreateOnMemory(system_, 3, 64, 32, 8, test::DibRequest(attribute), static_cast<long>(0x88000000u), 0,
                              word, &id);
        return id;
    }

    long system_ = 0;
};

class VgaSurfaceBufferTest : public VgaBufferDeviceTest {
protected:
    void SetUp() override {
        VgaBufferDeviceTest::SetUp();
        // Installed before any system exists, so the driver's DirectDraw calls go through it from
        // the start. Tests add their own settings between this and OpenSystem.
        interposer_.reset(new DDrawInterposer());
        ASSERT_TRUE(interposer_->Installed());
        interposer_->AddOverlayCaps(1, 1000, 16000);
        interposer_->MakeVideoMemoryInSystemMemory();
        surfacesBefore_ = DDrawInterposer::LiveSurfaces();
        buffersBefore_ = QorTestBufferCount();
    }
    void TearDown() override {
        // The order matters: the base frees the system and with it the remaining surfaces, then
        // the count is compared, and the interposer goes last because the surfaces were made
        // through it.
        VgaBufferDeviceTest::TearDown();
        EXPECT_EQ(surfacesBefore_, DDrawInterposer::LiveSurfaces()) << "a surface was leaked";
        interposer_.reset();
    }

    std::unique_ptr<DDrawInterposer> interposer_;
    int surfacesBefore_ = 0;
    long buffersBefore_ = 0;
};

TEST_F(VgaSurfaceBufferTest, AYuy2OverlayHoldsTheAdaptersOverlayUntilFreed) {
    OpenSystem();
    // Item 3200 follows the overlay's use: 0 before, 1 while the buffer holds it, 0 after the
    // free.
    EXPECT_EQ(0, InquireSystem(3200));
    const long id = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kYuy2);
    ASSERT_NE(0, id) << Error();
    EXPECT_EQ(0x44AA1C00, Inquire(id, 1010));
    EXPECT_EQ(1, InquireSystem(3200));
    EXPECT_EQ(0, Inquire(id, 5076)) << "no back buffers outside a flip chain";
    EXPECT_EQ(1, CoreBufFree(id));
    EXPECT_EQ(0, InquireSystem(3200));
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaSurfaceBufferTest, AYv12OverlayOfOddHeightHasNeutralChromaAfterItsLuma) {
    OpenSystem();
    const long id = Alloc(1, 640, 481, kImage | kOverlay | kVideoMemory);
    ASSERT_NE(0, id) << Error();
    // The pitch is asked for because rows may be wider than 640 bytes, and the chroma begins after
    // 481 whole rows.
    const long pitch = Inquire(id, 0x08000000);
    ASSERT_GE(pitch, 640);
    const uint8_t* chroma =
        reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Inquire(id, 0x80000000))) +
        481 * pitch;
    long wrong = 0;
    // Two chroma planes at half width and half height, rounded up to 241 rows, fill 241 rows of
    // full pitch together. At a pitch of 640 that is 154240 bytes. Rounding down to 240 would
    // leave the last row unchecked.
    for (long i = 0; i < 241 * pitch; ++i) {
        // Adds 1 for each byte that differs, so a bad plane gives one failure with a count instead
        // of thousands.
        wrong += chroma[i] != 128;
    }
    EXPECT_EQ(0, wrong) << "bytes of the 241 chroma rows that are not 128";
    EXPECT_EQ(1, CoreBufFree(id));
}

TEST_F(VgaSurfaceBufferTest, AFlipChainGivesEachBackBufferACoreBuffer) {
    OpenSystem();
    const long id = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kFlipChain | kYuy2);
    ASSERT_NE(0, id) << Error();
    const long back0 = Inquire(id, 5076);
    const long back1 = Inquire(id, 5077);
    EXPECT_NE(0, back0);
    EXPECT_NE(0, back1);
    EXPECT_NE(back0, back1);
    QorTestBufferInfo info{};
    // The core itself must know the back buffer, as the driver's number alone would not let a
    // caller use it.
    ASSERT_EQ(1, QorTestGetBufferInfo(back0, &info));
    EXPECT_NE(Inquire(id, 0x80000000), static_cast<long>(reinterpret_cast<uintptr_t>(info.band[0])))
        << "a back buffer is not the front's memory";
    EXPECT_EQ(1, CoreBufFree(id));
    EXPECT_NE(1, QorTestGetBufferInfo(back0, &info)) << "back buffers go with the chain";
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaSurfaceBufferTest, AFlipChainWhoseBackBufferTheCoreRefusesIsNotMade) {
    OpenSystem();
    const long surfaces = test::DDrawInterposer::LiveSurfaces();
    // Lets the core refuse the next creation on given memory, the call that gives a back buffer
    // its core buffer.
    QorTestInjectFailure("CoreBufCreateOnMemory", 1, QOR_STANDIN_ERROR_INJECTED);
    const long id = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kFlipChain | kYuy2);
    // Disarmed at once, so that an injection not used up cannot strike the second chain below.
    QorTestInjectFailure("CoreBufCreateOnMemory", 0, 0);
    EXPECT_EQ(0, id);
    EXPECT_EQ(QOR_STANDIN_ERROR_INJECTED * 10, Error()) << "the core's reason reaches the caller";
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
    EXPECT_EQ(surfaces, test::DDrawInterposer::LiveSurfaces()) << "the chain is released";
    // The overlay is free again: the same chain can be made at once.
    const long again = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kFlipChain | kYuy2);
    ASSERT_NE(0, again) << Error();
    EXPECT_EQ(1, CoreBufFree(again));
}

// The newer chips' display driver hears of every video-memory surface through a command
// surface of its own format; whatever it answers, the command surface never outlives the call.
TEST_F(VgaSurfaceBufferTest, TheNewerChipsHearOfVideoMemorySurfacesAndNothingLeaks) {
    // Makes the adapter report one of the newer chips, which is what brings the notifications
    // about.
    interposer_->ReportDeviceIds(chip_ids::kMakerVendor, chip_ids::kPvkK);
    interposer_->MakeFourCcAsRgb16(MAKEFOURCC('O', 'S', 'T', '0'));
    OpenSystem();
    const struct {
        const char* what;
        int failingCall;  // DDrawInterposer::SurfaceCall, 0 for none (the notification's
                          // blit comes first: the buffer's own Lock precedes it)
        int blts;         // reaching the command surface at the allocation
    } cases[] = {
        {"heard", 0, 2},
        {"a blit fails", DDrawInterposer::kBlt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Blits are counted from here, because the interposer's counter runs on across the cases.
        const int blts = interposer_->SurfaceCalls(DDrawInterposer::kBlt);
        // The failure is limited to one blit on an offscreen surface in video memory. The
        // allocation must still succeed, as a failed notification does not cost the buffer.
        if (c.failingCall != 0) {
            interposer_->FailSurfaceCall(c.failingCall, DDERR_GENERIC,
                                         DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, 1);
        }
        const int live = DDrawInterposer::LiveSurfaces();
        const long id = Alloc(3, 64, 32, kImage | kVideoMemory | 0x800000 | kBgr32);
        ASSERT_NE(0, id) << Error();
        // One more surface than before means the command surface is already gone when the
        // allocation returns.
        EXPECT_EQ(live + 1, DDrawInterposer::LiveSurfaces()) << "only the buffer's surface";
        if (c.failingCall == 0) {
            EXPECT_EQ(blts + c.blts, interposer_->SurfaceCalls(DDrawInterposer::kBlt));
        }
        EXPECT_EQ(1, CoreBufFree(id));
        EXPECT_EQ(live, DDrawInterposer::LiveSurfaces());
    }
    // A buffer in system memory is the driver's business only.
    const int blts = interposer_->SurfaceCalls(DDrawInterposer::kBlt);
    // Takes 0x100000 in place of kVideoMemory, which puts the surface in system memory; the blit
    // count must then stand still.
    const long host = Alloc(3, 64, 32, kImage | 0x800000 | 0x100000 | kBgr32);
    ASSERT_NE(0, host) << Error();
    EXPECT_EQ(1, CoreBufFree(host));
    EXPECT_EQ(blts, interposer_->SurfaceCalls(DDrawInterposer::kBlt));
}

TEST_F(VgaSurfaceBufferTest, FreeingTheSystemReleasesBuffersOfEveryKind) {
    OpenSystem();
    const uint32_t heapBase = 0xC0000000u;
    VideoMemoryMap::Layout layout;
    layout.boardCount = 1;
    layout.boards[0].frameBuffer = heapBase;
    layout.boards[0].videoMemory = 1u << 20;
    layout.boards[0].headCount = 1;
    // The driver takes the map over; the test neither keeps nor deletes it.
    DriverSingleton->ReplaceVideoMemoryMap(new VideoMemoryMap(layout));
    // Gives the made-up physical range host memory, without which the heap's buffers would have no
    // address to work on.
    ASSERT_NE(nullptr, QorTestMapPhysical(heapBase, 1u << 20, nullptr));
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);

    const long overlay = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kYuy2);
    const long chain = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kFlipChain | kYuy2);
    const long offscreen = Alloc(3, 64, 32, kImage | kVideoMemory | 0x800000 | kBgr32);
    const long dib = Alloc(1, 64, 64, kImage);
    for (long id : {overlay, chain, offscreen, dib}) {
        ASSERT_NE(0, id) << Error();
    }
    // Children of a surface, a DIB and a heap block, and a child of a child, are all left for
    // CoreSysFree to release.
    ASSERT_NE(0, Child(offscreen, 8, 8, 16, 16)) << Error();
    ASSERT_NE(0, Child(Child(dib, 0, 0, 32, 32), 1, 1, 8, 8)) << Error();
    // Comes after the surface buffers on purpose: from here on video memory is taken from the
    // heap, so the buffer below is of another kind than those above.
    ASSERT_EQ(1, CoreSysControl(system_, 2053, kValueEnable));
    const long heap = Alloc(1, 256, 256, kImage | kVideoMemory);
    ASSERT_NE(0, heap) << Error();
    ASSERT_NE(0, Child(heap, 16, 16, 32, 32)) << Error();
    CoreBufControl(dib, 5041, 0.0);
    // Guards the check after the free, which would also hold if nothing had been allocated.
    EXPECT_GT(QorTestBufferCount(), buffersBefore_);

    EXPECT_EQ(1, CoreSysFree(system_));
    // Keeps TearDown from freeing the system a second time.
    system_ = 0;
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
    EXPECT_EQ(surfacesBefore_, DDrawInterposer::LiveSurfaces());
    if (gdi != 0) {  // Wine limit: GR_GDIOBJECTS answers 0 there, and the check bites elsewhere
        EXPECT_EQ(gdi, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    }
}

// A buffer over a flip chain takes the chain over: only one this driver made, that still
// exists and that no buffer holds.
TEST_F(VgaSurfaceBufferTest, AFlipChainIsTakenOverOnlyWhenLiveAndHeldByNoBuffer) {
    OpenSystem();
    const long chainWord = kImage | kOverlay | kVideoMemory | kFlipChain | kYuy2;
    const DWORD caps = DDSCAPS_VIDEOMEMORY | DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // Made directly, so at first no buffer holds it. The buffer that takes it over also takes
    // ownership, which is why it is not deleted here.
    DDrawSurface* chain = new DDrawSurface(System()->Device(), caps, 64, 32, 16, 0x54AA1C00,
                                           false, nullptr, true);
    ASSERT_TRUE(chain->Ok());
    // The chain is handed to the core as its address in a 32-bit word, which works only where
    // pointers have 32 bits.
    const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain));
    const long taken = OverFlipChain(chainWord, &word);
    ASSERT_NE(0, taken) << Error();
    EXPECT_EQ(chain, Record(taken)->surface_);
    EXPECT_EQ(static_cast<long>(reinterpret_cast<uintptr_t>(chain->HostAddress())),
              Inquire(taken, 0x80000000));

    // A chain that the driver made for its own buffer counts as held too, just like one taken
    // over.
    const long own = Alloc(3, 64, 32, chainWord);
    ASSERT_NE(0, own) << Error();
    const uint32_t ownWord =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Record(own)->surface_));
    const int live = DDrawInterposer::LiveSurfaces();
    for (const uint32_t* held : {&word, &ownWord}) {
        EXPECT_EQ(0, OverFlipChain(chainWord, held));
        EXPECT_EQ(2230, Error());
    }
    // The refusals must neither release the held chains nor leave new surfaces behind.
    EXPECT_EQ(live, DDrawInterposer::LiveSurfaces());
    EXPECT_EQ(1, CoreBufFree(taken));  // the chain goes with the buffer that took it
    // The word still holds the address of the deleted chain, so the driver has to recognise it by
    // address and must not read the object.
    EXPECT_EQ(0, OverFlipChain(chainWord, &word)) << "a freed chain";
    EXPECT_EQ(2230, Error());
    EXPECT_EQ(1, CoreBufFree(own));
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaSurfaceBufferTest, WineRefusingTheCommandSurfaceCostsTheBufferNothing) {
    // Reports a newer chip but, unlike the test above, does not have the command surface's format
    // replaced, so Wine refuses that surface. The buffer is made all the same, and no error is
    // left for the caller.
    interposer_->ReportDeviceIds(chip_ids::kMakerVendor, chip_ids::kPvkL);
    OpenSystem();
    const long id = Alloc(3, 64, 32, kImage | kOverlay | kVideoMemory | kYuy2);
    ASSERT_NE(0, id) << Error();
    EXPECT_EQ(0, Error());
    EXPECT_EQ(1, CoreBufFree(id));
    EXPECT_EQ(0, Error());
}

class VgaHeapBufferTest : public VgaBufferDeviceTest {
protected:
    static constexpr uint32_t kHeapBase = 0xC0000000u;
    static constexpr uint32_t kFourMb = 4u << 20;

    void SetUp() override {
        VgaBufferDeviceTest::SetUp();
        // Unlike the surface fixture this opens the system at once, because the map can be
        // replaced only once the driver exists.
        OpenSystem();
        // A map that pairs no adapter: its first entry, the one the system's adapter index
        // names, is a board of its own whose 4 MB are all heap.
        VideoMemoryMap::Layout layout;
        layout.boardCount = 1;
        layout.boards[0].frameBuffer = kHeapBase;
        layout.boards[0].videoMemory = kFourMb;
        layout.boards[0].headCount = 1;
        DriverSingleton->ReplaceVideoMemoryMap(new VideoMemoryMap(layout));
        // Borrowed from the map, so it is valid only as long as the driver keeps this map.
        heap_ = DriverSingleton->GetVideoMemoryMap()->GetHeap(0);
        ASSERT_NE(nullptr, heap_);
        // Checks that the layout really became a heap over the whole board; the block numbers in
        // the tests rely on this base and size.
        ASSERT_EQ(kHeapBase, heap_->Base());
        ASSERT_EQ(kFourMb, heap_->Size());
        ASSERT_NE(nullptr, QorTestMapPhysical(kHeapBase, kFourMb, nullptr));
        // Video memory without DirectDraw is the heap's.
        ASSERT_EQ(1, CoreSysControl(system_, 2053, kValueEnable));
        buffersBefore_ = QorTestBufferCount();
    }
    void TearDown() override {
        VgaBufferDeviceTest::TearDown();
        EXPECT_EQ(buffersBefore_, QorTestBufferCount());
    }

    // A Q_MONO8 heap block of width x height bytes.
    long Block(long width, long height) { return Alloc(1, width, height, kImage | kVideoMemory); }
    // The address comes back as a signed 32-bit long: 0xC0000000 reads as -1073741824. Expected
    // addresses are therefore cast to long as well.
    static long Physical(long id) { return Inquire(id, 0x40000000); }

    LinearHeap* heap_ = nullptr;
    long buffersBefore_ = 0;
};

TEST_F(VgaHeapBufferTest, BlocksAreTakenFirstFitAndAFreedRunIsReused) {
    // A block has 65536 bytes and a buffer takes whole blocks, so 100000 bytes use two and leave
    // the rest of the second unused.
    const long first = Block(1000, 100);  // 100000 bytes: blocks 0 and 1
    ASSERT_NE(0, first) << Error();
    EXPECT_EQ(0x042C0280, Inquire(first, 1010));
    EXPECT_EQ(long(kHeapBase), Physical(first));
    EXPECT_EQ(1000, Inquire(first, 0x08000000));
    const long third = Block(256, 256);  // 65536 bytes: block 2
    ASSERT_NE(0, third);
    EXPECT_EQ(long(kHeapBase + 0x20000), Physical(third));
    // The buffer's host memory is the block's, as the core maps it.
    EXPECT_EQ(long(reinterpret_cast<uintptr_t>(QorTestPhysicalToHost(kHeapBase + 0x20000))),
              Inquire(third, 0x80000000));

    EXPECT_EQ(1, CoreBufFree(first));
    // Exactly the two blocks that the first buffer gave back. The third buffer still holds block
    // 2, so the run must fit without a byte to spare.
    const long again = Block(512, 256);  // 131072 bytes
    ASSERT_NE(0, again);
    EXPECT_EQ(long(kHeapBase), Physical(again));
    EXPECT_EQ(0, Error());
    EXPECT_EQ(1, CoreBufFree(again));
    EXPECT_EQ(1, CoreBufFree(third));
    EXPECT_EQ(LinearHeap::kFree, heap_->BlockState(0));
}

TEST_F(VgaHeapBufferTest, AnExhaustedHeapAndARefusingCoreEndWithoutAnErrorOrALostBlock) {
    // 2048 x 2016 is 4128768 bytes, 63 times 65536, out of 64 blocks. The next request needs two
    // blocks and finds one.
    const long most = Block(2048, 2016);  // 63 blocks: all but the last
    ASSERT_NE(0, most) << Error();
    // The driver answers such a command as done: the core then holds no error.
    EXPECT_EQ(0, Block(2048, 64));
    EXPECT_EQ(0, Error()) << "an exhausted heap falls back to host memory elsewhere";

    // This time a block is free, and the failure comes later, when the core is asked for the
    // buffer. The driver must give the block back.
    QorTestInjectFailure("CoreBufCreateOnMemory", 1, QOR_STANDIN_ERROR_INJECTED);
    EXPECT_EQ(0, Block(256, 256));
    // Takes the injected error away so that it does not show up in later checks.
    Error();
    EXPECT_EQ(LinearHeap::kFree, heap_->BlockState(63)) << "the refused buffer's block is back";
    // The same request succeeds now and lands in block 63, which proves the block can be used
    // again and is not merely marked free.
    const long last = Block(256, 256);
    ASSERT_NE(0, last);
    EXPECT_EQ(long(kHeapBase + 63 * 0x10000), Physical(last));
    EXPECT_EQ(1, CoreBufFree(last));
    EXPECT_EQ(1, CoreBufFree(most));
}

// A free refused because a display uses the buffer, or one of its children, takes nothing
// away: every core buffer stays, and transfers go on working.
TEST_F(VgaBufferDeviceTest, ARefusedFreeLeavesEveryBufferWithItsCoreBuffer) {
    OpenSystem();
    const long buffersBefore = QorTestBufferCount();
    const long parent = Alloc(1, 64, 64, kImage);
    ASSERT_NE(0, parent) << Error();
    const long child = Child(parent, 0, 0, 16, 16);
    const long other = Child(parent, 16, 16, 16, 16);
    ASSERT_NE(0, child);
    ASSERT_NE(0, other);
    const struct {
        const char* what;
        long freed, inUse;
        // A pointer to a member lets each case name the use mark it sets, so one loop covers both
        // kinds of use.
        long VgaBufferRecord::*mark;
        long error;
    } cases[] = {
        {"overlay buffer", child, child, &VgaBufferRecord::overlayUse_, 9061},
        {"parent of an overlay buffer", parent, child, &VgaBufferRecord::overlayUse_, 9061},
        {"parent of a flicker-free buffer", parent, other, &VgaBufferRecord::flickerFreeUse_, 9062},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The mark is set by hand in place of a real display. It sits on the buffer in use, which
        // may be a child of the one being freed.
        Record(c.inUse)->*c.mark = 1;
        CoreBufFree(c.freed);
        // Reading the error also clears it, so the transfers below start without one.
        EXPECT_EQ(c.error, Error());
        // Must be taken back before the next case and the final free, or these would be refused as
        // well.
        Record(c.inUse)->*c.mark = 0;
        // All three buffers are tried after each refusal, because a free that stopped halfway
        // could have taken a sibling's core buffer.
        for (long id : {parent, child, other}) {
            EXPECT_NE(0, Inquire(id, 5020)) << id;
            uint8_t data[4] = {1, 2, 3, 4};
            CoreBufTransferRectB(id, 0, 0, 2, 2, data);
            EXPECT_EQ(0, Error()) << id;
        }
    }
    // The children are not freed one by one: freeing the parent takes them along, as the buffer
    // count shows.
    EXPECT_EQ(1, CoreBufFree(parent));
    EXPECT_EQ(0, Error());
    EXPECT_EQ(buffersBefore, QorTestBufferCount());
}

// Children of DIBs lie in their parent's rows as GDI stores them.
TEST_F(VgaBufferDeviceTest, AChildStartsFromTheParentsFirstStoredRow) {
    const struct {
        const char* what;
        bool stretchesTopDown;
        // Stored rows between the start of the parent's memory and the child's lowest address. The
        // child covers rows 10 to 29 of 100; stored bottom-up, row 29 lies at 99 - 29 = 70, stored
        // top-down, row 10 lies at 10.
        long rowsIn;
    } cases[] = {
        {"bottom-up parent", false, 70},
        {"top-down parent", true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the system and anew for each case, so the driver meets this case's answers
        // when it starts. Without a scripted answer the parent is bottom-up.
        test::ScriptedDisplayDriver display;
        if (c.stretchesTopDown) {
            const DWORD flags = QDI_STRETCHDIB | QDI_SETDIBITS;
            // Answers the query by copying the flags into the caller's output and returning 1. The
            // flags are captured by value, so the handler does not depend on this block's
            // variables.
            const test::ScriptedDisplayDriver::Handler handler =
                [flags](const void*, int, void* output, int) {
                    std::memcpy(output, &flags, sizeof(flags));
                    return 1;
                };
            display.Answer(QUERYDIBSUPPORT, handler);
        }
        OpenSystem();
        const long parent = Alloc(1, 64, 100, kImage);
        ASSERT_NE(0, parent) << Error();
        // The mask keeps the two attribute bits for the row order, and exactly one of them must be
        // set.
        EXPECT_EQ(c.stretchesTopDown ? 0x04000000 : 0x00010000, Inquire(parent, 1010) & 0x04010000);
        const long child = Child(parent, 4, 10, 16, 20);
        ASSERT_NE(0, child) << Error();
        // A row has 64 bytes, a multiple of four, so the DIB adds no padding. The child starts 70
        // * 64 + 4 = 4484 bytes in when bottom-up and 10 * 64 + 4 = 644 when top-down.
        EXPECT_EQ(Inquire(parent, 0x80000000) + c.rowsIn * 64 + 4, Inquire(child, 0x80000000));
        EXPECT_EQ(1, CoreSysFree(system_));
        system_ = 0;
        // The next case's display driver is asked by a new driver.
        if (DriverSingleton != nullptr) {
            driver.FetchErrorModule();
        }
        ASSERT_EQ(nullptr, DriverSingleton);
    }
}

}  // namespace
