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

// A step of the rollback that did not get its file back to where it was:
// the user is told which, and the last line says the rollback is incomplete.
void Warn(bool& complete, const std::wstring& name) {
    LogError(L"warning: could not restore %ls\n", name.c_str());
    complete = false;
}

// Deletes a file the run wrote; a file that is gone by any means counts.
void RemoveWritten(const std::wstring& path, const std::wstring& name, bool& complete) {
    if (!platform::RemoveFile(path) && platform::GetPathKind(path) != platform::PathKind::Missing)
        Warn(complete, name);
}

// Puts file `name` back as it was before the run: from the bytes the run kept
// before replacing it, else from the backup this run made, else by deleting
// it, since the run created it.
void Restore(const std::wstring& gameDir, const std::wstring& name, bool backedUp, const ApplyJournal& journal,
             bool& complete) {
    const std::wstring path = JoinPath(gameDir, name);
    const auto kept = journal.keptContent.find(name);
    if (kept != journal.keptContent.end()) {
        if (!ReplaceFileContents(path, kept->second.data(), kept->second.size())) Warn(complete, name);
    } else if (backedUp && IsFile(path + BackupSuffix)) {
        if (!platform::CopyFileTo(path + BackupSuffix, path, true)) Warn(complete, name);
    } else {
        RemoveWritten(path, name, complete);
    }
}

void RemoveTextureFiles(const std::wstring& gameDir, const std::vector<std::wstring>& files, bool& complete) {
    std::vector<std::wstring> parents;
    for (const std::wstring& file : files) {
        RemoveWritten(file, file, complete);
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

bool RollBack(const std::wstring& gameDir, const ApplyJournal& journal) {
    LogPrint(L"Rolling back...\n");
    bool complete = true;
    for (const std::wstring& file : journal.movieFiles.Files()) RemoveWritten(file, file, complete);
    // Folders go only when empty; one that stays may hold the user's files.
    if (journal.movieFolderCreated) platform::RemoveEmptyDirectory(JoinPath(gameDir, MovieFolderName));
    if (!journal.textureFiles.empty()) RemoveTextureFiles(gameDir, journal.textureFiles.Files(), complete);
    // The files of an older bundle (or of the user) that the run set aside
    // come back, with the list that named them.
    UndoTextures(gameDir, journal);
    if (journal.imagehlpSetAside && !RestoreImagehlp(gameDir) && !IsFile(JoinPath(gameDir, ImagehlpPath)))
        Warn(complete, ImagehlpPath);
    if (journal.recordWritten) Restore(gameDir, InstallRecordName, false, journal, complete);
    UndoWineOverrides(journal);
    if (journal.windowedShortcutCreated) Restore(gameDir, WindowedShortcutName, false, journal, complete);
    if (journal.existingShortcutRewritten)
        Restore(gameDir, ExistingShortcutName, journal.existingShortcutBackedUp, journal, complete);
    if (journal.dinputWritten) Restore(gameDir, DinputName, journal.dinputBackedUp, journal, complete);
    if (journal.ddrawWritten) Restore(gameDir, DdrawName, journal.ddrawBackedUp, journal, complete);
    if (journal.hookIniWritten) Restore(gameDir, HookIniName, journal.hookIniBackedUp, journal, complete);
    if (journal.optionsChanged) {
        // A file the run created from the template stays.
        const std::wstring options = JoinPath(gameDir, OptionsIniName);
        const auto kept = journal.keptContent.find(OptionsIniName);
        if (kept != journal.keptContent.end()) {
            if (!ReplaceFileContents(options, kept->second.data(), kept->second.size()))
                Warn(complete, OptionsIniName);
        } else if (journal.optionsBackedUp && IsFile(options + BackupSuffix)) {
            if (!platform::CopyFileTo(options + BackupSuffix, options, true)) Warn(complete, OptionsIniName);
        }
    }
    if (complete)
        LogPrint(L"Rollback complete. Backups were not deleted.\n");
    else
        LogPrint(L"Rollback incomplete: the files named above could not be restored. Backups were not deleted.\n");
    return complete;
}

}  // namespace vt4
