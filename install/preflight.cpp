#include "install/preflight.h"

#include "core/game_process.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/release_check.h"
#include "core/runlog.h"
#include "core/run_header.h"

namespace vt4 {

bool RunPreflight(const std::wstring& gameDir, HookPayload& payload, RunResult& result, const std::wstring& foundNote) {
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
    switch (VerifyRelease(
        gameDir, digest, L"\nerror: this install does not match the supported 3.1c baseline. Nothing was changed.\n")) {
        case ReleaseCheck::Supported: break;
        case ReleaseCheck::ExeUnreadable: return false;
        case ReleaseCheck::WrongBuild:
        case ReleaseCheck::CoreFilesDiffer: result = RunResult::UnsupportedInstall; return false;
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
