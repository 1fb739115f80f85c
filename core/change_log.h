// How a step of an install run reports what it is about to change in the game
// folder (or the prefix). The run behind it notes each change, durably,
// before the step makes it, and undoes the changes when the run fails or,
// should the run be cut short, the next run does.
//
// Every report comes before its change: false means the change could not be
// noted and must not be made. Paths are full paths inside the game folder.
// Several threads may report at once (the texture decoders do).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vt4 {

class ChangeLog {
public:
    virtual ~ChangeLog() = default;

    // A file that is not there yet. `digest` is the SHA-256 of the bytes it
    // will hold when the step knows them ahead (empty when it does not): the
    // file is only undone while it still holds them.
    virtual bool NewFile(const std::wstring& path, const std::string& digest = std::string()) = 0;
    // NewFile (without digests) for each of `paths`, in order, noted at once:
    // none of the files may be made before it returns true. A run notes them
    // with one flush.
    virtual bool NewFiles(const std::vector<std::wstring>& paths) {
        for (const std::wstring& path : paths)
            if (!NewFile(path)) return false;
        return true;
    }
    // A folder that is not there yet; undone only while empty.
    virtual bool NewFolder(const std::wstring& path) = 0;
    // A file about to be rewritten; its present bytes are kept (the backup the
    // run made of it this very run, or an undo copy). A missing file is
    // reported as a new one. `digest` as for NewFile, of the new bytes.
    virtual bool Replaced(const std::wstring& path, const std::string& digest = std::string()) = 0;
    // Replaced, with the present bytes read by the caller from the very file
    // it changes (`earlier` null: no file is under the name, a new one), so
    // that what is kept for the undoing is never read by a path that may
    // lead elsewhere by then.
    virtual bool ReplacedWith(const std::wstring& path, const std::vector<unsigned char>* earlier,
                              const std::string& digest = std::string()) {
        (void)earlier;
        return Replaced(path, digest);
    }
    // A file about to be moved to a free name; undone by moving it back.
    virtual bool Moved(const std::wstring& from, const std::wstring& to) = 0;
    // A file about to be moved out of the way of a new one; undone by moving
    // it back, and deleted once the run has succeeded.
    virtual bool SetAside(const std::wstring& from, const std::wstring& to) = 0;
    // SetAside for each pair of `moves` (from, to), in order, noted at once:
    // none of the files may be moved before it returns true. A run notes them
    // with one flush.
    virtual bool SetAsideAll(const std::vector<std::pair<std::wstring, std::wstring>>& moves) {
        for (const auto& [from, to] : moves)
            if (!SetAside(from, to)) return false;
        return true;
    }
    // A folder that goes once the run has succeeded and the files set aside
    // from it are deleted, when it is empty by then; a run that fails leaves
    // it.
    virtual bool EmptiedFolder(const std::wstring& path) = 0;
    // An edit outside the game folder's files (the Wine DLL overrides), of a
    // kind whose undoing the step's own code knows (it is handed the entry).
    virtual bool RegistryEdit(const std::string& kind, const std::vector<std::string>& fields) = 0;
    // Keeps `earlier` for such an undoing; `copyName` is set to the name of
    // the copy, relative to the game folder, for the entry to name it.
    virtual bool KeepBytes(const std::vector<unsigned char>& earlier, std::string& copyName) = 0;
    // Every change of the run is made: from here on the run stands.
    virtual bool Commit() = 0;
};

}  // namespace vt4
