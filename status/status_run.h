// The status check: does the folder hold the supported release, is the patch
// installed, is every file its install record vouches for still as the
// install left it, are the Wine DLL overrides the game needs in place, and
// did a run stop half-way. It changes nothing.
#pragma once

#include <string>
#include <vector>

namespace vt4 {

class RunEvents;

enum class StatusResult : int {
    AsRecorded = 0,        // also: the patch is not installed
    ChangedOrMissing = 1,  // a recorded file or an override differs or is gone, or a run stopped half-way
    // No game there: 1 as for the install and uninstall runs, which fail there.
    NoGame = 1,
    NotSupported = 2,  // not the supported release
};

struct StatusOptions {
    // Every file, not only the ones with a problem.
    bool verbose = false;
    // Printed after the header, as for the runs.
    std::wstring foundNote;
    // The prefix whose DLL overrides the game needs when it is not the one
    // around the folder: the Proton prefix beside a Steam copy, or --prefix.
    std::wstring winePrefix;
    // Where the check's lines and progress go; null: the standard streams.
    RunEvents* events = nullptr;
};

// What the check found, for a front end that shows it its own way.
struct StatusReport {
    struct File {
        std::wstring name;             // relative to the game folder
        const wchar_t* state = L"ok";  // "ok", "changed" or "missing"
    };
    struct Override {
        std::string dll;
        std::string mode;              // as set, when present
        const wchar_t* state = L"ok";  // "ok", "missing" or "builtin"
    };
    std::wstring folder;
    const wchar_t* release = L"missing";  // "supported", "unsupported" or "missing" (no game there)
    std::string exeDigest;
    const wchar_t* patch = L"not installed";  // "installed", "not installed" or "record unreadable"
    std::string version, installedUtc;
    std::vector<std::wstring> components;
    std::vector<File> files;
    // Empty when the game needs no overrides (not in a Wine prefix).
    std::wstring overridesPlace;
    bool overridesReadable = true;
    std::vector<Override> overrides;
    const wchar_t* interruptedRun = L"none";  // "none", "pending" or "damaged"
    int problems = 0;
    StatusResult result = StatusResult::NotSupported;
};

StatusResult RunStatus(const std::wstring& gameDir, const StatusOptions& options, StatusReport* report = nullptr);
// `foundNote` follows the header, as for the runs.
StatusResult RunStatus(const std::wstring& gameDir, const std::wstring& foundNote = std::wstring());

}  // namespace vt4
