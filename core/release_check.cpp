/*
 * Decides whether a game folder holds the supported release, cheapest test first: the executable's
 * digest, then the core files against the embedded manifest. CheckGameExe does the first part
 * silently, and VerifyRelease builds on it and logs each outcome.
 */
#include "core/release_check.h"

#include "core/digest.h"
#include "core/file_names.h"
#include "core/manifest.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/types.h"

namespace vt4 {

ReleaseCheck CheckGameExe(const std::wstring& gameDir, std::string& digest) {
    if (!Sha256File(JoinPath(gameDir, GameExeName), digest)) return ReleaseCheck::ExeUnreadable;
    return digest.size() == 64 && digest == SupportedExeDigest ? ReleaseCheck::Supported : ReleaseCheck::WrongBuild;
}

ReleaseCheck VerifyRelease(const std::wstring& gameDir, std::string& digest, const wchar_t* coreFilesError) {
    const ReleaseCheck exe = CheckGameExe(gameDir, digest);
    // Leaves before the digest line, since there is no digest to show.
    if (exe == ReleaseCheck::ExeUnreadable) {
        LogError(L"error: could not hash VT4Hire.exe\n");
        return exe;
    }
    LogPrint(L"VT4Hire.exe SHA-256: %hs\n", digest.c_str());
    if (exe == ReleaseCheck::WrongBuild) {
        LogError(L"error: unsupported VT4Hire.exe build\nexpected: %hs\nactual:   %hs\n", SupportedExeDigest,
                 digest.c_str());
        return exe;
    }
    LogPrint(L"\nVerifying core files:\n");
    const CoreManifestResult core = VerifyCoreManifest(gameDir);
    // The manifest check has already printed a line for each such file, so only the caller's
    // closing error is added. It goes through %ls, so a percent sign in it prints as text.
    if (core.missing > 0 || core.mismatch > 0) {
        LogError(L"%ls", coreFilesError);
        return ReleaseCheck::CoreFilesDiffer;
    }
    return ReleaseCheck::Supported;
}

}  // namespace vt4
