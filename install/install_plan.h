// What an install run decides before it changes anything.
#pragma once

#include <string>
#include <vector>

#include "core/install_record.h"
#include "install/preflight.h"
#include "core/types.h"
#include "gamecfg/wine_overrides.h"
#include "gamecfg/hook_config.h"
#include "media/movies.h"
#include "media/texture_step.h"

namespace vt4 {

// One of the four files the run may back up before replacing it.
struct PlannedFile {
    std::wstring name;
    bool exists = false;
    bool backup = false;
    // A backup from an earlier run that holds other bytes than the file: it
    // is kept under this free name before the file is backed up (empty: none).
    std::wstring olderBackup;
};

struct InstallPlan {
    HookConfig hook;
    std::string dinputDigest;
    std::string ddrawDigest;
    std::string hookDigest;
    // options.ini, dinput.dll, ddraw.dll, vt4hook.ini, in that order.
    PlannedFile options, dinput, ddraw, hookIni;
    bool updateMode = false;
    InstallRecord previous;
    std::vector<MovieEntry> movies;
    bool moviesOn = false;
    TexturePlan textures;
    // The Wine prefix the run uses when it is not the one around the folder
    // (named, or the one an earlier install set the overrides in); empty
    // otherwise. The shortcut names the game by its drive letters.
    std::wstring winePrefix;
    WineOverridesPlan wineOverrides;
    // The launcher that starts the game, for the closing lines; empty for none.
    std::wstring launcher;
};

// Plans the run and prints the component status and the plan. False when the
// run must end; `result` then holds its result.
// `bundleDir` is where the texture bundle is looked for; `winePrefix` the
// prefix of the DLL overrides when not the one around the folder;
// `searchedFolders`, when not empty, names the folders searched in the line
// that says no bundle was found there.
bool PlanInstall(const std::wstring& gameDir, const Components& components, const std::wstring& bundleDir,
                 const std::wstring& winePrefix, const HookPayload& payload, InstallPlan& plan, RunResult& result,
                 const std::wstring& searchedFolders = std::wstring());

}  // namespace vt4
