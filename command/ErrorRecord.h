// Per-thread error records and the caller bindings that open the dispatcher's gate.
#pragma once

#include <cstdint>

class DriverBase;
class SystemBinding;
template <typename T> class MruList;

// One per calling thread. Keeps the first error of a top-level call; nested commands that the
// core sends back into the driver on the same thread share it.
class ErrorRecord {
public:
    static constexpr int kTextBytes = 128;

    explicit ErrorRecord(DriverBase* owner);
    virtual ~ErrorRecord();
    ErrorRecord(const ErrorRecord&) = delete;
    ErrorRecord& operator=(const ErrorRecord&) = delete;

    // Records an error, or clears it with code 0. The first error wins.
    virtual void SetError(long code, long sub1 = 0, long sub2 = 0, long sub3 = 0);
    // Answers the caller's error fetch; the base record knows no texts and answers -1.
    virtual long GetErrorInfo(long kind, void* address1, void* address2, void* address3,
                              void* address4);
    virtual void OnCallBegin() {}
    virtual void OnCallEnd() {}

    long GetErrorCode() const { return code_; }
    long GetSubCode(int which) const { return which >= 1 && which <= 3 ? sub_[which - 1] : 0; }
    int GetSubCodeCount() const { return subCount_; }
    int GetDepth() const { return depth_; }
    void SetDepth(int value) { depth_ = value; }

    void SetText(const char* text);
    void SetSubText(int which, const char* text);
    const char* GetText(int which) const { return texts_[which < 0 || which > 2 ? 0 : which]; }

    DriverBase* Owner() const { return owner_; }
    uint32_t ThreadId() const { return threadId_; }
    long Enable() const { return enable_; }
    long CallerStatusBit0() const { return callerStatusBit0_; }
    long CallerStatusBit1() const { return callerStatusBit1_; }
    void SetCallerStatus(long status) {
        callerStatusBit0_ = status & 1;
        callerStatusBit1_ = status & 2;
    }

    // The binding the decoder attached for the current command. The gate is decided here,
    // under the command lock, once per command: a release of the binding on another thread
    // (which forgets it in every record) cannot close the gate of a command already given it.
    void SetCurrentBinding(SystemBinding* binding);
    SystemBinding* CurrentBinding() const { return binding_; }
    // Whether the command was given a binding at all; without one (no memory for it) it is
    // refused.
    bool HasGateBinding() const { return gateBound_; }
    bool GateOpen() const { return gateOpen_; }

    // A release of this thread's record that arrived while one of its commands was running;
    // carried out when the outermost command leaves.
    bool ReleasePending() const { return releasePending_; }
    void SetReleasePending() { releasePending_ = true; }

private:
    friend class DriverBase;
    friend class MruList<ErrorRecord>;

    DriverBase* owner_;
    uint32_t threadId_ = 0;
    long enable_ = 1;
    long callerStatusBit1_ = 0;
    long callerStatusBit0_ = 0;
    int depth_ = 0;
    long code_ = 0;
    int subCount_ = 0;
    long sub_[3] = {0, 0, 0};
    char texts_[3][kTextBytes] = {};
    ErrorRecord* next_ = nullptr;
    ErrorRecord* prev_ = nullptr;
    SystemBinding* binding_ = nullptr;
    bool gateBound_ = false;
    bool gateOpen_ = false;
    bool releasePending_ = false;
};

// A record per pair (system key, binding key); shared by all threads.
class SystemBinding {
public:
    SystemBinding(DriverBase* owner, long systemKey, uint32_t bindingKey)
        : owner_(owner), systemKey_(systemKey), bindingKey_(bindingKey) {}
    virtual ~SystemBinding() = default;
    virtual void Reserved1() {}
    virtual void Reserved2() {}

    long SystemKey() const { return systemKey_; }
    uint32_t BindingKey() const { return bindingKey_; }
    long Enable() const { return enable_; }

private:
    friend class DriverBase;
    friend class MruList<SystemBinding>;

    DriverBase* owner_;
    long systemKey_;
    uint32_t bindingKey_;
    long enable_ = 1;
    SystemBinding* next_ = nullptr;
    SystemBinding* prev_ = nullptr;
};

// The error fetch of the dispatcher: parameter 0 is not used.
long CallGetErrorInfo(long param0, long kind, void* address1, void* address2, void* address3,
                      void* address4, ErrorRecord& record);

// Copies at most 127 characters and a terminator into a 128-byte buffer.
void CopyErrorText(char* destination, const char* text);
