// What a texture extraction keeps of the files it writes, in little memory
// however many there are: the folders that hold them (to flush once they are
// written) and the files the installed list of an older bundle names (to
// tell an older texture from the user's own file).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/game_folder.h"
#include "core/name_keys.h"

namespace vt4 {

// The folders that hold a file of the extraction, each once, by their names
// below the game folder.
class ReadyFolders {
public:
    // False when `folder` was added before.
    bool Add(const std::wstring& gameDir, const std::wstring& folder);
    bool Holds(const std::wstring& gameDir, const std::wstring& folder) const;
    // Calls `each` with the full path of every folder added, until it
    // returns false; false then.
    bool ForEach(const std::wstring& gameDir, const std::function<bool(const std::wstring&)>& each) const;

private:
    // Where the name below the game folder starts in `folder`; 0 when it is
    // not spelled below it.
    static std::size_t Below(const std::wstring& gameDir, const std::wstring& folder);

    NameSet relative_;                     // UTF-8
    std::vector<std::wstring> elsewhere_;  // not spelled below the game folder: none is expected
};

// Makes the names of the texture files, and of the folders made for them,
// durable before the run can commit: every folder from each file's up to the
// game folder is flushed. `fileFolders` holds the folder of every file
// written; only the few folders above them are gathered apart. False, with
// the folder, when one cannot be.
bool FlushTextureFolders(const GameFolder& folder, const ReadyFolders& fileFolders, std::wstring& failed);

// The files the installed list names, found without regard to ASCII letter
// case: each one's name below the game folder, in UTF-8 and lower case, in
// a set. Exact: it decides whether a file in the way is the user's.
class ListedFiles {
public:
    void Read(const std::wstring& gameDir);
    // A path not spelled below the game folder is none of them.
    bool Holds(const std::wstring& path) const;

private:
    bool Below(const std::wstring& path) const;
    std::string Key(const std::wstring& path) const;

    std::wstring gameDir_;
    NameSet names_;
};

}  // namespace vt4
