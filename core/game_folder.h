// The game folder of a run, held by its handle from the run's start, and the
// one owner of every change the run makes in it. Each change finds its name
// below the held folder without following a link (a folder on the way that
// is a link is refused, whenever it was swapped in), is noted in the run's
// change log before it is made (when the run keeps one), is made relative to
// the handle of the folder that holds the name, and is checked; noting and
// making are one call, so no step can do one without the other. A step's own
// knowledge (which file is whose, what to keep) stays in the step.
//
// Names are relative to the game folder, '\' or '/' between folders. Several
// threads may make changes at once (the texture decoders do).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/change_log.h"
#include "platform/held_folder.h"
#include "platform/new_files.h"

namespace vt4 {

// What became of a change: made, or why not.
struct FolderChange {
    enum class Refusal {
        None,       // made
        Contained,  // the name was refused: `where` says why
        NotNoted,   // the change log could not note it: not made
        Failed,     // the change itself failed (or its check did)
        InTheWay,   // something other than what the change may replace is under the name
    };
    Refusal refusal = Refusal::None;
    platform::Containment where = platform::Containment::Inside;

    explicit operator bool() const { return refusal == Refusal::None; }
    // A short text for a warning or an error line; empty when made.
    std::wstring Text() const;
};

class GameFolder;

// A new file noted with others at once (GameFolder::NoteNewFiles): only this
// can make it, so a file is never made without its note.
class NotedFile {
public:
    const std::wstring& Relative() const { return relative_; }
    const std::wstring& Path() const { return path_; }
    // Creates the file exclusively as `file`, relative to the folder that
    // holds its name.
    FolderChange Create(platform::NewFile& file) const;
    // The same file written under a new name beside its own first (NewSuffix
    // appended, as GameFolder::CreateReplacement makes it) and moved onto its
    // name once whole (PutInPlace): a file cut short is never found under
    // the name its note gives it.
    FolderChange CreateBeside(platform::NewFile& file) const;
    FolderChange PutInPlace(bool* moved = nullptr) const;

private:
    friend class GameFolder;
    const GameFolder* folder_ = nullptr;
    std::wstring relative_;
    std::wstring path_;
};

class GameFolder {
public:
    GameFolder() = default;
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Opens the game folder (it may itself be reached through links). The
    // changes are noted in `changes` when given; without it (one step run on
    // its own, in tests) they are made unnoted. False when it cannot be opened.
    bool Open(const std::wstring& gameDir, ChangeLog* changes);
    bool IsOpen() const { return root_.IsOpen(); }
    const std::wstring& Path() const { return path_; }
    ChangeLog* Changes() const { return changes_; }
    // The full path of a relative name, as the change log and messages name it.
    std::wstring FullPath(const std::wstring& relative) const;

    // Looks at the name without following a link. Inside with `found` (kind
    // Missing when it or a folder on the way is not there), or the reason.
    platform::Containment Look(const std::wstring& relative, platform::HeldName& found) const;
    bool IsFile(const std::wstring& relative) const;

