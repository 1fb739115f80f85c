#include "core/run_guard.h"

#include <vector>

#include "core/paths.h"
#include "core/runlog.h"
#include "platform/directories.h"
#include "platform/held_folder.h"
#include "platform/whole_files.h"

namespace vt4 {

bool LockGameFolder(const std::wstring& gameDir, platform::FolderLock& lock) {
    switch (lock.Acquire(JoinPath(gameDir, RunLockName))) {
        case platform::LockResult::Locked: return true;
        case platform::LockResult::Busy:
            LogError(L"error: another setup run is working on this folder\n");
            return false;
        case platform::LockResult::Failed: break;
    }
    LogError(L"error: could not create %ls in the install directory\n", RunLockName);
    return false;
}

void RemoveStaleTemporaries(const std::wstring& gameDir) {
    // The folders are held by their handles and each leftover is deleted
    // relative to the folder that holds it: a movie folder that is a link (or
    // becomes one while this runs) is never entered, so nothing outside the
    // game folder is deleted. The listing only names the candidates.
    platform::HeldFolder root;
    if (!platform::OpenGameFolder(gameDir, root)) return;
    platform::HeldFolder movies;
    const bool haveMovies =
        platform::OpenFolderIn(root, MovieFolderName, movies) == platform::Containment::Inside && movies.IsOpen();
    const std::wstring patterns[] = {std::wstring(L"*") + NewSuffix, platform::CopyTempPattern};
    for (const platform::HeldFolder* folder : {&root, haveMovies ? &movies : nullptr}) {
        if (!folder) continue;
        for (const std::wstring& pattern : patterns) {
            std::vector<platform::DirEntry> entries;
            if (!platform::ListDirectory(JoinPath(folder->Path(), pattern), entries)) continue;
            for (const platform::DirEntry& entry : entries)
                if (!entry.isDirectory) platform::RemoveFileIn(*folder, entry.name);
        }
    }
}

}  // namespace vt4
