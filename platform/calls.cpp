/*
 * Holds the one process-wide hook that every platform call asks before it runs, and gives each
 * call kind its printed name.
 */
#include "platform/calls.h"

namespace platform {
namespace {
CallHook gHook = nullptr;
}  // namespace

const char* CallName(Call call) {
    switch (call) {
#define QUORVEL_CALL_NAME(kind, name) \
    case Call::kind:                  \
        return name;
        QUORVEL_CALL_KINDS(QUORVEL_CALL_NAME)
#undef QUORVEL_CALL_NAME
        case Call::Count:
            break;
    }
    return "?";
}

void SetCallHook(CallHook hook) {
    gHook = hook;
}

int AskCallHook(Call kind) {
    // Without a hook, every call goes ahead.
    return gHook == nullptr ? 0 : gHook(kind);
}

}  // namespace platform
