#include "status/status_run.h"

#include <cstdint>
#include <vector>

#include "core/digest.h"
#include "core/install_record.h"
#include "core/manifest.h"
#include "core/paths.h"
#include "core/progress.h"
#include "core/run_header.h"
#include "core/runlog.h"
#include "core/types.h"
#include "gamecfg/hook_config.h"
#include "platform/contained_path.h"
#include "platform/files.h"
#include "platform/name_cache.h"
#include "status/recorded_files.h"

namespace vt4 {
namespace {

// The executable, then the core files: the same proof an install run asks for.
bool IsSupportedRelease(const std::wstring& gameDir) {
    std::string digest;
    if (!Sha256File(JoinPath(gameDir, GameExeName), digest)) {
        LogError(L"error: could not hash VT4Hire.exe\n");
        return false;
    }
    LogPrint(L"VT4Hire.exe SHA-256: %hs\n", digest.c_str());
    if (digest.size() != 64 || digest != SupportedExeDigest) {
        LogError(L"error: unsupported VT4Hire.exe build\nexpected: %hs\nactual:   %hs\n", SupportedExeDigest,
                 digest.c_str());
        return false;
    }
    LogPrint(L"\nVerifying core files:\n");
    const CoreManifestResult core = VerifyCoreManifest(gameDir);
    if (core.missing > 0 || core.mismatch > 0) {
        LogError(L"error: this install does not match the supported 3.1c baseline\n");
        return false;
    }
    return true;
}

std::string ValueOr(const InstallRecord& record, const char* key, const char* fallback) {
    const auto it = record.find(key);
    return it == record.end() || it->second.empty() ? fallback : it->second;
}

void PrintComponents(const std::wstring& gameDir, const InstallRecord& record) {
    std::wstring on;
    auto add = [&on](bool isOn, const wchar_t* name) {
        if (!isOn) return;
        if (!on.empty()) on += L", ";
        on += name;
    };
    add(ReadHookSetting(gameDir, L"controls", L"vt5") == 1, L"Vanteon 5-style controls");
    add(ReadHookSetting(gameDir, L"campaign", L"full_company") == 1, L"full company in campaign missions");
    add(ValueOr(record, record_key::HdMovies, "") == "1", L"upscaled movies");
    add(ValueOr(record, record_key::HdTextures, "") == "1", L"upscaled textures");
    LogPrint(L"Components: %ls\n", on.empty() ? L"none" : on.c_str());
}

std::uint64_t FileSize(const std::wstring& path) {
    platform::InputFile file;
    std::uint64_t size = 0;
    if (!file.Open(path) || !file.Size(size)) return 0;
    return size;
}

// Where a recorded file is, by the rule for every path from a file: false
// when it lies behind a link or is no regular file, which status never opens.
bool Locate(const std::wstring& gameDir, const std::wstring& name, std::wstring& path, bool& exists) {
    return platform::ResolveContainedPath(gameDir, name, platform::ContainedUse::Read, path, exists) ==
           platform::Containment::Inside;
}

// Checks every recorded file; the number that differ or are gone.
int CheckFiles(const std::wstring& gameDir, const std::vector<RecordedFile>& files) {
    // A file that is missing would cost a scan of its folder for another
    // spelling: each folder's names are read once instead (status writes nothing).
    const platform::FolderNameCache names;
    std::uint64_t total = 0;
    std::vector<std::uint64_t> sizes;
    for (const RecordedFile& file : files) {
        std::wstring path;
        bool exists = false;
        const bool inside = Locate(gameDir, file.name, path, exists);
        sizes.push_back(!file.digest.empty() && inside && exists ? FileSize(path) : 0);
        total += sizes.back();
    }

    LogPrint(L"\nFiles:\n");
    int problems = 0;
    ProgressStep progress(L"Checking files", total);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const RecordedFile& file = files[i];
        std::wstring path;
        bool exists = false;
        const wchar_t* state = L"ok";
        if (!Locate(gameDir, file.name, path, exists)) {
            state = L"changed";  // a link or a special file where the patch put a file
        } else if (!exists) {
            state = L"missing";
        } else if (!file.digest.empty()) {
            std::string digest;
            if (!Sha256File(path, digest) || digest != file.digest) state = L"changed";
            progress.Advance(sizes[i]);
        }
        if (state[0] != L'o') ++problems;
        LogPrint(L"  %-8ls %ls\n", state, file.name.c_str());
    }
    return problems;
}

StatusResult RunStatusSteps(const std::wstring& gameDir, const std::wstring& foundNote) {
    PrintRunHeader(L"status", gameDir, foundNote);
    if (!IsDirectory(gameDir)) {
        LogError(L"error: install directory not found\n");
        return StatusResult::NotSupported;
    }
    if (!IsFile(JoinPath(gameDir, GameExeName))) {
        LogError(L"error: VT4Hire.exe not found in the install directory\n");
        return StatusResult::NotSupported;
    }
    // An unsupported folder is still described: a patch on it may need removing.
    const bool supported = IsSupportedRelease(gameDir);
    LogPrint(supported ? L"\nRelease: 3.1c, supported\n" : L"\nRelease: not the supported release 3.1c\n");

    InstallRecord record;
    const std::wstring recordPath = JoinPath(gameDir, InstallRecordName);
    int problems = 0;
    if (ReadInstallRecord(recordPath, record)) {
        LogPrint(L"Patch: installed, version %hs, %hs\n", ValueOr(record, record_key::ToolVersion, "unknown").c_str(),
                 ValueOr(record, record_key::InstalledUtc, "time unknown").c_str());
        PrintComponents(gameDir, record);
        const std::vector<RecordedFile> files = ListRecordedFiles(gameDir, record);
        problems = CheckFiles(gameDir, files);
        if (problems == 0)
            LogPrint(L"\nAll %zu recorded files are as installed.\n", files.size());
        else
            LogPrint(L"\n%d of %zu recorded files changed or missing.\n", problems, files.size());
    } else if (IsFile(recordPath)) {
        LogError(L"error: could not read the install record %ls\n", recordPath.c_str());
        problems = 1;
    } else {
        LogPrint(L"Patch: not installed\n");
    }

    if (!supported) return StatusResult::NotSupported;
    return problems > 0 ? StatusResult::ChangedOrMissing : StatusResult::AsRecorded;
}

}  // namespace

StatusResult RunStatus(const std::wstring& gameDir, const std::wstring& foundNote) {
    // The check changes nothing, so a check cut short by an exception only
    // leaves its answer open: it counts as a problem found.
    try {
        return RunStatusSteps(gameDir, foundNote);
    } catch (...) {
        LogUnexpectedFailure();
        return StatusResult::ChangedOrMissing;
    }
}

}  // namespace vt4
