#include "install/install_plan.h"

#include "core/digest.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/runlog.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "gamecfg/options_ini.h"
#include "gamecfg/overrides_in_user_reg.h"
#include "gamecfg/virtual_store.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/shortcut.h"
#include "media/movie_plan.h"
#include "platform/whole_files.h"
#include "platform/wine.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

const wchar_t* OnOff(bool on) { return on ? L"on" : L"off"; }

std::wstring BaseName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool SameDigest(const std::wstring& path, const std::string& digest) {
    std::string actual;
    return !digest.empty() && Sha256File(path, actual) && actual == digest;
}

bool SameBytes(const std::wstring& a, const std::wstring& b) {
    std::string digestA;
    return Sha256File(a, digestA) && SameDigest(b, digestA);
}

// The first "<backup>-<n>" that is free, for a backup that must make room.
std::wstring FreeOlderBackupName(const std::wstring& backup) {
    for (int n = 1;; ++n) {
        std::wstring name = backup + L"-" + std::to_wstring(n);
        if (platform::GetPathKind(name) == platform::PathKind::Missing) return name;
    }
}

// Whether the run backs up file `name`, and what it does with a backup already
// there. The file is the patch's own, and needs no backup, when it already
// holds what the run writes or, on an update, what the record names (for the
// hook configuration: when the patch's text opens it, as the game saves into
// it). Any other file is the user's, and no version of it may be lost:
// - without a backup, it is backed up;
// - with a backup of the same bytes, that backup serves;
// - with a backup of other bytes on an update, that backup is the one the
//   first install made, so options.ini keeps it; a hook file of the user's
//   then has no free backup name, and the run refuses before changing anything;
// - with a backup of other bytes and no record, that backup is stale (left by
//   a failed run or an uninstall that kept it): it moves to a free numbered
//   name and the file is backed up.
bool Decide(const std::wstring& gameDir, const InstallPlan& plan, const std::wstring& name,
            const std::string& newDigest, const std::string& recordKey, bool patchHookText, PlannedFile& file) {
    const std::wstring path = JoinPath(gameDir, name);
    const std::wstring backup = path + BackupSuffix;
    file = PlannedFile{name, IsFile(path), false, std::wstring()};
    if (!file.exists) return true;
    const bool hookFile = !recordKey.empty();
    if (hookFile) {
        if (SameDigest(path, newDigest) || patchHookText) return true;
        const auto recorded = plan.previous.find(recordKey);
        if (plan.updateMode && recorded != plan.previous.end() && SameDigest(path, recorded->second)) return true;
    }
    if (!IsFile(backup)) {
        file.backup = true;
        return true;
    }
    if (SameBytes(path, backup)) return true;
    if (plan.updateMode && !hookFile) return true;
    if (plan.updateMode) {
        LogError(
            L"error: %ls is not the patch's and %ls holds other bytes; move one of them out of the "
            L"game folder and run again\n",
            name.c_str(), (name + BackupSuffix).c_str());
        return false;
    }
    file.olderBackup = FreeOlderBackupName(backup);
    file.backup = true;
    return true;
}

void PrintPlan(const std::wstring& gameDir, const InstallPlan& plan) {
    LogPrint(L"\nPlan:\n");
    if (plan.updateMode) LogPrint(L"  - keep the display settings in options.ini; repair invalid ones (update)\n");
    else
        LogPrint(L"  - %ls display keys -> 1024x768, 32-bit; quality settings at their highest\n",
                 plan.options.exists ? L"patch" : L"create");
    PrintVirtualStorePlan(gameDir);
    LogPrint(L"  - install %ls (%hs)\n", DinputName, plan.dinputDigest.c_str());
    LogPrint(L"  - install %ls (%hs)\n", DdrawName, plan.ddrawDigest.c_str());
    LogPrint(L"  - install %ls\n", HookIniName);
    if (IsFile(JoinPath(gameDir, ImagehlpPath)))
        LogPrint(L"  - set aside %ls (NVIDIA Hardware Error; restored on uninstall)\n",
                 platform::DisplayPath(ImagehlpPath).c_str());
    LogPrint(L"  - create %ls\n", WindowedShortcutName);
    PrintMoviePlan(plan.movies, plan.moviesOn, plan.previous);
    PrintTexturePlan(plan.textures);
    PrintWineOverridesPlan(plan.wineOverrides);

    std::wstring backups;
    for (const PlannedFile* file : {&plan.options, &plan.dinput, &plan.ddraw, &plan.hookIni}) {
        if (!file->olderBackup.empty())
            LogPrint(L"  - keep the older backup %ls%ls as %ls\n", file->name.c_str(), BackupSuffix,
                     BaseName(file->olderBackup).c_str());
        if (file->backup) backups += L" " + file->name + BackupSuffix;
    }
    if (!backups.empty()) LogPrint(L"  - backups:%ls\n", backups.c_str());
    LogPrint(L"\n");
}

