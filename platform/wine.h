// Wine as the program meets it: the native build works on game folders that
// lie inside Wine prefixes, the Windows build may itself run under Wine.
#pragma once

#include <string>
#include <vector>

namespace vt4::platform {

// A drive letter of a prefix and the native folder it stands for, as the
// prefix's dosdevices folder links them (`d:` -> /mnt/games).
struct DriveLink {
    wchar_t letter = L'c';  // lower case
    std::wstring target;    // absolute native path
};

struct WinePrefix {
    std::wstring root;  // the folder that holds drive_c and dosdevices
    std::vector<DriveLink> drives;
};

// Native build: the prefix that holds `folder`, found by walking up from it to
// the first folder that holds both a drive_c and a dosdevices folder. False
// when there is none (and always on Windows).
bool FindWinePrefix(const std::wstring& folder, WinePrefix& prefix);

// Native build: the prefix in the folder `root` (a prefix named by the user,
// or Proton's beside a Steam copy) with its drive links. False when `root`
// holds no dosdevices folder (and always on Windows).
bool ReadWinePrefix(const std::wstring& root, WinePrefix& prefix);

// The path as programs inside the prefix see it, as Wine maps it: under the
// deepest drive link that holds it (the prefix's drive_c is C: even without a
// link), else below Z: with backslashes. A prefix with no root stands for
// no prefix at all: everything is below Z:, Wine's default drive for /.
// `path` is an absolute native path with '/' or '\' separators; a trailing
// separator stays. No system calls.
std::wstring WindowsPathInPrefix(const std::wstring& path, const WinePrefix& prefix);

// Native build: whether a wineserver of the prefix is running, found as Wine
// finds its server: the socket in the user's server folder named after the
// prefix folder's device and inode numbers, held by a live server; or, for a
// server whose /tmp is private (Flatpak Steam, Bottles), its process in /proc
// working in that server folder, holding the prefix open or started with
// WINEPREFIX naming it.
bool IsWineServerRunning(const std::wstring& prefixRoot);

// Whether Windows programs on this machine run under Wine: always on the
// native build; on the Windows build, when it runs under Wine.
bool WindowsProgramsRunUnderWine();

// Windows build under Wine: the root of the prefix's own drive, its drive_c
// ("C:\\", the drive of the Windows folder), where the game folders of the
// prefix lie. False on the native build and on Windows itself.
bool WinePrefixDriveRoot(std::wstring& root);

// Windows build: whether it runs under Wine (ntdll.dll exports
// wine_get_version). Always false on the native build.
bool RunningUnderWine();

}  // namespace vt4::platform
