#include "status/status_run.h"

#include <cstdint>
#include <vector>

#include "core/digest.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/progress.h"
#include "core/release_check.h"
#include "core/run_header.h"
#include "core/runlog.h"
#include "core/text.h"
#include "core/types.h"
#include "gamecfg/hook_config.h"
#include "platform/contained_path.h"
#include "gamecfg/override_state.h"
#include "run/interrupted_run.h"
#include "platform/display_path.h"
#include "platform/name_cache.h"
#include "platform/streams.h"
#include "gamecfg/virtual_store.h"
#include "status/recorded_files.h"

namespace vt4 {
namespace {

std::string ValueOr(const InstallRecord& record, const char* key, const char* fallback) {
    const auto it = record.find(key);
    return it == record.end() || it->second.empty() ? fallback : it->second;
}

void PrintComponents(const std::wstring& gameDir, const InstallRecord& record, StatusReport& report) {
    auto add = [&report](bool isOn, const wchar_t* name) {
        if (isOn) report.components.push_back(name);
    };
    add(ReadHookSetting(gameDir, L"controls", L"vt5") == 1, L"Vanteon 5-style controls");
    add(ReadHookSetting(gameDir, L"campaign", L"full_company") == 1, L"full company in campaign missions");
    add(ValueOr(record, record_key::HdMovies, "") == "1", L"upscaled movies");
    add(ValueOr(record, record_key::HdTextures, "") == "1", L"upscaled textures");
    std::wstring on;
    for (const std::wstring& name : report.components) on += (on.empty() ? L"" : L", ") + name;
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

// The state of one recorded file: "ok", "changed" or "missing"; `hashed`
// tells whether its digest was computed.
const wchar_t* FileState(const std::wstring& gameDir, const RecordedFile& file, bool& hashed) {
    std::wstring path;
    bool exists = false;
    hashed = false;
    if (!Locate(gameDir, file.name, path, exists))
        return L"changed";  // a link or a special file where the patch put a file
    if (!exists) return L"missing";
    if (file.digest.empty()) return L"ok";
    hashed = true;
    std::string digest;
    return Sha256File(path, digest) && digest == file.digest ? L"ok" : L"changed";
}

// The lines a check prints once it is done, each a state and a name (UTF-8),
// in one block: only the files with a problem, or every one when asked.
struct ShownFiles {
    std::string text;

    void Add(const wchar_t* state, const std::wstring& name) {
        text.append(WideToUtf8(state)).append(1, '\0').append(WideToUtf8(name)).append(1, '\0');
    }
    void Print() const {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t split = text.find('\0', start), end = text.find('\0', split + 1);
            LogPrint(L"  %-8ls %ls\n", Utf8ToWide(text.substr(start, split - start)).c_str(),
                     platform::DisplayPath(Utf8ToWide(text.substr(split + 1, end - split - 1))).c_str());
            start = end + 1;
        }
    }
};

// Checks every recorded file, the texture files as their list is read;
// prints the ones with a problem, or every one when asked. With `keepFiles`
// the report takes every file's name over, else only the lines to print are
// kept. The number of files checked, and of those that differ or are gone.
void CheckFiles(const std::wstring& gameDir, const InstallRecord& record, bool verbose, bool keepFiles,
                StatusReport& report, std::size_t& checked, int& problems) {
    // A file that is missing would cost a scan of its folder for another
    // spelling: each folder's names are read once instead (status writes nothing).
    const platform::FolderNameCache names;
    // Only the files the record names carry a digest to compute.
    std::vector<RecordedFile> named = ListNamedFiles(record);
    std::uint64_t total = 0;
    std::vector<std::uint64_t> sizes;
    for (const RecordedFile& file : named) {
        std::wstring path;
        bool exists = false;
        const bool inside = !file.digest.empty() && Locate(gameDir, file.name, path, exists);
        sizes.push_back(inside && exists ? FileSize(path) : 0);
        total += sizes.back();
    }

    checked = 0;
    problems = 0;
    ShownFiles shown;
    const auto check = [&](RecordedFile& file, std::uint64_t size, ProgressStep& progress) {
        bool hashed = false;
        const wchar_t* state = FileState(gameDir, file, hashed);
        if (hashed) progress.Advance(size);
        ++checked;
        if (state[0] != L'o') ++problems;
        if (keepFiles) report.files.push_back({std::move(file.name), state});
        else if (verbose || state[0] != L'o') shown.Add(state, file.name);
    };
    {
        ProgressStep progress(L"Checking files", total);
        for (std::size_t i = 0; i < named.size(); ++i) check(named[i], sizes[i], progress);
        ForEachRecordedTexture(gameDir, record, [&](RecordedFile& file) { check(file, 0, progress); });
    }
    if (problems > 0 || verbose) {
        LogPrint(L"\nFiles:\n");
        if (!keepFiles) shown.Print();
        for (const StatusReport::File& file : report.files)
            if (verbose || file.state[0] != L'o')
                LogPrint(L"  %-8ls %ls\n", file.state, platform::DisplayPath(file.name).c_str());
    }
}

// The overrides a game folder inside a prefix needs; the number missing or
// set so that Wine loads its own DLLs first (an unreadable place counts as
// one).
int CheckWineOverrides(const std::wstring& gameDir, const std::wstring& prefixRoot, bool verbose,
                       StatusReport& report) {
    const WineOverrideState state = ReadWineOverrideState(gameDir, prefixRoot);
    if (!state.needed) return 0;
    report.overridesPlace = state.place;
    report.overridesReadable = state.readable;
    if (!state.readable) {
        LogError(L"warning: could not read %ls; the Wine DLL overrides for VT4Hire.exe were not checked\n",
                 state.place.c_str());
        return 1;
    }
    int problems = 0;
    for (const WineOverrideValue& value : state.values) {
        const wchar_t* status = !value.present ? L"missing" : value.loadsNative ? L"ok" : L"builtin";
        if (status[0] != L'o') ++problems;
        report.overrides.push_back({value.dll, value.mode, status});
    }
    if (problems == 0 && !verbose) {
        LogPrint(L"Wine DLL overrides: set (%ls)\n", state.place.c_str());
        return 0;
    }
    LogPrint(L"\nWine DLL overrides for VT4Hire.exe (%ls):\n", state.place.c_str());
    for (const StatusReport::Override& value : report.overrides) {
        if (value.state[0] == L'm') LogPrint(L"  %-8ls %hs\n", value.state, value.dll.c_str());
        else if (verbose || value.state[0] != L'o')
            LogPrint(L"  %-8ls %hs=%hs\n", value.state, value.dll.c_str(), value.mode.c_str());
    }
    if (problems > 0)
        LogPrint(
            L"The game loads Wine's own dinput.dll and ddraw.dll, not the patch's. Install again with the "
            L"programs of that prefix closed, or start the game with WINEDLLOVERRIDES=\"dinput,ddraw=n,b\".\n");
    return problems;
}

// With `keepFiles` the report lists every recorded file, for a caller that
// asked for it; else only the lines printed are held.
StatusResult RunStatusSteps(const std::wstring& gameDir, const StatusOptions& options, bool keepFiles,
                            StatusReport& report) {
    report.folder = gameDir;
    PrintRunHeader(L"status", gameDir, options.foundNote);
    if (!IsDirectory(gameDir)) {
        LogError(L"error: install directory not found\n");
        return StatusResult::NoGame;
    }
    if (!IsFile(JoinPath(gameDir, GameExeName))) {
        LogError(L"error: VT4Hire.exe not found in the install directory\n");
        return StatusResult::NoGame;
    }
    // An unsupported folder is still described: a patch on it may need removing.
    const bool supported =
        VerifyRelease(gameDir, report.exeDigest, L"error: this install does not match the supported 3.1c baseline\n") ==
        ReleaseCheck::Supported;
    report.release = supported ? L"supported" : L"unsupported";
    LogPrint(supported ? L"\nRelease: 3.1c, supported\n" : L"\nRelease: not the supported release 3.1c\n");

    // A run cut short leaves the folder between two states, whatever the
    // record says.
    const RunCutShort cutShort = Inspect(gameDir);
    int problems = ReportInterruptedRun(cutShort) ? 1 : 0;
    report.interruptedRun = !cutShort ? L"none" : cutShort.Stops() ? L"damaged" : L"pending";

    InstallRecord record;
    const std::wstring recordPath = JoinPath(gameDir, InstallRecordName);
    if (ReadInstallRecord(recordPath, record)) {
        report.patch = L"installed";
        report.version = ValueOr(record, record_key::ToolVersion, "unknown");
        report.installedUtc = ValueOr(record, record_key::InstalledUtc, "time unknown");
        LogPrint(L"Patch: installed, version %hs, %hs\n", report.version.c_str(), report.installedUtc.c_str());
        PrintComponents(gameDir, record, report);
        std::size_t checked = 0;
        int changed = 0;
        CheckFiles(gameDir, record, options.verbose, keepFiles, report, checked, changed);
        if (changed == 0) LogPrint(L"\nAll %zu recorded files are as installed.\n", checked);
        else LogPrint(L"\n%d of %zu recorded files changed or missing.\n", changed, checked);
        // The prefix the install used, unless named again.
        const std::wstring prefix =
            !options.winePrefix.empty() ? options.winePrefix : RecordedWinePrefix(record, gameDir);
        problems += changed + CheckWineOverrides(gameDir, prefix, options.verbose, report);
        problems += CheckVirtualStore(gameDir, record);
    } else if (IsFile(recordPath)) {
        report.patch = L"record unreadable";
        LogError(L"error: could not read the install record %ls\n", platform::DisplayPath(recordPath).c_str());
        ++problems;
    } else {
        LogPrint(L"Patch: not installed\n");
        if (IsFile(JoinPath(gameDir, WineOverridesLeftName)))
            LogPrint(
                L"Wine DLL overrides: left by an uninstall while a wineserver ran; the next install or "
                L"uninstall removes them (%ls)\n",
                WineOverridesLeftName);
    }

    report.problems = problems;
    if (!supported) return StatusResult::NotSupported;
    return problems > 0 ? StatusResult::ChangedOrMissing : StatusResult::AsRecorded;
}

}  // namespace

StatusResult RunStatus(const std::wstring& gameDir, const StatusOptions& options, StatusReport* report) {
    StatusReport local;
    StatusReport& out = report ? *report : local;
    out = StatusReport{};
    const RunEventsScope events(options.events);
    // The check changes nothing, so a check cut short by an exception only
    // leaves its answer open: it counts as a problem found.
    try {
        out.result = RunStatusSteps(gameDir, options, report != nullptr, out);
    } catch (...) {
        LogUnexpectedFailure();
        out.result = StatusResult::ChangedOrMissing;
    }
    return out.result;
}

StatusResult RunStatus(const std::wstring& gameDir, const std::wstring& foundNote) {
    StatusOptions options;
    options.foundNote = foundNote;
    return RunStatus(gameDir, options);
}

}  // namespace vt4
