/*
 * Lends out a buffer's GDI DC and takes it back, with a non-null dc_ as the sign that it is out.
 * AcquireDc asks the DirectDraw surface first and otherwise builds a memory DC around the DIB
 * section. ReleaseDc and the destructor both return it through GiveBackDc, which tests the two
 * holders in the same order.
 */
#include "vga/buffers/VgaBufferRecord.h"

#include "command/ErrorRecord.h"
#include "vga/ddraw/DDrawSurface.h"

VgaBufferRecord::VgaBufferRecord(long* status) : PendingReleaseList(status) {
    if (status != nullptr) {
        *status = 0;
    }
}

VgaBufferRecord::~VgaBufferRecord() {
    if (dc_ != nullptr) {
        GiveBackDc();
    }
}

bool VgaBufferRecord::AcquireDc(VgaSystemBase*, ErrorRecord& rec) {
    if (dc_ != nullptr) {
        rec.SetError(910, 1);
        return false;
    }
    if (surface_ != nullptr) {
        dc_ = surface_->GetDc();
    } else if (dibSection_ != nullptr) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // The screen DC only serves as the model for the memory DC, so it goes back at once, even
        // when CreateCompatibleDC failed.
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
        if (memory != nullptr) {
            SelectObject(memory, dibSection_);
            dc_ = memory;
        }
    }
    if (dc_ == nullptr) {
        rec.SetError(909, 1);
        return false;
    }
    return true;
}

bool VgaBufferRecord::ReleaseDc(VgaSystemBase*, ErrorRecord& rec) {
    if (dc_ == nullptr) {
        rec.SetError(910, 2);
        return false;
    }
    if (!GiveBackDc()) {
        rec.SetError(909, 2);
        return false;
    }
    return true;
}

bool VgaBufferRecord::GiveBackDc() {
    bool released = false;
    if (surface_ != nullptr) {
        released = surface_->ReleaseDc(dc_);
    } else if (dibSection_ != nullptr) {
        // The DIB section stays selected: deleting the DC deselects it, and the section is
        // freed only afterwards, by the buffer's free.
        released = DeleteDC(dc_) != FALSE;
    }
    // After a failed release dc_ stays set, so ReleaseDc can be tried again and AcquireDc keeps
    // refusing with 910/1.
    if (released) {
        dc_ = nullptr;
    }
    return dc_ == nullptr;
}
