/*
 * Builds, owns and tears down what the process shares about its adapters, and allocates and frees
 * systems on top of it. The constructor works in order of dependence: the adapter list, the
 * DirectDraw devices, the dual-head table, the board outputs and last the video memory map, which
 * is given the list, the table and the outputs. The device table and the table of held DCs share
 * the index of the adapter list. Systems are registered, counted by reference and retired through
 * the base class.
 */
#include "vga/driver/VgaSystemDriver.h"

#include <cstdint>
#include <new>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "dualhead/DualScreen.h"
#include "dualhead/outputs/BoardOutputs.h"
#include "live/VgaSystem.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/driver/OsVersion.h"
#include "vga/driver/VgaDriver.h"
#include "vga/driver/VgaErrorMessages.h"
#include "vga/driver/VgaErrorRecord.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSettings.h"
#include "vga/buffers/VideoMemoryMap.h"

namespace {

constexpr long kErrorItemCode = 13;
constexpr long kHostItemPhysicalAddress = 1018;
constexpr char kDirectDrawObjectsMissing[] =
    "DirectDraw operation error: Could not allocate all DirectDraw objects. Try rebooting system.";

// The small margin keeps a version of 6.1 that carries a rounding error from counting as newer:
// 6.1 gives false, 6.2 gives true.
bool CoreAbove61(double version) { return version > 6.1 + 1e-9; }

bool ValidAdapterIndex(long index) {
    return index >= 0 && index < VgaSystemDriver::kMaxAdapters;
}

}  // namespace

VgaSystemDriver::VgaSystemDriver(long* status) : DriverBase(status) {
    SetSystemTableSize(kMaxSystems);
    const long tableStatus = AllocSystemTable();
    // A status that is already set is kept, so the caller sees the earlier failure and not this
    // one.
    if (tableStatus != 0 && *status == 0) {
        *status = tableStatus;
    }
    InitializeCriticalSection(&driverLock_);
    GetAdapterList();
    if (!CreateAdapterDevices()) {
        *status = 202;
        CoreErrReport(0, 105, kDirectDrawObjectsMissing, nullptr, 0, 0);
        // Leaving here keeps the dual-head table, the outputs and the map null, which the
        // destructor accepts because deleting null does nothing.
        return;
    }
    // Building the board table may report to the core; the caller's own pending error, if it
    // had one, is left alone.
    const bool errorPending = CoreErrGetCode(kErrorItemCode, 0) != 0;
    if (VgaSettingOnByDefault("DualScreenEnabled")) {
        dualScreen_ = new (std::nothrow) DualScreen();
        // The check belongs inside the branch: with the setting off, null is the normal state and
        // no failure.
        if (dualScreen_ == nullptr && *status == 0) {
            *status = 202;
        }
    }
    if (!errorPending) {
        CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    }
    boardOutputs_ = CreateBoardOutputs();
    if (boardOutputs_ == nullptr && *status == 0) {
        *status = 202;
    }
    videoMemoryMap_ = new (std::nothrow) VideoMemoryMap(GetAdapterList(), dualScreen_, boardOutputs_);
    if (videoMemoryMap_ == nullptr && *status == 0) {
        *status = 202;
    }
    // The decoder has no error record to give this failure; the core is told, as it is told
    // of missing DirectDraw objects above, so that the failed system allocation explains
    // itself.
    if (*status != 0) {
        CoreErrReport(0, *status, FindErrorMessages(*status).message, nullptr, 0, 0);
    }
}

VgaSystemDriver::~VgaSystemDriver() {
    // The map goes first because it was given the adapter list, the board table and the outputs,
    // which are all destroyed below.
    delete videoMemoryMap_;
    videoMemoryMap_ = nullptr;
    // The outputs go before the table they were made on.
    delete boardOutputs_;
    boardOutputs_ = nullptr;
    delete dualScreen_;
    dualScreen_ = nullptr;
    DestroyAdapterList();
    for (DDrawDevice*& device : devices_) {
        delete device;
        device = nullptr;
    }
    DeleteCriticalSection(&driverLock_);
}

