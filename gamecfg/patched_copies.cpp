#include "gamecfg/patched_copies.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "core/install_record.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/directories.h"
#include "platform/real_path.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// Game folders lie at most this deep below the prefix folder
// (drive_c\users\<user>\Documents\Games\<game> is six).
constexpr int kMaxDepth = 6;
// More folders than this and the search gives up: a prefix with a whole game
// library in it is not looked through on every uninstall.
constexpr std::size_t kMaxFolders = 20000;

std::wstring Real(const std::wstring& path) {
    std::wstring real;
    return platform::RealPath(path, real) ? real : path;
}

bool SetTheOverrides(const std::wstring& folder) {
    InstallRecord record;
    if (!ReadInstallRecord(JoinPath(folder, InstallRecordName), record)) return false;
    const auto set = record.find(record_key::WineOverrides);
    return set != record.end() && set->second == "set";
}

}  // namespace

CopySearch FindOtherPatchedCopy(const std::wstring& root, bool rootIsDrive, const std::wstring& gameDir,
                                std::wstring& found) {
    const std::wstring self = Real(gameDir);
    const int top = rootIsDrive ? 1 : 0;
    std::vector<std::pair<std::wstring, int>> folders{{root, top}};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i >= kMaxFolders) return CopySearch::Incomplete;
        const std::wstring folder = folders[i].first;
        const int depth = folders[i].second;
        if (i > 0 && IsFile(JoinPath(folder, InstallRecordName)) && Real(folder) != self && SetTheOverrides(folder)) {
            found = folder;
            return CopySearch::Found;
        }
        if (depth == kMaxDepth) continue;
        std::vector<platform::DirEntry> entries;
        if (!platform::ListDirectory(JoinPath(folder, L"*"), entries)) {
            if (i == 0) return CopySearch::Incomplete;
            continue;  // empty, or not ours to read
        }
        for (const platform::DirEntry& entry : entries) {
            if (!entry.isDirectory) continue;
            const std::wstring name = AsciiLower(entry.name);
            if ((depth == 0 && name == L"dosdevices") || (depth == 1 && name == L"windows")) continue;
            const std::wstring child = folder + L"/" + entry.name;
            if (!platform::IsLink(child)) folders.emplace_back(child, depth + 1);
        }
    }
    return CopySearch::NoneFound;
}

}  // namespace vt4
