/*
 * Asks Windows to enforce redirection trust for the current process, looking up
 * SetProcessMitigationPolicy at run time so that a system without it yields false, as a refused
 * policy does, instead of keeping the program from starting.
 */
#include "platform/redirection_guard.h"

#include <windows.h>

namespace vt4::platform {

namespace {

// Named by their values: older headers know neither.
constexpr int kProcessRedirectionTrustPolicy = 16;
constexpr DWORD kEnforceRedirectionTrust = 0x1;

using SetPolicyFn = BOOL(WINAPI*)(int policy, PVOID buffer, SIZE_T length);

}  // namespace

bool TurnOnRedirectionGuard() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return false;
    const auto setPolicy =
        reinterpret_cast<SetPolicyFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessMitigationPolicy")));
    if (!setPolicy) return false;
    DWORD flags = kEnforceRedirectionTrust;
    return setPolicy(kProcessRedirectionTrustPolicy, &flags, sizeof flags) != 0;
}

}  // namespace vt4::platform
