// Paths inside the game folder and the checks on them.
#pragma once

#include <string>
#include <string_view>

#include "core/file_names.h"
#include "platform/contained_path.h"

namespace vt4 {

// Joins a folder and a relative name with one backslash, unless the folder is
// empty or already ends with a backslash or a slash.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The path's attributes can be read and are not a directory's.
bool IsFile(const std::wstring& path);
// The path's attributes can be read and are a directory's.
bool IsDirectory(const std::wstring& path);

// A path that a file the run did not just write names below the game folder
// (the journal, the installed texture list, a bundle entry), resolved by the
// one rule of platform/contained_path.h. Refused, it is left alone: the
// warning "left <path> alone: <reason>" names it and the result is false.
// Otherwise `full` is the path to use and `exists` (when given) whether the
// final name is there.
bool ResolveDataPath(const std::wstring& gameDir, const std::wstring& relative, platform::ContainedUse use,
                     std::wstring& full, bool* exists = nullptr);
// The warning "left <path> alone: <reason>" of a name refused for `why`.
void WarnLeftAlone(const std::wstring& path, platform::Containment why);

// The warning "left <path> alone: <reason>" that names a path refused.
void WarnLeftAlone(const std::wstring& path, platform::Containment why);

// One file or folder name taken from a data file (a movie name, one folder or
// file name of a texture path) that Windows opens as an ordinary file: not
// empty, not a device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 and
// COM or LPT followed by a superscript 1, 2 or 3, in any letter case, also with
// an extension), and not ending in a dot or a blank, which Windows drops. A
// device name would open the device instead, and a read of a serial port
// never ends. Separators and the other characters a name must not hold are
// left to the caller's own rule.
bool IsAllowedPathComponent(std::string_view name);

// One file or folder name taken from outside (a bundle entry, a list line, a
// record value) that would be one of the names the patch gives its own files
// beside the game's: a backup ".vt4patch-backup" (also with "-<n>" after it),
// a temporary ".vt4patch-new", a set-aside ".vt4patch-disabled" or
// ".vt4patch-replaced", or a journal undo copy "vt4patch-journal-undo-...". In
// any letter case, and with the dots and blanks at the end that Windows drops.
// Such a name is never taken as an ordinary file of the patch: the run would
// confuse it with the file it keeps under that name.
bool IsReservedName(std::string_view name);

}  // namespace vt4
