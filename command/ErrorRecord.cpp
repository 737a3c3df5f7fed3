#include "command/ErrorRecord.h"

#include <cstring>

ErrorRecord::ErrorRecord(DriverBase* owner) : owner_(owner) {}

ErrorRecord::~ErrorRecord() = default;

namespace {

// Sub-codes that the code's range keeps as they are given.
bool KeepsSubCodes(long code) {
    return (code >= 1150 && code <= 1199) || (code >= 1450 && code <= 1499) ||
           (code >= 2100 && code <= 2199) || (code >= 2600 && code <= 2699);
}

// Sub-codes index message tables; one outside the table of its range is dropped.
long CleanSubCode(long code, long sub) {
    if (KeepsSubCodes(code)) {
        return sub;
    }
    const long limit = code >= 800 && code <= 899 ? 13 : 4;
    return sub < limit ? sub : 0;
}

}  // namespace

void ErrorRecord::SetError(long code, long sub1, long sub2, long sub3) {
    if (code_ != 0 && code != 0) {
        return;
    }
    subCount_ = 0;
    code_ = code;
    if (code == 0) {
        sub_[0] = sub_[1] = sub_[2] = 0;
        return;
    }
    sub_[0] = CleanSubCode(code, sub1);
    sub_[1] = CleanSubCode(code, sub2);
    sub_[2] = CleanSubCode(code, sub3);
    while (subCount_ < 3 && sub_[subCount_] != 0) {
        ++subCount_;
    }
}

long ErrorRecord::GetErrorInfo(long, void*, void*, void*, void*) { return -1; }

void CopyErrorText(char* destination, const char* text) {
    size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > ErrorRecord::kTextBytes - 1) {
        length = ErrorRecord::kTextBytes - 1;
    }
    if (length > 0) {
        std::memcpy(destination, text, length);
    }
    destination[length] = '\0';
}

void ErrorRecord::SetText(const char* text) { CopyErrorText(texts_[0], text); }

void ErrorRecord::SetSubText(int which, const char* text) {
    CopyErrorText(which == 1 ? texts_[1] : texts_[2], text);
}

void ErrorRecord::SetCurrentBinding(SystemBinding* binding) {
    binding_ = binding;
    gateBound_ = binding != nullptr;
    gateOpen_ = binding != nullptr && (binding->Enable() & enable_) != 0;
}

long CallGetErrorInfo(long, long kind, void* address1, void* address2, void* address3,
                      void* address4, ErrorRecord& record) {
    return record.GetErrorInfo(kind, address1, address2, address3, address4);
}
