// Windows NT 4: the maker's display driver describes the heads of its boards through private
// escapes (NT 4 has no multi-monitor DirectDraw); other drivers fall back to DirectDraw.
#include "vga/adapters/AdapterList.h"

#include <cstring>

#include "command/CoreApi.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/ChipIds.h"
#include "vga/adapters/DisplayEscapes.h"

namespace {

constexpr long kPciFind = 1;

bool SupportsEscape(HDC dc, int escape) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof(escape), reinterpret_cast<LPCSTR>(&escape), 0,
                     nullptr) > 0;
}

template <typename In, typename Out>
bool AskEscape(HDC dc, int escape, const In* input, Out* output) {
    return ExtEscape(dc, escape, input != nullptr ? sizeof(In) : 0,
                     reinterpret_cast<LPCSTR>(input), sizeof(Out),
                     reinterpret_cast<LPSTR>(output)) > 0;
}

// The graphics device of the Ombrix vision system, which its display driver does not name.
bool OmbrixGraphicsOnPci() {
    long presence = 0;
    CorePciAccess(DEFAULT_HOST_SYSTEM_ID, chip_ids::kOmbrixVendor,
                  chip_ids::kOmbrixGraphicsDevice, 0, kPciFind, VALUE_DEFAULT, VALUE_DEFAULT,
                  VALUE_DEFAULT, &presence);
    return presence == 1;
}

// Owns the "DISPLAY" DC of one escape enumeration.
class DisplayDc {
public:
    DisplayDc() : dc_(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayDc() { Delete(); }
    DisplayDc(const DisplayDc&) = delete;
    DisplayDc& operator=(const DisplayDc&) = delete;

    HDC Get() const { return dc_; }
    void Delete() {
        if (dc_ != nullptr) {
            DeleteDC(dc_);
            dc_ = nullptr;
        }
    }

private:
    HDC dc_;
};

}  // namespace

bool AdapterListNt4::Enumerate() {
    if (EnumerateByEscape()) {
        return true;
    }
    // Whatever the escapes described is dropped, also when they answered only in part.
    usedDirectDraw_ = 1;
    ClearRecords();
    bool answer = true;
    if (!EnumerateDirectDraw()) {
        FillFromDesktop(NewRecord(0));
        answer = false;
    }
    if (OmbrixGraphicsOnPci() && records_[0] != nullptr) {
        records_[0]->VendorId = chip_ids::kOmbrixVendor;
        records_[0]->DeviceId = chip_ids::kOmbrixGraphicsDevice;
    }
    return answer;
}

bool AdapterListNt4::Refresh() { return usedDirectDraw_ != 0 ? RefreshModes() : EnumerateByEscape(); }

bool AdapterListNt4::EnumerateByEscape() {
    using namespace display_escapes;
    DisplayDc display;
    HDC dc = display.Get();
    // Whatever failed, nothing of a half-made description stays behind for the DirectDraw
    // enumeration that follows: no records, no counts, no multi-head flags.
    auto fail = [this, &display]() {
        display.Delete();
        ClearRecords();
        return false;
    };
    if (dc == nullptr || !SupportsEscape(dc, kQueryHeadGrid)) {
        return fail();
    }
    int32_t grid[2] = {0, 0};  // heads across, heads down
    AskEscape<int32_t>(dc, kQueryHeadGrid, nullptr, &grid);
    int64_t heads = grid[0] > 0 && grid[1] > 0 ? static_cast<int64_t>(grid[0]) * grid[1] : 0;
    // A wall of more heads than the table holds keeps its first 16.
    if (heads > kMaxRecords) {
        heads = kMaxRecords;
    }
    recordCount_ = static_cast<int32_t>(heads);
    severalAdapters_ = heads > 1 ? 1 : 0;
    secondHeadAddsNoDesktop_ = 0;

    bool answer = true;
    bool modeAnswered = false;
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    for (int i = 0; i < BoundedCount(); ++i) {
        AdapterRecord* record = NewRecord(i);
        if (record == nullptr) {
            return fail();
        }
        if (SupportsEscape(dc, kQueryDisplayMode)) {
            const uint32_t in = 0;
            uint32_t mode[10] = {};
            if (AskEscape(dc, kQueryDisplayMode, &in, &mode)) {
                record->Width = static_cast<int32_t>(mode[0]);
                record->Height = static_cast<int32_t>(mode[1]);
                record->BitsPerPixel = static_cast<int32_t>(mode[4]);
                record->RefreshRate = static_cast<int32_t>(mode[9]);
                desktopWidth = mode[2];
                desktopHeight = mode[3];
                modeAnswered = true;
                // A second head that shows the same desktop adds no adapter.
                if (recordCount_ > 1 && mode[0] == mode[2] && mode[1] == mode[3]) {
                    --recordCount_;
                    severalAdapters_ = 0;
                    secondHeadAddsNoDesktop_ = 1;
                }
            }
        }
        const int32_t head = i;
        if (SupportsEscape(dc, kQueryPitch)) {
            uint32_t pitch = 0;
            AskEscape(dc, kQueryPitch, &head, &pitch);
            record->Pitch = static_cast<int32_t>(pitch);
        } else {
            answer = false;
        }
        if (SupportsEscape(dc, kQueryPciIds)) {
            uint16_t ids[3] = {0, 0, 0};  // vendor, device, unused
            AskEscape(dc, kQueryPciIds, &head, &ids);
            if (ids[1] != 0) {
                record->DeviceId = ids[1];
            }
            if (ids[0] != 0) {
                record->VendorId = ids[0];
            }
        } else {
            answer = false;
        }
    }
    // Heads dropped from the count above leave no record behind.
    for (int i = BoundedCount(); i < kMaxRecords; ++i) {
        delete records_[i];
        records_[i] = nullptr;
    }

    if (!SupportsEscape(dc, kQueryVgaInfo)) {
        return fail();
    }
    for (int i = 0; i < BoundedCount(); ++i) {
        AdapterRecord* record = records_[i];
        if (record == nullptr) {
            continue;
        }
        const int32_t head = i;
        uint32_t info[15] = {};
        AskEscape(dc, kQueryVgaInfo, &head, &info);
        record->DesktopRect.left = record->Width * static_cast<int32_t>(info[10]);
        record->DesktopRect.right = record->DesktopRect.left + record->Width;
        record->DesktopRect.top = record->Height * static_cast<int32_t>(info[11]);
        record->DesktopRect.bottom = record->DesktopRect.top + record->Height;
        record->FrameBufferAddress = info[14] & ~0xFu;
        record->VideoMemorySize = info[1];
    }
    display.Delete();

    // The escapes must describe the desktop that GDI shows, or they are not this driver's.
    HDC screen = GetDC(nullptr);
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    if (screen != nullptr) {
        screenWidth = static_cast<uint32_t>(GetDeviceCaps(screen, HORZRES));
        screenHeight = static_cast<uint32_t>(GetDeviceCaps(screen, VERTRES));
        ReleaseDC(nullptr, screen);
    }
    if (!modeAnswered || screenWidth != desktopWidth || screenHeight != desktopHeight) {
        return fail();
    }
    return answer;
}