// Makes the devices under the lock, completes records that have no frame-buffer address and then
// judges the set as a whole. A null adapter list counts as no adapters and succeeds.
bool VgaSystemDriver::CreateAdapterDevices() {
    ScopedLock hold(driverLock_);
    AdapterList* list = GetAdapterList();
    OsVersion* os = GetOsVersion();
    const int count = list != nullptr ? list->RecordCount() : 0;
    bool recordMissing = false;
    int made = 0;
    for (int i = 0; i < count && i < kMaxAdapters; ++i) {
        AdapterRecord* record = list->GetRecord(i);
        if (record == nullptr) {
            recordMissing = true;
            break;
        }
        DDrawDevice* device = new (std::nothrow) DDrawDevice(record->Guid);
        // A device that was made but is not Ok is handled like a failed allocation: its slot stays
        // null and the loop goes on, so that the final count can decide.
        if (device != nullptr && !device->Ok()) {
            delete device;
            device = nullptr;
        }
        devices_[i] = device;
        if (device == nullptr) {
            continue;
        }
        ++made;
        // NT 4 drivers of several adapters scale overlays wrongly, except the PvkF and PvkG
        // drivers.
        if (os != nullptr && os->NtBelow5() && count > 1 &&
            !chip_ids::IsPvkFOrG(record->VendorId, record->DeviceId)) {
            device->SetOverlayStretch(0, 0);
        }
        // Only records without an address are completed. A core above 6.1 replaces the primary's
        // host address in place; with an older core GetVgaInfo is asked, except on Windows 9x,
        // where the address stays 0. An unknown Windows version is treated as not 9x.
        if (record->FrameBufferAddress == 0) {
            const double version = GetCoreVersion();
            if (CoreAbove61(version)) {
                // The core translates the primary's host address into its physical one.
                uint32_t address =
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device->GetPrimaryAddress()));
                CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, kHostItemPhysicalAddress, &address);
                list->SetFrameBuffer(i, address, device->GetPrimaryPitch());
            } else if (os == nullptr || !os->Win9x()) {
                uint32_t address = 0;
                // The null pitch and format outputs keep GetVgaInfo from searching for them; the
                // pitch comes from the DirectDraw device.
                GetVgaInfo(DEFAULT_HOST_SYSTEM_ID, nullptr, nullptr, &address, nullptr, nullptr);
                list->SetFrameBuffer(i, address, device->GetPrimaryPitch());
            }
        }
    }
    // Comes after the loop, once the addresses that the records lacked have been looked for.
    if (os != nullptr && os->Nt5() && list != nullptr && list->FrameBuffers() != nullptr &&
        VgaSettingOnByDefault("WriteCombiningEnabled")) {
        list->FrameBuffers()->EnableWriteCombining();
    }
    // Needs its own test: if the first of three records is missing, made is 0 and the count test
    // below would pass. That test accepts 0 or 3 devices for three adapters and refuses 1 or 2.
    if (recordMissing) {
        return false;
    }
    // One adapter without DirectDraw is a computer without it; several of which only some
    // opened DirectDraw are a driver in trouble.
    return count < 2 || made == 0 || made == count;
}

void VgaSystemDriver::ReplaceBoardOutputs(BoardOutputs* outputs) {
    // The held object is deleted before the new one is stored, so the argument must not be the
    // object already held.
    delete boardOutputs_;
    boardOutputs_ = outputs;
}

void VgaSystemDriver::ReplaceVideoMemoryMap(VideoMemoryMap* map) {
    delete videoMemoryMap_;
    videoMemoryMap_ = map;
}

DDrawDevice* VgaSystemDriver::GetDDrawDevice(long adapterIndex) const {
    return ValidAdapterIndex(adapterIndex) ? devices_[adapterIndex] : nullptr;
}

