// What an install run decides before it changes anything.
#pragma once

#include <string>
#include <vector>

#include "core/install_record.h"
#include "install/preflight.h"
#include "core/types.h"
#include "gamecfg/hook_config.h"
#include "media/movies.h"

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
    // Off: this version installs no textures, and records and configures none.
    bool texturesOn = false;
};

// Plans the run and prints the component status and the plan. False when the
// run must end; `result` then holds its result.
bool PlanInstall(const std::wstring& gameDir, const Components& components, const HookPayload& payload,
                 InstallPlan& plan, RunResult& result);

// Applies the plan; rolls back and fails when a required step fails.
RunResult ApplyInstall(const std::wstring& gameDir, const HookPayload& payload, const InstallPlan& plan);

}  // namespace vt4
