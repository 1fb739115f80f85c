// Types and constants every part of the program shares.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

class RunEvents;

// The result of an install or uninstall run; the values are fixed.
enum class RunResult : int {
    Success = 0,
    Failed = 1,
    UnsupportedInstall = 2,
    GameRunning = 3,  // also: the user declined the confirmation
    // Uninstall (Linux build): done, but a wineserver of the prefix runs, so
    // the Wine DLL overrides stay until the next run removes them.
    WineOverridesKept = 4,
};

enum class RunMode : int { Install = 1, Uninstall = 2 };

// The optional components a user can choose.
struct Components {
    bool vt5Controls = false;
    bool fullCompany = false;
    bool hdMovies = false;
    bool hdTextures = false;
};

// How a front end runs an install or uninstall beyond the folder and the
// components.
struct RunControls {
    // Go ahead without asking (the window always does; it has asked itself).
    bool assumeYes = false;
    // Stop after the plan with RunResult::Success, having changed nothing.
    bool dryRun = false;
    // One line printed right after the header, saying where the folder was
    // found when the user did not name it; empty for none.
    std::wstring foundNote;
    // Where an install looks for the texture bundle files; empty for the
    // folder of the running program.
    std::wstring bundleDir;
    // The Wine prefix whose user.reg gets the game's DLL overrides, when it
    // does not hold the game folder (Proton's prefix beside a Steam copy, or
    // one the user names); empty: the prefix around the folder, if any.
    std::wstring winePrefix;
    // The launcher that starts the game folder found ("Steam", "Heroic",
    // "Lutris", "Bottles"), for the closing lines; empty for none.
    std::wstring launcher;
    // The folders a front end searched for them, named in the line that says
    // none were found; empty: "next to the installer".
    std::wstring bundleSearch;
    // Where the run's lines, its question and its progress go
    // (core/run_events.h); null: the standard streams.
    RunEvents* events = nullptr;
};

// What the window hands to its worker thread.
struct InstallOptions {
    std::wstring gameDir;
    Components components;
    RunMode mode = RunMode::Install;
};

// The program's version, printed in every run's header and kept in the
// install record: the project's version in CMakeLists.txt.
extern const wchar_t* const ToolVersion;
extern const char* const ToolVersionUtf8;

// The SHA-256 of the supported VT4Hire.exe (release 3.1c); it comes from the
// payload folder the program was built with.
extern const char* const SupportedExeDigest;

}  // namespace vt4
