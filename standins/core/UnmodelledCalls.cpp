// The core's services that the stand-in does not model yet: its error scopes. The stand-in
// models them with the driver work that uses them; until then each call is logged and answers
// as failed (0 for a call that makes an object or inquires, -1 for the others; 0 through an
// out-id address), with "not supported" pending, so that a test that reaches one sees why.

#include "standins/core/CoreState.h"
#include "standins/core/app/QorTestApi.h"

using standin::Arg;

namespace {

long Unmodelled(const char* name, long failure, long* newId = nullptr) {
    if (newId != nullptr) {
        *newId = 0;
    }
    if (!standin::InjectedFailure(name)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Not supported by the stand-in core.", name);
    }
    return failure;
}

}  // namespace

extern "C" long QOR_CALL CoreErrScopeOpen(const char* name, long reserved1, long reserved2,
                                          long reserved3, long reserved4, long reserved5,
                                          long value, long reserved6) {
    standin::LogCall(
        "CoreErrScopeOpen",
        {Arg::Str(name), Arg::Int(reserved1), Arg::Int(reserved2), Arg::Int(reserved3),
         Arg::Int(reserved4), Arg::Int(reserved5), Arg::Int(value), Arg::Int(reserved6)});
    return Unmodelled("CoreErrScopeOpen", 0);
}

extern "C" long QOR_CALL CoreErrScopeAttach(long scope) {
    standin::LogCall("CoreErrScopeAttach", {Arg::Int(scope)});
    return Unmodelled("CoreErrScopeAttach", -1);
}

extern "C" long QOR_CALL CoreErrScopeForward(long scope, long code, const char* text,
                                             const char* subText, long reserved1, long reserved2) {
    standin::LogCall("CoreErrScopeForward",
                     {Arg::Int(scope), Arg::Int(code), Arg::Str(text), Arg::Str(subText),
                      Arg::Int(reserved1), Arg::Int(reserved2)});
    return Unmodelled("CoreErrScopeForward", -1);
}
