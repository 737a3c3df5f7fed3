// The DirectDraw pixel-format maps: driver format words to the pixel formats that surfaces are
// made with, and surface descriptions back to BufferAttribute words.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "vga/ddraw/DDrawSurface.h"

namespace {

// Builds the input of the description map. The structure is zeroed first, so a field the tests
// don't name reads as 0 and not as stack garbage. dwFlags declares just the pixel format and the
// caps as valid; there is no width, height or pitch, so the map has to find its word from those
// two parts.
DDSURFACEDESC Describe(DWORD flags, DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD caps) {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_PIXELFORMAT | DDSD_CAPS;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = flags;
    desc.ddpfPixelFormat.dwRGBBitCount = bits;
    desc.ddpfPixelFormat.dwRBitMask = red;
    desc.ddpfPixelFormat.dwGBitMask = green;
    desc.ddpfPixelFormat.dwBBitMask = blue;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

TEST(DDrawFormatTest, SurfaceDescriptionsGiveAttributeWords) {
    constexpr DWORD kVideo = DDSCAPS_VIDEOMEMORY | DDSCAPS_OFFSCREENPLAIN;
    constexpr DWORD kOverlay = DDSCAPS_VIDEOMEMORY | DDSCAPS_OVERLAY;
    struct Case {
        DDSURFACEDESC desc;
        uint32_t word;
    };
    // The words can be read by comparing rows. DDSCAPS_COMPLEX adds 0x10000000 (0x04AA1180 becomes
    // 0x14AA1180), an overlay adds 0x40000000 and loses 0x80 (0x04AA0780 becomes 0x44AA0700), and
    // system memory swaps the upper half for 0x0692. The FOURCC and alpha rows give 0 for the
    // whole word, placement included, unlike the row with unknown masks.
    const Case cases[] = {
        {Describe(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, kVideo), 0x04AA1180},
        {Describe(DDPF_RGB, 32, 0xFF000000, 0xFF0000, 0xFF00, kVideo), 0x04AA1280},
        {Describe(DDPF_RGB, 32, 0xFF00, 0xFF0000, 0xFF000000, kVideo), 0x04AA0980},
        {Describe(DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, kVideo), 0x04AA0A80},
        {Describe(DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, kVideo), 0x04AA1080},
        {Describe(DDPF_RGB, 24, 0xFF, 0xFF00, 0xFF0000, kVideo), 0x04AA0880},
        {Describe(DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, kVideo), 0x04AA0680},
        {Describe(DDPF_RGB, 16, 0x3E, 0x7C0, 0xF800, kVideo), 0x04AA0E80},
        {Describe(DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, kVideo), 0x04AA0780},
        {Describe(DDPF_RGB, 16, 0x1F, 0x7E0, 0xF800, kVideo), 0x04AA0F80},
        {Describe(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, kVideo), 0x04AC0280},
        {Describe(DDPF_RGB | DDPF_PALETTEINDEXED1, 1, 0, 0, 0, kVideo), 0x04AC0180},
        {Describe(DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, kOverlay), 0x44AA0700},
        {Describe(DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, kOverlay | DDSCAPS_COMPLEX), 0x54AA0700},
        {Describe(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, kVideo | DDSCAPS_COMPLEX), 0x14AA1180},
        {Describe(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, DDSCAPS_SYSTEMMEMORY), 0x06921100},
        // Masks the driver does not know keep only the placement bits.
        {Describe(DDPF_RGB, 16, 0xF00, 0xF0, 0xF, DDSCAPS_SYSTEMMEMORY), 0x06920000},
        {Describe(DDPF_FOURCC, 0, 0, 0, 0, kOverlay), 0},
        {Describe(DDPF_RGB | DDPF_ALPHAPIXELS | DDPF_ALPHA, 32, 0xFF0000, 0xFF00, 0xFF, kVideo), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags " << c.desc.ddpfPixelFormat.dwFlags
                                        << " bits " << c.desc.ddpfPixelFormat.dwRGBBitCount
                                        << " caps " << c.desc.ddsCaps.dwCaps);
        EXPECT_EQ(c.word, DDPixelFormatToFormat(c.desc));
    }
    // The masks and the bit count stay filled in while the DDSD_PIXELFORMAT flag is taken away.
    // The map must go by the flag and answer 0, even though the same description with the flag
    // gives 0x04AA1180.
    DDSURFACEDESC noFormat = Describe(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, kVideo);
    noFormat.dwFlags = DDSD_CAPS;
    EXPECT_EQ(0u, DDPixelFormatToFormat(noFormat));
}

// The opposite direction: the map answers whether a format word has a pixel format and, if so,
// fills the caller's structure.
TEST(DDrawFormatTest, FormatWordsGiveThePixelFormatOfANewSurface) {
    struct Case {
        uint32_t attribute;
        bool mapped;
        DWORD flags, bits, red, green, blue, fourCc;
    };
    // The low word alone does not settle the format: 0x200 is an 8-bit palette surface, but with
    // 0x40000000 added the same 0x200 becomes the FOURCC YV12. In rows that are not mapped the
    // zeros are fillers that no check reads.
    const Case cases[] = {
        {0x200, true, DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
        {0x40000200, true, DDPF_FOURCC, 0, 0, 0, 0, MAKEFOURCC('Y', 'V', '1', '2')},
        {0x20600, true, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0},
        {0x20700, true, DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0},
        {0x21000, true, DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {0x21100, true, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {0x21C00, true, DDPF_FOURCC, 0, 0, 0, 0, MAKEFOURCC('Y', 'U', 'Y', '2')},
        {0x21D00, true, DDPF_FOURCC, 0, 0, 0, 0, MAKEFOURCC('U', 'Y', 'V', 'Y')},
        {0x20800, false, 0, 0, 0, 0, 0, 0},  // Q_RGB24: no surface of that order
        {0x21F00, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attribute);
        // Left uninitialised, so the values compared below, dwSize among them, have to be written
        // by the map itself.
        DDPIXELFORMAT format;
        ASSERT_EQ(c.mapped, FormatToDDPixelFormat(c.attribute, &format));
        if (!c.mapped) {
            continue;
        }
        EXPECT_EQ(sizeof(DDPIXELFORMAT), format.dwSize);
        EXPECT_EQ(c.flags, format.dwFlags);
        // A FOURCC row ends here: its zero bit count and masks in the table are not compared.
        if (c.fourCc != 0) {
            EXPECT_EQ(c.fourCc, format.dwFourCC);
            continue;
        }
        EXPECT_EQ(c.bits, format.dwRGBBitCount);
        EXPECT_EQ(c.red, format.dwRBitMask);
        EXPECT_EQ(c.green, format.dwGBitMask);
        EXPECT_EQ(c.blue, format.dwBBitMask);
    }
}

}  // namespace
