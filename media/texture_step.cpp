#include "media/texture_step.h"

#include <algorithm>

#include "core/paths.h"
#include "core/runlog.h"
#include "media/texture_extract.h"
#include "media/texture_list.h"
#include "media/texture_removal.h"
#include "platform/display_path.h"
#include "platform/lzms.h"
#include "platform/wine.h"

namespace vt4 {

TexturePlan DecideTextures(bool switchOn, const std::wstring& bundleDir, const std::wstring& gameDir,
                           const std::wstring& searched) {
    TexturePlan plan;
    plan.switchOn = switchOn;
    plan.searched = searched;
    plan.bundle = FindTextureBundle(bundleDir);
    plan.installedId = InstalledTextureBundleId(gameDir);
    if (!switchOn) {
        plan.action = plan.installedId.empty() ? TextureAction::None : TextureAction::Remove;
    } else if (plan.bundle.complete) {
        plan.action = plan.bundle.bundleId == plan.installedId ? TextureAction::AlreadyInstalled
                                                               : TextureAction::InstallFromBundle;
        if (plan.action == TextureAction::InstallFromBundle && !platform::LzmsAvailable()) {
            plan.noDecompressor = true;
            plan.action = plan.installedId.empty() ? TextureAction::None : TextureAction::AlreadyInstalled;
        }
    } else {
        plan.action = plan.installedId.empty() ? TextureAction::None : TextureAction::AlreadyInstalled;
    }
    return plan;
}

void PrintTextureStatus(const TexturePlan& plan) {
    switch (plan.action) {
        case TextureAction::InstallFromBundle:
            LogPrint(L"Upscaled textures: on, from %zu bundle file(s) (Ctrl+F10 in game)\n", plan.bundle.parts.size());
            return;
        case TextureAction::AlreadyInstalled:
            LogPrint(L"Upscaled textures: on, already installed (Ctrl+F10 in game)\n");
            return;
        case TextureAction::None:
            if (plan.noDecompressor) {
                LogPrint(L"Upscaled textures: not installed - %ls\n", TexturesNeedWindows8);
                if (platform::RunningUnderWine())
                    LogPrint(L"  Under Wine, the Linux program vt4patch installs them into this game folder.\n");
                return;
            }
            if (plan.switchOn && plan.bundle.parts.empty() && !plan.searched.empty()) {
                LogPrint(L"Upscaled textures: not installed - the %ls*.vt4tex files were not found in %ls\n",
                         TexturePartPrefix, plan.searched.c_str());
                return;
            }
            if (plan.switchOn && plan.bundle.parts.empty()) {
                LogPrint(
                    L"Upscaled textures: not installed - the %ls*.vt4tex files were not found next to the "
                    L"installer\n",
                    TexturePartPrefix);
                return;
            }
            if (plan.switchOn) {
                LogPrint(L"Upscaled textures: not installed - %ls\n", plan.bundle.problem.c_str());
                return;
            }
            break;
        case TextureAction::Remove: break;
    }
    LogPrint(L"Upscaled textures: off\n");
}

void PrintTexturePlan(const TexturePlan& plan) {
    if (plan.action == TextureAction::InstallFromBundle)
        LogPrint(L"  - install %u upscaled texture files in %ls and %ls (%llu MB)\n", plan.bundle.fileCount,
                 platform::DisplayPath(std::wstring(TextureFolderName) + L"\\").c_str(),
                 platform::DisplayPath(std::wstring(NormalFolderName) + L"\\").c_str(),
                 static_cast<unsigned long long>(plan.bundle.unpackedBytes / 1048576));
    else if (plan.action == TextureAction::Remove) LogPrint(L"  - remove the upscaled textures\n");
}

bool ApplyTextures(const GameFolder& folder, const TexturePlan& plan, ChangeLog& changes) {
    const std::wstring& gameDir = folder.Path();
    if (plan.action == TextureAction::Remove) {
        // Set aside until the run has succeeded (the run's folder notes its
        // changes); what cannot be stays listed.
        RemoveInstalledTextures(folder, nullptr);
        return true;
    }
    if (plan.action != TextureAction::InstallFromBundle) return true;

    // The list must be readable before anything is written: a run failing
    // after it was replaced puts back the older bundle's list with its files.
    const std::wstring listPath = JoinPath(gameDir, TextureListName);
    bool earlierList = false;
    if (IsFile(listPath) && !ReadableTextureList(gameDir, earlierList)) {
        LogError(L"error: could not read %ls\n", TextureListName);
        return false;
    }

    // The new list is written as the bundle is read, and goes when the step
    // fails; only an older bundle's list needs the new paths to spare.
    TextureListWriter list;
    TexturePathSet newPaths;
    const auto eachPath = [&](const std::wstring& relative) {
        if (earlierList) newPaths.Add(relative);
        return list.Add(relative);
    };
    SharedFileList keptAsBackup;
    if (!list.Begin(folder, plan.bundle)) {
        LogError(L"error: could not write %ls\n", TextureListName);
        return false;
    }
    if (!ExtractTextureBundle(folder, plan.bundle, eachPath, &keptAsBackup)) return false;
    const std::size_t base = JoinPath(gameDir, L"").size();
    for (const std::wstring& path : keptAsBackup.Files()) {
        const std::wstring relative = path.substr(std::min(base, path.size()));
        LogPrint(L"Keeping your own %ls as %ls%ls; uninstall puts it back\n", platform::DisplayPath(relative).c_str(),
                 platform::DisplayPath(relative).c_str(), BackupSuffix);
    }
    if (earlierList) {
        // An older file that cannot be set aside is still the textures': the
        // new list names it.
        std::vector<std::wstring> stays;
        RemoveTexturesNotKept(
            folder, [&](const std::wstring& relative) { return newPaths.Contains(relative); }, &stays);
        for (const std::wstring& relative : stays)
            if (!list.Add(relative)) {
                LogError(L"error: could not write %ls\n", TextureListName);
                return false;
            }
    }
    if (!list.Commit()) {
        LogError(L"error: could not write %ls\n", TextureListName);
        return false;
    }
    return true;
}

}  // namespace vt4
