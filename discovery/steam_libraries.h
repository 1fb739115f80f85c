// Steam's libraries: the folders that Steam installs games into, each with
// its "steamapps" folder, as Steam's libraryfolders.vdf lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt4 {

// The largest launcher file (libraryfolders.vdf) that discovery reads: Steam's
// are a few kilobytes even with many libraries; a larger one is not Steam's
// and is passed over, as a missing one.
inline constexpr std::uint64_t MaxLauncherFileBytes = 4 * 1024 * 1024;

// The library folders a libraryfolders.vdf text names, in file order: the
// "path" value of each library block (current Steam), or the value of each
// numbered key (older Steam). Escapes in quoted text are undone.
std::vector<std::wstring> ParseLibraryFolders(std::string_view vdf);

// Every library of a Steam installation `steamRoot` (the folder holding
// "steamapps"): the root itself, then each folder its libraryfolders.vdf
// names. Folders that do not exist are left out.
std::vector<std::wstring> SteamLibraries(const std::wstring& steamRoot);

}  // namespace vt4