    // Makes every missing folder on the way to the file `relative`, each
    // noted as new before it is made. A folder made meanwhile by another
    // thread is fine.
    FolderChange MakeFoldersOf(const std::wstring& relative) const;
    // A new file, noted with `digest` (may be empty), created exclusively.
    FolderChange CreateNew(const std::wstring& relative, platform::NewFile& file,
                           const std::string& digest = std::string()) const;
    // Notes several new files at once (one flush of the journal); `noted`
    // receives one NotedFile for each, in order, to make them with.
    FolderChange NoteNewFiles(const std::vector<std::wstring>& relatives, std::vector<NotedFile>& noted) const;
    // Notes one new file with `digest` (may be empty): it is undone only
    // while it holds those bytes.
    FolderChange NoteNewFile(const std::wstring& relative, const std::string& digest, NotedFile& noted) const;
    // Moves the file `from` to the free name `to`; with `aside` the move
    // sets it aside (deleted once the run has succeeded), else it is a move
    // undone by moving it back.
    FolderChange Move(const std::wstring& from, const std::wstring& to, bool aside) const;
    // Sets each file of `relatives` aside under its name with `suffix`
    // appended (deleted once the run has succeeded), as Move with `aside`
    // does one, at a cost shared among them: every name is looked at first,
    // the set-asides of those that may go are noted at once (one flush of
    // the change log) and only then made, and each folder is flushed once,
    // after all the moves made in it, before this returns; without `flush`
    // the caller flushes the folders before the run commits (the texture
    // step flushes every folder it writes in). `each` receives what became
    // of each file, in order: a file that is not a regular file of one name,
    // or whose new name is taken, stays, and so does each when the notes
    // could not be made. A folder whose flush fails fails its moves (they
    // are noted, and may not last a power cut).
    void SetAsideAll(const std::vector<std::wstring>& relatives, const std::wstring& suffix,
                     std::vector<FolderChange>& each, bool flush = true) const;
    // Rewrites the file `relative` (or makes it, when missing) to hold `size`
    // bytes, noted as replaced with `digest` (may be empty) first: the bytes
    // go to a new file beside it under the name with NewSuffix appended,
    // which is flushed and then moved onto the name. A link under the name is
    // replaced itself, never followed; a folder or a special file is refused.
    // When it fails the name holds its earlier bytes and the new file is
    // gone, unless only the flush after the move failed: then the name holds
    // the new bytes (`moved`, when given, says which).
    FolderChange Replace(const std::wstring& relative, const void* data, std::size_t size,
                         const std::string& digest = std::string(), bool* moved = nullptr) const;
    // A file written in pieces and then put in place at once: the new file
    // beside `relative` (NewSuffix appended) is created exclusively as
    // `file`, unnoted, since the name keeps its bytes until the move (a
    // leftover of a run cut short, or a link planted there, goes itself
    // first; a new file left behind is removed by the next run's start).
    FolderChange CreateReplacement(const std::wstring& relative, platform::NewFile& file) const;
    // Notes `relative` as replaced with `digest` (may be empty), then moves
    // the file CreateReplacement made, written and flushed, onto it, as
    // Replace does. When it fails the new file is gone, unless only the
    // flush after the move failed (`moved`, when given, says so).
    FolderChange PutReplacement(const std::wstring& relative, const std::string& digest = std::string(),
                                bool* moved = nullptr) const;
    // A new file `to` holding the bytes of the file `from`, both in the
    // folder, noted as new.
    FolderChange CopyNew(const std::wstring& from, const std::wstring& to) const;
    // The bytes of the file `relative`, a regular file in the folder, read
    // without following a link on the way.
    FolderChange Read(const std::wstring& relative, std::vector<unsigned char>& bytes) const;
    // The SHA-256 of the file `relative`, read as Read reads it.
    FolderChange Digest(const std::wstring& relative, std::string& digest) const;
    // Removes the file `relative`, a regular file of one name, noted first as
    // replaced: its bytes are kept for the undoing. `found`, when given,
    // receives what was under the name, looked at without following a link
    // (kind Missing when it or a folder on the way is not there), so that a
    // caller can tell a name that is not there from one refused without a
    // second look.
    FolderChange Remove(const std::wstring& relative, platform::HeldName* found = nullptr) const;
    // Moves the file `from` onto the name `to`, replacing the file or the link
    // there (a link itself, never what it leads to; a folder or a special file
    // is refused): a backup put back in one step. Only for a run that keeps
    // no change log (the uninstall): a folder that notes its changes refuses
    // it as NotNoted, as no note undoes it.
    FolderChange MoveOnto(const std::wstring& from, const std::wstring& to) const;
    // Removes a file of one name that this run made itself and has not noted
    // as kept (a file begun and given up): no note, as the run's own note of
    // it undoes to nothing once it is gone.
    FolderChange RemoveOwn(const std::wstring& relative) const;
    // Removes the folder `relative` when it is empty, unnoted (an undo's
    // removal of a folder the run made). Made when it is gone or was not
    // there; refused when it holds anything, is a link or cannot go.
    FolderChange RemoveEmptyFolder(const std::wstring& relative) const;
    // Makes the names made, renamed and deleted in the folder `relative`
    // (empty: the game folder) durable.
    FolderChange Flush(const std::wstring& relative) const;
    // An edit outside the folder's files (the Wine DLL overrides): noted as
    // `kind` with `fields`, then made by `edit`, whose false is the change
    // failing.
    FolderChange EditOutside(const std::string& kind, const std::vector<std::string>& fields,
                             const std::function<bool()>& edit) const;

    // Every change of the run is made: notes that in the change log, after
    // which the run stands and the changes made from here on (a repair of
    // the settings) are no longer noted, as nothing undoes them.
    bool Commit();

private:
    friend class NotedFile;
    // The folder that holds `relative`'s last name, and that name.
    FolderChange Parent(const std::wstring& relative, platform::HeldFolder& parent, platform::HeldName& last) const;
    // Both ends of a move of a regular file of one name: the folders that hold
    // them and their last names; refused when the source is none or the
    // target's folder is missing.
    FolderChange MoveEnds(const std::wstring& from, const std::wstring& to, platform::HeldFolder& fromParent,
                          platform::HeldName& source, platform::HeldFolder& toParent, platform::HeldName& target) const;
    // Notes `relative` as replaced, keeping the bytes of the file `last` of
    // `parent` (none when it is not a regular file).
    bool NoteReplaced(const platform::HeldFolder& parent, const platform::HeldName& last, const std::wstring& relative,
                      const std::string& digest) const;
    FolderChange MakeNoted(const std::wstring& relative, platform::NewFile& file) const;
    // Moves the new file beside `relative` onto it, unnoted.
    FolderChange MoveOnto(const std::wstring& relative, bool* moved) const;

    std::wstring path_;
    platform::HeldFolder root_;
    ChangeLog* changes_ = nullptr;
};

}  // namespace vt4
