// The shown copy of a display window's buffer: the overlay merged into the shown buffer or
// into the underlay, and the underlay composed from the shown buffer through the display LUT,
// a DdBlitter, a DirectDraw blit or the core's copy.
#include <cstring>
#include <initializer_list>
#include <new>

#include "command/CoreApi.h"
#include "display/blitter/DdBlitter.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/ddraw/OverlayKey.h"

namespace {

constexpr long kHostSystem = 0x10000001;
constexpr long kItemSizeX = 1002;
constexpr long kItemSizeY = 1003;
constexpr long kItemAttribute = 1010;
constexpr long kItemPitch = 0x08000000;
constexpr long kItemHost = static_cast<long>(0x80000000u);
constexpr long kItemModified = 5044;
constexpr long kItemCopyPath = 5079;
constexpr double kValueDefault = 268435456.0;
constexpr long kAliasAttribute = 20;
constexpr long kAliasLocation = static_cast<long>(0x88000000u);
constexpr long kWideAliasLocation = static_cast<long>(0xA0000000u);
constexpr uint32_t kRgbKey = 0x40000000;
constexpr long kKeyColour = 1;
constexpr long kKeyTransparent = 2;
constexpr long kKeyNone = 3;

// Keeps only the format bits of the attribute. It is 0 when the inquiry writes nothing, and 0
// matches none of the formats MergeOverlayByKey converts a key for.
uint32_t Format(long buffer) {
    uint32_t attribute = 0;
    CoreBufInquire(buffer, kItemAttribute, &attribute);
    return attribute & 0x3F00;
}

// One inquired item as 32 bits, host addresses included; 0 when the inquiry writes nothing.
uint32_t Word(long buffer, long item) {
    uint32_t value = 0;
    CoreBufInquire(buffer, item, &value);
    return value;
}

// A buffer of `type` bits over another's memory, `widthFactor` times as wide; 0 when none.
long Alias(long buffer, long sizeX, long sizeY, long type, long widthFactor, long location) {
    long id = 0;
    CoreBufCreateOnPhysical(kHostSystem, sizeX * widthFactor, sizeY, type, kAliasAttribute,
                            location, static_cast<long>(Word(buffer, kItemPitch)),
                            Word(buffer, kItemHost), &id);
    return id;
}

// Combines through aliases of `type` bits over the three buffers.
void CombineOnAliases(long overlay, long target, long destination, long condition, long type,
                      long widthFactor, long location, double key) {
    const long sizeX = static_cast<long>(Word(target, kItemSizeX));
    const long sizeY = static_cast<long>(Word(target, kItemSizeY));
    const long a = Alias(overlay, sizeX, sizeY, type, widthFactor, location);
    const long b = Alias(target, sizeX, sizeY, type, widthFactor, location);
    // When the overlay is also the buffer compared, its alias serves twice. That is why c is freed
    // below only if it differs from a.
    const long c = destination == overlay ? a : Alias(destination, sizeX, sizeY, type, widthFactor, location);
    if (a != 0 && b != 0 && c != 0) {
        CoreBufCombine(a, b, c, condition, key);
    }
    // Frees the aliases, including those made before another one failed; the pixels belong to the
    // original buffers.
    for (const long id : {a, b}) {
        if (id != 0) {
            CoreBufFree(id);
        }
    }
    if (c != 0 && c != a) {
        CoreBufFree(c);
    }
}

// A key with the flag bit holds red in its lowest byte: 0x40302010 gives red 0x10, green 0x20 and
// blue 0x30. Without the flag the low byte is a grey level used for all three.
void KeyBytes(uint32_t key, uint8_t* red, uint8_t* green, uint8_t* blue) {
    if ((key & kRgbKey) != 0) {
        *red = static_cast<uint8_t>(key);
        *green = static_cast<uint8_t>(key >> 8);
        *blue = static_cast<uint8_t>(key >> 16);
    } else {
        *red = *green = *blue = static_cast<uint8_t>(key);
    }
}

// 24-bit pixels of the target take the overlay's wherever the destination differs from the key.
void MergeBgr24(long overlay, long target, long destination, uint8_t red, uint8_t green,
                uint8_t blue) {
    // `destination` is only read here, as the buffer whose pixels are compared with the key; the
    // writes go to `target`.
    auto* over = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Word(overlay, kItemHost)));
    auto* into = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(Word(target, kItemHost)));
    auto* test = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Word(destination, kItemHost)));
    if (over == nullptr || into == nullptr || test == nullptr) {
        return;
    }
    const long sizeX = static_cast<long>(Word(target, kItemSizeX));
    const long sizeY = static_cast<long>(Word(target, kItemSizeY));
    // The overlay is at least the target's size; each buffer steps by its own pitch.
    if (static_cast<long>(Word(overlay, kItemSizeX)) < sizeX ||
        static_cast<long>(Word(overlay, kItemSizeY)) < sizeY ||
        static_cast<long>(Word(destination, kItemSizeX)) < sizeX ||
        static_cast<long>(Word(destination, kItemSizeY)) < sizeY) {
        return;
    }
    const uint32_t overPitch = Word(overlay, kItemPitch);
    const uint32_t intoPitch = Word(target, kItemPitch);
    const uint32_t testPitch = Word(destination, kItemPitch);
    for (long y = 0; y < sizeY; ++y) {
        for (long x = 0; x < sizeX; ++x) {
            // Pitches count bytes and a pixel takes three, with blue first in memory. One
            // differing byte is enough for the whole overlay pixel to be copied.
            const uint8_t* t = test + y * testPitch + x * 3;
            if (t[0] != blue || t[1] != green || t[2] != red) {
                std::memcpy(into + y * intoPitch + x * 3, over + y * overPitch + x * 3, 3);
            }
        }
    }
}