bool VgaSystemDriver::HasAnyDDrawDevice() const {
    // The whole table is searched because a failed device leaves a gap and does not shorten the
    // table.
    for (DDrawDevice* device : devices_) {
        if (device != nullptr) {
            return true;
        }
    }
    return false;
}

HDC VgaSystemDriver::HeldPrimarySurfaceDc(long adapterIndex) const {
    return ValidAdapterIndex(adapterIndex) ? primaryDcs_[adapterIndex] : nullptr;
}

// Checks the value before it takes the lock, then walks the device table once for either
// direction. Adapters without a device are passed over, and error 904 is recorded only when no
// adapter has one.
void VgaSystemDriver::HoldPrimarySurfaceDcs(long value, ErrorRecord& rec) {
    if (value != VALUE_DISABLE && value != VALUE_ENABLE) {
        rec.SetError(224, 2);
        return;
    }
    ScopedLock hold(driverLock_);
    GetAdapterList();
    bool anyDevice = false;
    for (int i = 0; i < kMaxAdapters; ++i) {
        DDrawDevice* device = devices_[i];
        if (device == nullptr) {
            continue;
        }
        anyDevice = true;
        DDrawSurface* primary = device->Primary();
        if (value == VALUE_DISABLE) {
            // A slot that already holds a DC is left alone, so a repeated disable takes no second
            // DC and one enable gives everything back.
            if (primary != nullptr && primaryDcs_[i] == nullptr) {
                HDC dc = primary->GetDc();
                if (dc != nullptr) {
                    primaryDcs_[i] = dc;
                    // The holder changes only when a DC was really obtained.
                    dcHolder_ = GetCurrentThreadId();
                }
            }
        } else if (primaryDcs_[i] != nullptr) {
            if (primary != nullptr) {
                primary->ReleaseDc(primaryDcs_[i]);
            }
            // The slot is cleared even when the device has no primary surface any more, so that a
            // later disable can take a fresh DC.
            primaryDcs_[i] = nullptr;
        }
    }
    if (value == VALUE_ENABLE) {
        dcHolder_ = 0;
    }
    if (!anyDevice) {
        rec.SetError(904, 1);
    }
}

ErrorRecord* VgaSystemDriver::CreateErrorRecord() {
    return new (std::nothrow) VgaErrorRecord(this);
}

// The new system belongs to this method until RegisterSystem returns an id, so each failure before
// that deletes it. The caller's id is 0 from the start and is written only after success, which
// makes it a second sign of failure beside the record.
long VgaSystemDriver::AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) {
    if (newId != nullptr) {
        *newId = 0;
    }
    long status = 0;
    VgaSystem* system = new (std::nothrow)
        VgaSystem(deviceNumber, initFlags, &status, static_cast<VgaDriver*>(this), rec);
    if (system == nullptr) {
        rec.SetError(202);
        return 1;
    }
    if (status != 0) {
        rec.SetError(status);
        delete system;
        return 1;
    }
    const long id = RegisterSystem(system);
    if (id == 0) {
        rec.SetError(204);
        delete system;
        return 1;
    }
    if (newId != nullptr) {
        *newId = id;
    }
    // This is the first reference, the one that FreeSystem gives back.
    AddSystemRef(id);
    return 1;
}

long VgaSystemDriver::FreeSystem(long sys, ErrorRecord& rec) {
    // Stays null while references remain: a system with two references survives the first free,
    // and the delete below then does nothing. That delete stands outside the block so that
    // CommandLock is not held by this scope while the system is destroyed.
    InstanceTables* unused = nullptr;
    {
        // The last reference and the id go in one step, so that two frees of one id cannot
        // both remove it.
        ScopedLock lock(*CommandLock);
        if (ReleaseSystemRef(sys) == 0) {
            unused = RetireSystem(sys);
        }
    }
    // A system that a call of another thread still runs on is deleted when that call leaves.
    delete unused;
    return 1;
}
