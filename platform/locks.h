// A lock file that one process holds at a time: the setup runs of one game
// folder take it so that no two of them work on the folder at once.
#pragma once

#include <cstdint>
#include <string>

namespace vt4::platform {

enum class LockResult {
    Locked,  // this object holds the lock now
    Busy,    // another holder has it
    Failed,  // the lock file cannot be created or opened
};

// Held from a successful Acquire until Release or destruction, which remove
// the lock file. The lock ends with the process as well, however it ends; a
// lock file left by a process that was killed does not hold anyone up.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock file `path` without waiting.
    LockResult Acquire(const std::wstring& path);
    void Release();
    bool Held() const { return handle_ != kInvalid; }

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
    std::wstring path_;
};

}  // namespace vt4::platform
