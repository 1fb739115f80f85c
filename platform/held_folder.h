// Folders held open by their handles, and the changes made relative to them.
//
// A name checked by its path and then used by its path can be something else
// at the second look: a folder on the way swapped for a link (a junction on
// Windows) by someone who may write the game folder leads the change
// elsewhere. Here the game folder is opened once, every folder below it is
// opened relative to the one above without following a link, and each change
// is made to a name relative to the handle of the folder that holds it, so a
// link swapped in after a look is never followed.
//
// Names are single names (no separator); a relative path is '\' or '/'
// separated, as in contained_path.h, and found without regard to ASCII letter
// case where the file system does not spell it so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/contained_path.h"

namespace vt4::platform {

class NewFile;

// One open folder. Path() is where it was found (the game folder's path
// joined with the names below it as the file system spells them), for
// messages and for the tests' tables of operations; the changes go by the
// handle alone.
class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;

    bool IsOpen() const { return handle_ != kInvalid; }
    const std::wstring& Path() const { return path_; }
    void Close();

private:
    friend struct Backend;
    friend struct HeldBackend;
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
    std::wstring path_;
};

// What a name in a held folder is, looked at without following a link.
enum class HeldKind { Missing, File, Folder, Link, Other };

struct HeldName {
    std::wstring name;  // as the file system spells it, or as given when missing
    HeldKind kind = HeldKind::Missing;
    std::uint64_t links = 0;  // names of a file
    bool readOnly = false;    // a file Windows would call read-only
};

// Opens the game folder itself, which may be reached through links (a Steam
// library through ~/.steam, a drive letter of a Wine prefix). False when it
// is not a folder that can be opened.
bool OpenGameFolder(const std::wstring& path, HeldFolder& folder);

// Opens the folder that holds the last name of `relative` below `root`,
// walking one folder at a time without following a link, and looks at that
// last name in it. Inside, with `parent` open, when every folder on the way is
// a real one; Inside with `parent` closed and `last.kind` Missing when a
// folder on the way is missing; the reason otherwise.
Containment OpenParentOf(const HeldFolder& root, const std::wstring& relative, HeldFolder& parent, HeldName& last);

// Looks at `name` in `folder`, finding it ignoring ASCII letter case.
HeldName LookIn(const HeldFolder& folder, const std::wstring& name);

// Opens the folder `name` in `folder`, never through a link.
Containment OpenFolderIn(const HeldFolder& folder, const std::wstring& name, HeldFolder& out);

// Reads the regular file `name` of `folder` whole, never through a link.
bool ReadFileIn(const HeldFolder& folder, const std::wstring& name, std::vector<unsigned char>& out);

// Gives the file `name` of `folder` what the file `modelName` of `from` carries
// beside its bytes: its mode and owner (natively, the owner where the user
// may) or its read-only mark (Windows), each looked at and set without
// following a link, so that a copy keeps its source's.
bool TakeAttributesIn(const HeldFolder& folder, const std::wstring& name, const HeldFolder& from,
                      const std::wstring& modelName);

// The changes, each a mutating operation through the table of operations
// (operations.h), each relative to the folder's handle:

// Creates `name` exclusively as `file` (closed first); a leftover file or
// link under the name goes itself first, never what a link leads to.
bool CreateFileIn(NewFile& file, const HeldFolder& folder, const std::wstring& name);
// Makes the folder `name`.
bool MakeDirectoryIn(const HeldFolder& folder, const std::wstring& name);
// Renames `fromName` of `from` to `toName` of `to`, durably (both folders
// flushed). Without `replace` an existing target makes it fail.
bool MoveIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to, const std::wstring& toName,
            bool replace);
// Renames `fromName` of `from` to the free name `toName` of `to`, as MoveIn
// without `replace`, but leaves both folders unflushed: many renames in one
// folder are made durable by one FlushHeldFolder after them.
bool RenameIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to, const std::wstring& toName);
// Deletes the file `name`, only when it is a regular file of one name (looked
// at on the folder's handle itself).
bool RemoveFileIn(const HeldFolder& folder, const std::wstring& name);
// Removes the folder `name` only when it is an empty real folder.
bool RemoveEmptyDirectoryIn(const HeldFolder& folder, const std::wstring& name);
// Makes the folder's own changes durable (as FlushFolder).
bool FlushHeldFolder(const HeldFolder& folder);

}  // namespace vt4::platform
