// A keying display of the live engine on Wine, which has no overlay: a DirectDraw interposer
// with overlay caps and the maker's ids, video memory in system memory, every UpdateOverlay of
// an overlay surface answered DD_OK, physical addresses mapped onto the host addresses they
// are, and qor.ini's AssociatedVgaBufferInVideoMemoryEnabled=0 keeping the display buffer an
// ordinary one. A test decoder in front of the driver records the rectangle pairs sent with
// control 3185 and answers chosen items of L (the library display).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <ddraw.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "command/ParamStream700.h"
#include "live/LiveFixture.h"
#include "standins/core/app/CommandPacket.h"
#include "support/DDrawInterposer.h"
#include "support/QorIniFile.h"

namespace test {

// One control 3185 as the slot display received it, and what it wrote back.
struct SentPair {
    long display;
    int32_t words[8];
    int32_t answer;
};

// What the decoder in front of the driver does: answers chosen items of one display and
// records every rectangle pair.
struct PairScript {
    std::mutex lock;
    long display = 0;
    std::map<long, long> answers;
    std::vector<SentPair> pairs;
};
inline PairScript g_pairScript;

inline void __stdcall PairScriptDecoder(void* data) {
    const auto* header = static_cast<const PacketHeader700*>(data);
    ParamStream700 view(0, 0);
    view.AttachPacket(data);
    const uint32_t code = header->FunctionCode & 0xFFFF;
    if (code != qor::kOpDispInquire && code != qor::kOpDispControl) {
        QDVgaCommandDecoder(data);
        return;
    }
    const long display = qor::MakeLibraryId(qor::kTypeVga, static_cast<long>(header->SystemId),
                                            qor::kKindDisplay, view.GetId(0));
    const long item = view.GetInt(1);
    if (code == qor::kOpDispInquire) {
        long answer = 0;
        bool scripted = false;
        {
            std::lock_guard<std::mutex> hold(g_pairScript.lock);
            auto found = g_pairScript.answers.find(item);
            scripted = display == g_pairScript.display && found != g_pairScript.answers.end();
            answer = scripted ? found->second : 0;
        }
        if (!scripted) {
            QDVgaCommandDecoder(data);
            return;
        }
        const uint32_t at = view.GetAddress(2);
        if (at != 0) {
            *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(at)) = static_cast<int32_t>(answer);
        }
        view.SetStatus(1);
        return;
    }
    if (item != 3185) {
        QDVgaCommandDecoder(data);
        return;
    }
    auto* words = reinterpret_cast<int32_t*>(
        static_cast<uintptr_t>(static_cast<uint32_t>(view.GetInt(2))));
    SentPair sent{display, {}, 0};
    if (words != nullptr) {
        std::memcpy(sent.words, words, sizeof(sent.words));
    }
    QDVgaCommandDecoder(data);
    if (words != nullptr) {
        sent.answer = words[0];
        std::lock_guard<std::mutex> hold(g_pairScript.lock);
        g_pairScript.pairs.push_back(sent);
    }
}

inline std::vector<SentPair> TakePairs() {
    std::lock_guard<std::mutex> hold(g_pairScript.lock);
    std::vector<SentPair> taken;
    taken.swap(g_pairScript.pairs);
    return taken;
}

inline void Answer(long item, long value) {
    std::lock_guard<std::mutex> hold(g_pairScript.lock);
    g_pairScript.answers[item] = value;
}

// A pair as "source | destination", each left, top, right, bottom.
inline std::string Words(const int32_t* words) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
        text += (i == 0 ? "" : i == 4 ? " | " : ", ") + std::to_string(words[i]);
    }
    return text;
}

// The LUT of a palette desktop: the system colours at both ends black and white, a ramp
// between, and the key index mapped to the colour the system palette holds there.
inline void ExpectKeyLut(const uint8_t* lut, long key, COLORREF colour) {
    const uint8_t parts[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        for (long i = 0; i < 256; ++i) {
            const uint8_t got = lut[band * 256 + i];
            if (i == key) {
                EXPECT_EQ(parts[band], got) << i;
            } else if (i < 10) {
                EXPECT_EQ(0, got) << i;
            } else if (i > 245) {
                EXPECT_EQ(255, got) << i;
            } else {
                EXPECT_NEAR((i - 10) * 255.0 / 235.0, got, 1.0) << i;
            }
        }
    }
}