long LibraryIdOf(VgaBufferRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    // The id is looked up once and kept in the record. A lookup that gave 0 is repeated at the
    // next call.
    if (record->libraryBufferId_ == 0) {
        record->libraryBufferId_ = CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, record->OwnerSystemNumber(),
                                                    CORE_KIND_BUFFER, record->Id());
    }
    return record->libraryBufferId_;
}

// Ctl3098 counts the updates in progress, whichever way this one ends.
class UpdateCount {
public:
    // Counts in the constructor and the destructor, so that the early returns of UpdateShownImage
    // are covered. A copy would count down twice, hence the deleted copy operations.
    explicit UpdateCount(long& count) : count_(count) { ++count_; }
    ~UpdateCount() { --count_; }
    UpdateCount(const UpdateCount&) = delete;
    UpdateCount& operator=(const UpdateCount&) = delete;

private:
    long& count_;
};

}  // namespace

// Merges the overlay into the target by colour key. When all three buffers share a known format,
// the key is first packed the way a pixel of that format is stored, since the core compares whole
// pixel values. UpdateShownImage passes the overlay as `destination` too, so the overlay's own
// pixels are tested.
void MergeOverlayByKey(long overlay, long target, long destination, long condition,
                       uint32_t key) {
    const uint32_t formats[3] = {Format(overlay), Format(target), Format(destination)};
    const auto all = [&](uint32_t format) {
        return formats[0] == format && formats[1] == format && formats[2] == format;
    };
    uint8_t red = 0, green = 0, blue = 0;
    KeyBytes(key, &red, &green, &blue);
    if (all(0x600)) {
        // Each colour drops to its top five bits: pure red 0xFF becomes 0x1F, shifted by 10 to
        // 0x7C00.
        const uint32_t k = (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
        CombineOnAliases(overlay, target, destination, condition, 16, 1, kAliasLocation, k);
    } else if (all(0x700)) {
        // A grey key repeats its level in each field, as the 15- and 32-bit keys do.
        const uint32_t k = (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3);
        // Here green keeps six bits: grey 0x80 packs to 0x8000 | 0x0400 | 0x0010, which is 0x8410.
        CombineOnAliases(overlay, target, destination, condition, 16, 1, kAliasLocation, k);
    } else if (all(0x1000) && condition == 4) {
        if (red == 1 && green == 1 && blue == 1) {
            // An 8-bit view three times as wide covers the same bytes of a row: 640 pixels become
            // 1920 samples, each compared with 1.
            CombineOnAliases(overlay, target, overlay, 4, 8, 3, kWideAliasLocation, 1.0);
        } else {
            MergeBgr24(overlay, target, destination, red, green, blue);
        }
    } else if (all(0x1100)) {
        // Red goes to bits 16-23 and blue to the lowest byte, the reverse of the order in the
        // incoming key.
        const uint32_t k = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
        CombineOnAliases(overlay, target, destination, condition, 32, 1, kAliasLocation, k);
    } else {
        // Reached by differing formats, by formats not listed above, and by 24-bit buffers with a
        // condition other than 4. The key goes on as it came, without packing.
        CoreBufCombine(overlay, target, destination, condition, static_cast<double>(key));
    }
}

DisplayWindow::BlitterPair::~BlitterPair() { Reset(); }

// Deletes both blitters and forgets the ids they were made for, so that CreateBlitters builds a
// new pair for the next buffers. Calling it on an empty pair does no harm.
void DisplayWindow::BlitterPair::Reset() {
    delete a;
    delete b;
    a = nullptr;
    b = nullptr;
    sourceId = 0;
    targetId = 0;
}

void DisplayWindow::CreateBlitters(long source, long target, long x, long y, long width,
                                   long height) {
    if (source == blitters_.sourceId && target == blitters_.targetId) {
        return;
    }
    blitters_.Reset();
    blitters_.b = new (std::nothrow) DdBlitter(source, x, y, width, height, target, x, y, width,
                                               height, 5, 1);
    // A failed allocation leaves a null pointer, which UpdateShownImage tests before use. The ids
    // are stored even then, so the same pair of buffers is not tried again until a Reset.
    blitters_.a = new (std::nothrow) DdBlitter(source, x, y, width, height, target, x, y, width,
                                               height, 4, 1);
    blitters_.sourceId = source;
    blitters_.targetId = target;
}

// Bit 1 of `mode` merges the overlay into the shown buffer, bit 2 composes the underlay from the
// shown buffer; 3 does both, in that order. The area is in image coordinates. Without a shown
// buffer, or with neither overlay nor underlay, nothing happens.
void DisplayWindow::UpdateShownImage(long x, long y, long width, long height, long mode) {
    UpdateCount counting(ctl3098_);
    if ((overlayBuffer_ == nullptr && underlayBuffer_ == nullptr) || shownBuffer_ == nullptr) {
        return;
    }
    const long shownWhole = LibraryIdOf(shownBuffer_);
    const long overlayWhole = LibraryIdOf(overlayBuffer_);
    const long underlayWhole = LibraryIdOf(underlayBuffer_);
    long shown = shownWhole, overlay = overlayWhole, underlay = underlayWhole;
    long children[3] = {0, 0, 0};
    // An area that is exactly the full image needs no children and works on the whole buffers.
    const bool part = x != 0 || y != 0 || width != imageWidth_ || height != imageHeight_;
    if (part) {
        const long wholes[3] = {shownWhole, overlayWhole, underlayWhole};
        bool made = true;
        for (int i = 0; i < 3; ++i) {
            // An absent buffer has id 0 and is passed over, so it does not count as a failure.
            if (wholes[i] != 0 &&
                (CoreBufChild2d(wholes[i], x, y, width, height, &children[i]) == 0 || children[i] == 0)) {
                made = false;
            }
        }
        // All or none: mixing a child with a whole buffer would pair areas of different origin and
        // size. One failure therefore sends all three back to the whole buffers, and the core
        // calls then cover the full image.
        if (made) {
            shown = children[0] != 0 ? children[0] : shown;
            overlay = children[1] != 0 ? children[1] : overlay;
            underlay = children[2] != 0 ? children[2] : underlay;
        } else {
            // A child that cannot be made: the whole buffers are used.
            for (long& child : children) {
                if (child != 0) {
                    CoreBufFree(child);
                    child = 0;
                }
            }
        }
    }
    // The surface blits take this rectangle because they work on whole surfaces, while the core
    // calls use children that already start at x, y.
    const RECT area = {x, y, x + width, y + height};
    const long keyMode = overlayKeyRecord_ != nullptr ? overlayKeyRecord_->KeyMode() : kKeyNone;
    const uint32_t keyColour = overlayKeyRecord_ != nullptr ? overlayKeyRecord_->KeyColor() : 0;
    // Merges the overlay into one buffer, by a DirectDraw blit where both have a surface, else
    // through the core. It uses overlayBuffer_ without a test, so it may be called only when
    // overlayShown is true.
    const auto MergeOverlay = [&](VgaBufferRecord* into, long intoId) {
        if (into->surface_ != nullptr && overlayBuffer_->surface_ != nullptr &&
            ddrawFailed_ == -9999 && (into == underlayBuffer_ || imageBits_ <= 8)) {
            const bool done = overlayBuffer_->surface_->BlitToForward(into->surface_, &area, &area,
                                                                      overlayKeyRecord_);
            // For the underlay the blit is final whether or not it worked; only the shown buffer
            // falls back to the core.
            if (into == underlayBuffer_) {
                return;
            }
            if (done) {
                // The blit wrote to the surface without going through the core, so the core is
                // told here.
                CoreBufControl(intoId, kItemModified, kValueDefault);
                return;
            }
            // One failed blit into the shown buffer turns this route off for later merges too,
            // because the test above wants -9999. This merge goes on through the core.
            ddrawFailed_ = -9997;
        }
        if (overlay == 0 || intoId == 0) {
            return;
        }
        // With a colour key, condition 4 takes the overlay's pixels that differ from the key. The
        // transparent mode copies the overlay as a whole on this route, and any other mode changes
        // nothing.
        if (keyMode == kKeyColour) {
            MergeOverlayByKey(overlay, intoId, overlay, 4, keyColour);
        } else if (keyMode == kKeyTransparent) {
            CoreBufCopy(overlay, intoId);
        }
    };
    const bool overlayShown = overlayBuffer_ != nullptr && overlayKeyRecord_ != nullptr &&
                              keyMode != kKeyNone && ctl3092_ == -9997;
    // ctl3096_ decides where the overlay goes: -9997 merges it into the shown buffer before the
    // underlay is composed, -9999 into the underlay afterwards.
    if ((mode & 1) != 0 && overlayShown && ctl3096_ == -9997) {
        MergeOverlay(shownBuffer_, shown);
    }
    if ((mode & 2) != 0 && underlayBuffer_ != nullptr && ctl3094_ == -9997) {
        // In this case the underlay gets mapped values instead of a plain copy: through the
        // display's LUT if it has one, else through the core's clip.
        if (ctl3091_ == -9999 && imageBits_ <= 8) {
            if (shown != 0 && underlay != 0) {
                const long lut = ownerDisplay_ != nullptr ? ownerDisplay_->displayLut_ : 0;
                if (lut != 0) {
                    CoreBufLutMap(shown, underlay, lut);
                } else {
                    // Keeps the values off the 20 reserved palette entries.
                    CoreBufClip(shown, underlay, 2, 10.0, 245.0, 0.0, 255.0);
                }
            }
        } else if (shown != 0 && underlay != 0) {
            if (shownBuffer_->modeValue_ != 3) {
                // Takes the whole buffers' ids and not the children's: the blitters are kept after
                // this call, while the children are freed at its end.
                CreateBlitters(shownWhole, underlayWhole, x, y, width, height);
                // modeValue_ 1 selects the blitter built with 5 and copy path 1, any other value
                // but 3 the one built with 4 and copy path 2.
                const bool fields = shownBuffer_->modeValue_ == 1;
                DdBlitter* blitter = fields ? blitters_.b : blitters_.a;
                CoreBufControl(underlay, kItemCopyPath, fields ? 1.0 : 2.0);
                // A blitter that cannot run leaves the copy to the core.
                if (blitter != nullptr && blitter->Ok()) {
                    blitter->Blt();
                } else {
                    CoreBufCopy(shown, underlay);
                }
                // Set after either copy, so later updates skip the blitters and use the surface
                // blit or the core's copy until modeValue_ is changed elsewhere.
                shownBuffer_->modeValue_ = 3;
            } else if (shownBuffer_->surface_ != nullptr && underlayBuffer_->surface_ != nullptr) {
                shownBuffer_->surface_->BlitTo(underlayBuffer_->surface_, &area, &area, nullptr,
                                               false, nullptr);
                CoreBufControl(underlay, kItemCopyPath, 3.0);
            } else {
                CoreBufCopy(shown, underlay);
            }
        }
        // Has to follow the composition, which would otherwise overwrite the merged overlay.
        if (overlayShown && ctl3096_ == -9999) {
            MergeOverlay(underlayBuffer_, underlay);
        }
    }
    if (children[0] != 0) {
        CoreBufNotifyModified(children[0], x, y, width, height);
    }
    // Only ids made by CoreBufChild2d in this call are ever in `children`, so no whole buffer is
    // freed here. The notification above needs its child and so comes first.
    for (const long child : children) {
        if (child != 0) {
            CoreBufFree(child);
        }
    }
}

// Attaches or detaches a record: 3093 sets the overlay, 3095 the underlay. `value` is the record's
// address as 32 bits, and 0 detaches. The former record is handed out through `previous`, which
// may be null, and is not freed here. `applied` must not be null; for other types the answer is
// false and nothing is written.
bool DisplayWindow::ControlComposition(long type, long value, long repaint, long* previous,
                                       long* applied) {
    if (type != 3093 && type != 3095) {
        return false;
    }
    VgaBufferRecord*& field = type == 3093 ? overlayBuffer_ : underlayBuffer_;
    if (previous != nullptr) {
        *previous = static_cast<long>(reinterpret_cast<uintptr_t>(field));
    }
    field = reinterpret_cast<VgaBufferRecord*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
    // The new buffer is fitted to this window before it is drawn: its surface clips to the window,
    // and its DIB section gets a colour table.
    if (field != nullptr) {
        if (field->surface_ != nullptr) {
            field->surface_->SetClipWindow(window_);
        }
        SetDibSectionColorTable(field->bitmapInfo_, field->dibSection_);
    }
    // The blitters copy from the shown buffer to the underlay, so a new underlay makes them stale;
    // a new overlay does not concern them.
    if (type == 3095) {
        blitters_.Reset();
    }
    // Invalidates the window and shows the full image again, because the change can affect every
    // pixel.
    if (repaint != 0 && ctl3073_ == -9997 && window_ != nullptr) {
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
        ShowModifiedArea(0, 0, imageWidth_, imageHeight_);
    }
    *applied = 1;
    return true;
}
