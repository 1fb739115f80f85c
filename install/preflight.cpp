#include "install/preflight.h"

#include "core/digest.h"
#include "core/game_process.h"
#include "core/manifest.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/runlog.h"
#include "core/run_header.h"

namespace vt4 {

bool RunPreflight(const std::wstring& gameDir, HookPayload& payload, RunResult& result,
                  const std::wstring& foundNote) {
    PrintRunHeader(L"install", gameDir, foundNote);

    result = RunResult::Failed;
    if (!IsDirectory(gameDir)) {
        LogError(L"error: install directory not found\n");
        return false;
    }
    const std::wstring exe = JoinPath(gameDir, GameExeName);
    if (!IsFile(exe)) {
        LogError(L"error: VT4Hire.exe not found in the install directory\n");
        return false;
    }
    if (IsGameRunning()) {
        LogError(L"error: VT4Hire.exe is running. Close the game first.\n");
        result = RunResult::GameRunning;
        return false;
    }
    std::string digest;
    if (!Sha256File(exe, digest)) {
        LogError(L"error: could not hash VT4Hire.exe\n");
        return false;
    }
    LogPrint(L"VT4Hire.exe SHA-256: %hs\n", digest.c_str());
    if (digest.size() != 64 || digest != SupportedExeDigest) {
        LogError(L"error: unsupported VT4Hire.exe build\nexpected: %hs\nactual:   %hs\n", SupportedExeDigest,
                 digest.c_str());
        result = RunResult::UnsupportedInstall;
        return false;
    }

    LogPrint(L"\nVerifying core files:\n");
    const CoreManifestResult core = VerifyCoreManifest(gameDir);
    if (core.missing > 0 || core.mismatch > 0) {
        LogError(L"\nerror: this install does not match the supported 3.1c baseline. Nothing was changed.\n");
        result = RunResult::UnsupportedInstall;
        return false;
    }

    if (!LoadPayload(PayloadDinput, payload.dinput) || !LoadPayload(PayloadDdraw, payload.ddraw) ||
        !LoadPayload(PayloadHookTemplate, payload.hookTemplate)) {
        LogError(L"error: embedded hook payload is missing\n");
        return false;
    }
    result = RunResult::Success;
    return true;
}

}  // namespace vt4
