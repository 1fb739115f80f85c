#include "install/rollback.h"

#include <algorithm>

#include "core/install_record.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/shortcut.h"
#include "gamecfg/wine_overrides.h"
#include "media/movies.h"
#include "media/texture_step.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace vt4 {
namespace {

// Puts file `name` back as it was before the run: from the bytes the run kept
// before replacing it, else from the backup this run made, else by deleting
// it, since the run created it.
void Restore(const std::wstring& gameDir, const std::wstring& name, bool backedUp, const ApplyJournal& journal) {
    const std::wstring path = JoinPath(gameDir, name);
    const auto kept = journal.keptContent.find(name);
    if (kept != journal.keptContent.end()) {
        ReplaceFileContents(path, kept->second.data(), kept->second.size());
    } else if (backedUp && IsFile(path + BackupSuffix)) {
        platform::CopyFileTo(path + BackupSuffix, path, true);
    } else {
        platform::RemoveFile(path);
    }
}

void RemoveTextureFiles(const std::wstring& gameDir, const std::vector<std::wstring>& files) {
    std::vector<std::wstring> parents;
    for (const std::wstring& file : files) {
        platform::RemoveFile(file);
        const std::size_t slash = file.rfind(L'\\');
        if (slash != std::wstring::npos) parents.push_back(file.substr(0, slash));
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    std::stable_sort(parents.begin(), parents.end(),
                     [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& dir : parents) platform::RemoveEmptyDirectory(dir);
    platform::RemoveEmptyDirectory(JoinPath(gameDir, TextureFolderName));
    platform::RemoveEmptyDirectory(JoinPath(gameDir, NormalFolderName));
}

}  // namespace

void RollBack(const std::wstring& gameDir, const ApplyJournal& journal) {
    LogPrint(L"Rolling back...\n");
    for (const std::wstring& file : journal.movieFiles.Files()) platform::RemoveFile(file);
    if (journal.movieFolderCreated) platform::RemoveEmptyDirectory(JoinPath(gameDir, MovieFolderName));
    if (!journal.textureFiles.empty()) RemoveTextureFiles(gameDir, journal.textureFiles.Files());
    // The files of an older bundle (or of the user) that the run set aside
    // come back, with the list that named them.
    UndoTextures(gameDir, journal);
    if (journal.imagehlpSetAside) RestoreImagehlp(gameDir);
    if (journal.recordWritten) platform::RemoveFile(JoinPath(gameDir, InstallRecordName));
    UndoWineOverrides(journal);
    if (journal.windowedShortcutCreated) Restore(gameDir, WindowedShortcutName, false, journal);
    if (journal.existingShortcutRewritten)
        Restore(gameDir, ExistingShortcutName, journal.existingShortcutBackedUp, journal);
    if (journal.dinputWritten) Restore(gameDir, DinputName, journal.dinputBackedUp, journal);
    if (journal.ddrawWritten) Restore(gameDir, DdrawName, journal.ddrawBackedUp, journal);
    if (journal.hookIniWritten) Restore(gameDir, HookIniName, journal.hookIniBackedUp, journal);
    if (journal.optionsChanged) {
        // A file the run created from the template stays.
        const std::wstring options = JoinPath(gameDir, OptionsIniName);
        const auto kept = journal.keptContent.find(OptionsIniName);
        if (kept != journal.keptContent.end())
            ReplaceFileContents(options, kept->second.data(), kept->second.size());
        else if (journal.optionsBackedUp && IsFile(options + BackupSuffix))
            platform::CopyFileTo(options + BackupSuffix, options, true);
    }
    LogPrint(L"Rollback complete. Backups were not deleted.\n");
}

}  // namespace vt4
