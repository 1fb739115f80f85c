// Finding names without regard to letter case costs a scan of the folder on
// POSIX. While a FolderNameCache lives, each folder is scanned once and its
// names are kept up to date by the platform layer's own changes, so that
// writing thousands of files into one folder stays linear. Only for a run
// that is the sole writer of the folders it touches (the texture extraction).
// Nothing on Windows, whose file system ignores case itself.
#pragma once

namespace vt4::platform {

class FolderNameCache {
public:
    FolderNameCache();
    ~FolderNameCache();
    FolderNameCache(const FolderNameCache&) = delete;
    FolderNameCache& operator=(const FolderNameCache&) = delete;
};

}  // namespace vt4::platform
