#include "install/install_plan.h"

#include "core/digest.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/settings_file.h"
#include "gamecfg/options_ini.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/shortcut.h"

namespace vt4 {
namespace {

const wchar_t* OnOff(bool on) { return on ? L"on" : L"off"; }

// Backed up when it exists and has no backup yet; a hook file whose bytes are
// already what the run writes is the patch's own and needs none.
PlannedFile Decide(const std::wstring& gameDir, const std::wstring& name, bool hookFile, bool updateMode,
                   const std::string& newDigest) {
    PlannedFile file{name, IsFile(JoinPath(gameDir, name)), false};
    file.backup = file.exists && !IsFile(JoinPath(gameDir, name) + BackupSuffix);
    if (hookFile && updateMode) file.backup = false;
    if (hookFile && file.backup) {
        std::string digest;
        if (Sha256File(JoinPath(gameDir, name), digest) && digest == newDigest) file.backup = false;
    }
    return file;
}

void PrintPlan(const std::wstring& gameDir, const InstallPlan& plan) {
    LogPrint(L"\nPlan:\n");
    if (plan.updateMode)
        LogPrint(L"  - keep the display settings in options.ini; repair invalid ones (update)\n");
    else
        LogPrint(L"  - %ls display keys -> 1024x768, 32-bit; quality settings at their highest\n",
                 plan.options.exists ? L"patch" : L"create");
    LogPrint(L"  - install %ls (%hs)\n", DinputName, plan.dinputDigest.c_str());
    LogPrint(L"  - install %ls (%hs)\n", DdrawName, plan.ddrawDigest.c_str());
    LogPrint(L"  - install %ls\n", HookIniName);
    if (IsFile(JoinPath(gameDir, ImagehlpPath)))
        LogPrint(L"  - set aside %ls (NVIDIA Hardware Error; restored on uninstall)\n", ImagehlpPath);
    LogPrint(L"  - create %ls\n", WindowedShortcutName);
    PrintMoviePlan(plan.movies, plan.moviesOn, plan.previous);
    PrintTexturePlan(plan.textures);
    PrintWineOverridesPlan(plan.wineOverrides);

    std::wstring backups;
    for (const PlannedFile* file : {&plan.options, &plan.dinput, &plan.ddraw, &plan.hookIni})
        if (file->backup) backups += L" " + file->name + BackupSuffix;
    if (!backups.empty()) LogPrint(L"  - backups:%ls\n", backups.c_str());
    LogPrint(L"\n");
}

// The settings files the run reads must be readable in full before it plans,
// so that it never stops half-way over one of them. options.ini is edited in
// force mode on a first install only; an update merely repairs it, and a file
// it cannot edit is then only a warning.
bool CheckSettingsFiles(const std::wstring& gameDir, bool updateMode) {
    std::wstring error;
    if (IsSettingsFileTooLarge(JoinPath(gameDir, HookIniName)))
        error = TooLargeText(HookIniName);
    else if (updateMode && IsSettingsFileTooLarge(JoinPath(gameDir, InstallRecordName)))
        error = TooLargeText(InstallRecordName);
    else if (!updateMode)
        CheckOptionsIni(gameDir, error);
    if (error.empty()) return true;
    LogError(L"error: %ls\n", error.c_str());
    return false;
}

}  // namespace

bool PlanInstall(const std::wstring& gameDir, const Components& components, const std::wstring& bundleDir,
                 const HookPayload& payload, InstallPlan& plan, RunResult& result) {
    const std::wstring recordPath = JoinPath(gameDir, InstallRecordName);
    plan.updateMode = IsFile(recordPath);
    if (!CheckSettingsFiles(gameDir, plan.updateMode)) {
        result = RunResult::Failed;
        return false;
    }

    // A fresh search: part files may have come or gone since the program started.
    plan.textures = DecideTextures(components.hdTextures, bundleDir, gameDir);
    const std::string hookTemplate(payload.hookTemplate.begin(), payload.hookTemplate.end());
    plan.hook = BuildHookConfig(gameDir, hookTemplate, components.vt5Controls, components.fullCompany,
                                plan.textures.On());
    LogPrint(L"Vanteon 5-style controls: %ls\n", OnOff(plan.hook.vt5Controls));
    LogPrint(L"Mouse aim point and Gyro Aim: %ls\n", OnOff(plan.hook.trackPointer));
    LogPrint(L"Full company in campaign missions: %ls\n", OnOff(plan.hook.fullCompany));
    LogPrint(L"Direct3D 11 renderer and per-pixel lighting: on (Ctrl+F10 in a mission switches the new look)\n");
    PrintTextureStatus(plan.textures);

    if (!Sha256Bytes(payload.dinput.data(), payload.dinput.size(), plan.dinputDigest) ||
        !Sha256Bytes(payload.ddraw.data(), payload.ddraw.size(), plan.ddrawDigest) ||
        !Sha256Bytes(plan.hook.text.data(), plan.hook.text.size(), plan.hookDigest)) {
        LogError(L"error: could not hash the embedded payload\n");
        result = RunResult::Failed;
        return false;
    }

    plan.options = Decide(gameDir, OptionsIniName, false, plan.updateMode, std::string());
    plan.dinput = Decide(gameDir, DinputName, true, plan.updateMode, plan.dinputDigest);
    plan.ddraw = Decide(gameDir, DdrawName, true, plan.updateMode, plan.ddrawDigest);
    plan.hookIni = Decide(gameDir, HookIniName, true, plan.updateMode, plan.hookDigest);
    if (plan.updateMode) ReadInstallRecord(recordPath, plan.previous);

    plan.movies = LoadMovieList();
    plan.moviesOn = components.hdMovies && !plan.movies.empty();
    PrintMovieStatus(plan.movies, plan.moviesOn);
    plan.wineOverrides = PlanWineOverrides(gameDir);

    PrintPlan(gameDir, plan);
    return true;
}

}  // namespace vt4