// The settings files the run reads must be readable in full before it plans,
// so that it never stops half-way over one of them. options.ini is edited in
// force mode on a first install only; an update merely repairs it, and a file
// it cannot edit is then only a warning.
bool CheckSettingsFiles(const std::wstring& gameDir, bool updateMode) {
    std::wstring error;
    if (IsSettingsFileTooLarge(JoinPath(gameDir, HookIniName))) error = TooLargeText(HookIniName);
    else if (updateMode && IsSettingsFileTooLarge(JoinPath(gameDir, InstallRecordName)))
        error = TooLargeText(InstallRecordName);
    else if (!updateMode) CheckOptionsIni(gameDir, error);
    if (error.empty()) return true;
    LogError(L"error: %ls\n", error.c_str());
    return false;
}

// The prefix an update keeps the overrides in when none is named: the one the
// previous install set them in, when that prefix was named then (no prefix
// holds the folder) and its user.reg is still there. Otherwise they would stay
// behind there with no record left to remove them.
std::wstring PreviousOverridesPrefix(const std::wstring& gameDir, const InstallRecord& previous) {
    const auto in = previous.find(record_key::WineOverridesIn);
    if (in == previous.end() || in->second == WineOverridesInRegistry) return std::wstring();
    platform::WinePrefix around;
    if (platform::FindWinePrefix(gameDir, around)) return std::wstring();
    const std::wstring userReg = Utf8ToWide(in->second);
    const std::size_t sep = userReg.find_last_of(L"/\\");
    if (sep == std::wstring::npos || userReg.substr(sep + 1) != WineUserRegName || !IsFile(userReg) ||
        !IsUserRegOfGameFolder(gameDir, in->second))
        return std::wstring();
    return userReg.substr(0, sep);
}

}  // namespace

bool PlanInstall(const std::wstring& gameDir, const Components& components, const std::wstring& bundleDir,
                 const std::wstring& winePrefix, const HookPayload& payload, InstallPlan& plan, RunResult& result,
                 const std::wstring& searchedFolders) {
    const std::wstring recordPath = JoinPath(gameDir, InstallRecordName);
    plan.updateMode = IsFile(recordPath);
    if (!CheckSettingsFiles(gameDir, plan.updateMode)) {
        result = RunResult::Failed;
        return false;
    }

    // A fresh search: part files may have come or gone since the program started.
    plan.textures = DecideTextures(components.hdTextures, bundleDir, gameDir, searchedFolders);
    const std::string hookTemplate(payload.hookTemplate.begin(), payload.hookTemplate.end());
    plan.hook =
        BuildHookConfig(gameDir, hookTemplate, components.vt5Controls, components.fullCompany, plan.textures.On());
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

    if (plan.updateMode) ReadInstallRecord(recordPath, plan.previous);
    // Overrides an uninstall had to leave while a wineserver ran are taken
    // over with what they replaced, so that the next uninstall puts that back
    // (it also deletes the note).
    InstallRecord left;
    if (ReadInstallRecord(JoinPath(gameDir, WineOverridesLeftName), left))
        for (const auto& [key, value] : left)
            if (key.starts_with("wine.")) plan.previous.emplace(key, value);
    if (!Decide(gameDir, plan, OptionsIniName, std::string(), std::string(), false, plan.options) ||
        !Decide(gameDir, plan, DinputName, plan.dinputDigest, record_key::FileDinput, false, plan.dinput) ||
        !Decide(gameDir, plan, DdrawName, plan.ddrawDigest, record_key::FileDdraw, false, plan.ddraw) ||
        !Decide(gameDir, plan, HookIniName, plan.hookDigest, record_key::FileHookIni,
                plan.updateMode && IsPatchHookConfig(gameDir, hookTemplate), plan.hookIni)) {
        result = RunResult::Failed;
        return false;
    }

    plan.movies = LoadMovieList();
    plan.moviesOn = components.hdMovies && !plan.movies.empty();
    PrintMovieStatus(plan.movies, plan.moviesOn);
    plan.winePrefix =
        !winePrefix.empty() || !plan.updateMode ? winePrefix : PreviousOverridesPrefix(gameDir, plan.previous);
    plan.wineOverrides = PlanWineOverrides(gameDir, plan.winePrefix);

    PrintPlan(gameDir, plan);
    return true;
}

}  // namespace vt4
