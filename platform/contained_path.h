// A path that a data file names (the run journal, the installed texture list,
// a bundle entry) stays inside the game folder: it is resolved one name at a
// time below the folder and never through a link, so that neither a link
// planted in the folder nor a hand-edited file can make the program read,
// write or delete anything elsewhere.
#pragma once

#include <string>

namespace vt4::platform {

// What the caller will do with the file.
enum class ContainedUse {
    Read,    // read it, or look whether it is there
    Change,  // delete or overwrite it: it must have no second name (hard link)
    Folder,  // remove the folder when empty: the final name is a real folder or absent
};

// Why a path was refused; Inside when it was not.
enum class Containment {
    Inside,        // every folder on the way is a real folder; the final name a regular file or absent
    BadName,       // empty, absolute, a drive or stream colon, an empty, "." or ".." name
    LinkedFolder,  // a folder on the way is a link (on Windows any reparse point: a junction, a symbolic link)
    NotAFolder,    // a name on the way is something other than a folder
    NotAFile,      // the final name is a link, a folder or a special file (a FIFO, a device);
                   // for ContainedUse::Folder, anything but a real folder
    HardLinked,    // to be changed, but the file has more than one name
    Outside,       // the file system puts a name on the way outside the game folder
    Unreadable,    // the game folder or a folder on the way could not be opened or examined
};

// Resolves `relative` ('\' or '/' between names) below `gameDir`, which itself
// may be reached through links. On Inside, `full` is the path to hand to the
// other file functions (the names spelled as the file system holds them,
// found without regard to ASCII letter case where not spelled so), and
// `exists` tells whether the final name is there. A folder on the way that is
// missing makes the final name absent.
Containment ResolveContainedPath(const std::wstring& gameDir, const std::wstring& relative, ContainedUse use,
                                 std::wstring& full, bool& exists);

// A short description of a refusal, for warnings ("a folder on the way is a link").
const wchar_t* ContainmentText(Containment why);

}  // namespace vt4::platform
