#include "core/run_guard.h"

#include <vector>

#include "core/paths.h"
#include "core/runlog.h"
#include "platform/directories.h"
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
    const std::wstring patterns[] = {std::wstring(L"*") + NewSuffix, platform::CopyTempPattern};
    for (const std::wstring& folder : {gameDir, JoinPath(gameDir, MovieFolderName)}) {
        for (const std::wstring& pattern : patterns) {
            std::vector<platform::DirEntry> entries;
            if (!platform::ListDirectory(JoinPath(folder, pattern), entries)) continue;
            for (const platform::DirEntry& entry : entries)
                if (!entry.isDirectory) platform::RemoveFile(JoinPath(folder, entry.name));
        }
    }
}

}  // namespace vt4