// The colour that the system palette holds at `index` (a palette desktop's).
inline COLORREF SystemColour(long index) {
    HDC screen = GetDC(nullptr);
    PALETTEENTRY entry = {};
    EXPECT_EQ(1u, GetSystemPaletteEntries(screen, static_cast<UINT>(index), 1, &entry));
    ReleaseDC(nullptr, screen);
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

class KeyingDisplayFixture : public LiveFixture {
protected:
    void SetUp() override {
        LiveFixture::SetUp();
        ASSERT_TRUE(ini_.Remove());
        std::lock_guard<std::mutex> hold(g_pairScript.lock);
        g_pairScript.display = 0;
        g_pairScript.answers.clear();
        g_pairScript.pairs.clear();
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> hold(g_pairScript.lock);
            g_pairScript.display = 0;
        }
        if (display_ != 0) {
            EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
            display_ = 0;
        }
        for (long buffer : buffers_) {
            EXPECT_EQ(1, CoreBufFree(buffer));
        }
        buffers_.clear();
        LiveFixture::TearDown();
        interposer_.reset();
        if (mapped_) {
            QorTestUnmapPhysical(0x10000);
            mapped_ = false;
        }
        ini_.Remove();
    }

    // A keying display behind a DirectDraw with overlays on the maker's chip, whose physical
    // addresses read as the host addresses they are.
    void OpenKeyingDisplay(QorIniFile::Keys keys = {}) {
        keys.push_back({"AssociatedVgaBufferInVideoMemoryEnabled", "0"});
        ini_.Write(keys);
        interposer_.reset(new DDrawInterposer(GetModuleHandleA(nullptr)));
        ASSERT_TRUE(interposer_->Installed());
        interposer_->AddOverlayCaps(1, 1000, 8000);
        interposer_->ReportDeviceIds(0x1E3D, 0x0540);
        interposer_->MakeVideoMemoryInSystemMemory();
        interposer_->FailSurfaceCall(DDrawInterposer::kUpdateOverlay, DD_OK, DDSCAPS_OVERLAY, -1);
        ASSERT_NE(nullptr,
                  QorTestMapPhysical(0x10000, 0x7FFE0000, reinterpret_cast<void*>(0x10000)));
        mapped_ = true;
        OpenSystem();
        QorTestSetDecoder(&PairScriptDecoder);
        const qor::app::DisplayAllocation made =
            driver.AllocDisplay(local_, "M_DEFAULT", 0x10000000, 0x2);
        ASSERT_NE(0, made.id) << DriverError()[0];
        display_ = made.id;
        ASSERT_EQ(0x01000002, Inquire(1012)) << "a keying display";
        library_ = Inquire(3017);
        ASSERT_NE(0, library_);
        std::lock_guard<std::mutex> hold(g_pairScript.lock);
        g_pairScript.display = library_;
    }

    long Inquire(long item) const {
        int32_t value[2] = {0, 0};
        driver.InquireDisplay(local_, display_, item, value);
        return value[0];
    }
    static long Item(long display, long item) {
        int32_t value[4] = {0, 0, 0, 0};
        CoreDispInquire(display, item, value);
        return value[0];
    }
    long SlotDisplay() const { return System()->Surfaces().GetSlotDisplay(library_); }
    static std::string AdapterSystem() {
        return Hex(static_cast<long>(GetAdapterList()->AdapterSystem(0)));
    }
    // `width` bytes of row y of the overlay's memory, through the mapped view of inquiry 3014;
    // empty without that view.
    std::vector<uint8_t> OverlayRow(long y, long width = 64) const {
        const long view = Inquire(3014);
        if (view == 0) {
            return {};
        }
        const auto* host = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(
            static_cast<uint32_t>(CoreBufInquire(view, static_cast<long>(0x80000000u), nullptr))));
        const long pitch = CoreBufInquire(view, 0x08000000, nullptr);
        if (host == nullptr) {
            return {};
        }
        return std::vector<uint8_t>(host + y * pitch, host + y * pitch + width);
    }
    // L's image rectangle as left, top, right, bottom.
    std::vector<int32_t> ImageEdges() const {
        const long x = Item(library_, 3111), y = Item(library_, 3112);
        return {static_cast<int32_t>(x), static_cast<int32_t>(y),
                static_cast<int32_t>(x + Item(library_, 3113)),
                static_cast<int32_t>(y + Item(library_, 3114))};
    }
    static void ExpectPair(const SentPair& sent, std::vector<int32_t> source,
                           std::vector<int32_t> destination) {
        std::vector<int32_t> expected = source;
        expected.insert(expected.end(), destination.begin(), destination.end());
        EXPECT_EQ(Words(expected.data()), Words(sent.words));
    }

    QorIniFile ini_;
    std::unique_ptr<DDrawInterposer> interposer_;
    bool mapped_ = false;
    long display_ = 0;
    long library_ = 0;
    // Buffers of the test, freed after the display.
    std::vector<long> buffers_;
};

}  // namespace test
