// The journal an install run keeps on disk, in the game folder, so that a run
// cut short at any moment (killed, the machine gone down) is undone by the
// next run before it does anything else.
//
// Flush order, which keeps the journal true after a crash at any point:
//  1. The journal file is created, and its name flushed, before the run
//     changes anything.
//  2. An undo copy (the earlier bytes of a file the run replaces and has made
//     no backup of) is written and flushed under a name of its own before the
//     entry that names it is appended.
//  3. Each entry is appended and flushed before the change it notes begins.
//     A change that was noted but never made undoes to nothing.
//  4. Once the install record is written, "commit" is appended and flushed;
//     only then are the files the run set aside deleted. Everything the run
//     wrote is on the disk by then, names included: files moved onto their
//     names were flushed before the move, which flushes its folder, and the
//     texture files and every folder holding one of their names are flushed
//     at the end of the texture step. (A power cut keeps only what was
//     flushed; see the README's "Power cuts".)
//  5. The undo copies go, then the journal file itself, last.
// So a journal without "commit" names every change that can be on the disk,
// and one with it names a run that only had its clean-up left. Undoing
// appends "undone" with the entry's number for each entry it has undone, many
// at once (run/undo.cpp says when a group must be written), so that undoing
// again after a second crash never repeats a step whose effect a later step
// changed.
//
// The file: the line "vt4patch journal 1", then one entry per line: its kind
// and fields separated by tabs, a tab, and the first 16 hex characters of the
// SHA-256 of what precedes it on the line, then LF. Paths are UTF-8 and
// relative to the game folder. A digest field is 64 lower-case hex characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/append_only_file.h"

namespace vt4 {

class GameFolder;

// The kinds of entries, and what undoing each does.
namespace journal_kind {
inline constexpr char New[] = "new";          // path [digest]: the file was not there; it is deleted
inline constexpr char Folder[] = "folder";    // path: the folder was not there; it goes when empty
inline constexpr char Keep[] = "keep";        // path, source [digest]: the earlier bytes are in source; they go back
inline constexpr char Move[] = "move";        // from, to: moved back when from is free
inline constexpr char Aside[] = "aside";      // from, to: as move; once committed, to is deleted
inline constexpr char Emptied[] = "emptied";  // path: nothing to undo; once committed, the folder goes when empty
inline constexpr char Commit[] = "commit";    // the run has completed its changes
inline constexpr char Undone[] = "undone";    // [n]: change n (counted from 0) has been undone; without n, the
                                              // last change not yet undone
}  // namespace journal_kind

struct JournalEntry {
    std::string kind;
    std::vector<std::string> fields;
    std::size_t index = 0;  // the how-manieth change of the run, from 0
};

// The digest of what a new or rewritten file holds once the run wrote it, when
// the entry carries one; empty otherwise.
std::string EntryDigest(const JournalEntry& entry);

enum class JournalRead { Missing, Read, Unreadable, Damaged };

struct JournalContents {
    std::vector<JournalEntry> pending;  // in order, without those already undone
    bool committed = false;
    std::uint64_t validBytes = 0;  // up to the end of the last whole line
};

// The entries of a journal as it is read, one at a time; false stops the
// reading.
using JournalVisitor = std::function<bool(const JournalEntry& entry)>;

// Sorts change entries into groups, numbered from 0 below a count the reader
// is given: the undo's order of steps.
using JournalGrouping = std::function<std::size_t(const JournalEntry& entry)>;

// A journal read once in order, with every check ParseRunJournal makes, for
// undoing it group by group, newest first: of its entries only a bit each is
// kept (undone already or not) and, for each group, where in the file its
// entries lie, so that memory stays flat however long the journal is.
struct JournalLayout {
    struct Group {
        std::uint64_t begin = 0;  // where the line of its oldest entry starts
        std::uint64_t end = 0;    // just past the line of its newest
        std::size_t newest = 0;   // the newest one's index
        std::size_t entries = 0;  // undone ones included
    };
    bool committed = false;
    std::uint64_t validBytes = 0;  // up to the end of the last whole line
    std::size_t pending = 0;       // the changes not undone
    std::vector<bool> undone;      // beside each change
    std::vector<Group> groups;
};

// The journal of a run that is changing the game folder. Several threads may
// note changes at once (the texture decoders do). Its file is the one record
// of the entries: the run's own rollback and clean-up read them back from it,
// a block at a time, so that memory stays flat however many files a run
// writes.
class RunJournal {
public:
    // Creates the journal file; false when it cannot be created (it must not
    // exist yet).
    bool Begin(const std::wstring& gameDir);
    // Opens the journal an interrupted run left, to note what is undone of it;
    // `validBytes` as read (JournalContents).
    // `otherKinds` are the kinds a higher layer undoes, which reading the
    // file back accepts.
    bool Resume(const std::wstring& gameDir, std::uint64_t validBytes,
                const std::set<std::string>& otherKinds = std::set<std::string>());

    // Each notes a change before it is made; false when the note could not be
    // made durable, and the change must then not be made. Paths are full
    // paths inside the game folder. `digest`, when not empty, is the SHA-256
    // of the bytes the run is about to put there.
    bool NoteNew(const std::wstring& path, const std::string& digest = std::string());
    // NoteNew for each of `paths`, in order, made durable at once: one flush
    // for them all. None of the files may be made before it returns true.
    bool NoteNewFiles(const std::vector<std::wstring>& paths);
    bool NoteFolder(const std::wstring& path);
    // `path` exists and holds `earlier`: a backup of it that this run made
    // serves to undo the change, else an undo copy of `earlier` is kept. Only
    // the first note of a path counts: it holds the bytes the run found.
    bool NoteReplace(const std::wstring& path, const std::vector<unsigned char>& earlier,
                     const std::string& digest = std::string());
    // NoteReplace with the file's current bytes when it exists, else NoteNew.
    bool NoteChange(const std::wstring& path, const std::string& digest = std::string());
    bool NoteMove(const std::wstring& from, const std::wstring& to);
    bool NoteAside(const std::wstring& from, const std::wstring& to);
    // NoteAside for each pair of `moves` (from, to), in order, made durable
    // at once: one flush for them all.
    bool NoteAsides(const std::vector<std::pair<std::wstring, std::wstring>>& moves);
    bool NoteEmptied(const std::wstring& folder);
    // An entry whose undoing a higher layer knows (the Wine DLL overrides).
    bool NoteOther(const std::string& kind, const std::vector<std::string>& fields);
    // Keeps `bytes` in a new undo copy; its name relative to the game folder.
    bool KeepUndoCopy(const std::vector<unsigned char>& bytes, std::string& name);
    // Each of the changes `indices` has been undone: one append and one flush
    // for them all.
    bool NoteUndone(const std::vector<std::size_t>& indices);

    // The change entries noted so far, in order, read back from the file;
    // none when it cannot be read.
    std::vector<JournalEntry> Entries();
    // Those of them of `kind`, in order.
    std::vector<JournalEntry> Entries(const std::string& kind);
    // Hands `each` the change entries of `kind` noted so far, in order, as
    // the file is read; false when it could not be read back whole, with the
    // checks ParseRunJournal makes, or `each` stopped it.
    bool ForEachEntry(const std::string& kind, const JournalVisitor& each);
    // The file read back as ReadRunJournal reads a journal: what the run's
    // rollback undoes.
    JournalRead ReadBack(JournalContents& contents);
    // The file read back as LayOutRunJournal reads a journal.
    JournalRead LayOut(std::size_t groups, const JournalGrouping& group, JournalLayout& layout);
    // Hands `each` the entries of group `group` of `layout` that are not
    // undone, newest first, read backwards from the file a block at a time,
    // each line checked again; Read when all were handed over.
    JournalRead ForEachNewestFirst(const JournalLayout& layout, std::size_t group, const JournalGrouping& grouping,
                                   const JournalVisitor& each);

    // The run has completed its changes: from here on the run is finished,
    // never undone.
    bool Commit();
    // The run succeeded, or its rollback was complete: the undo copies and the
    // journal go. Called again after it could not remove them, it tries again.
    void Discard();
    // Closes the file and leaves it for the next run (a rollback that could
    // not put everything back).
    void Abandon();

private:
    bool Append(const std::string& kind, const std::vector<std::string>& fields);
    // Appends whole lines made by Line, made durable at once.
    bool AppendLines(const std::string& lines);
    // An entry's line, LF included; empty when its check cannot be computed.
    static std::string Line(const std::string& kind, const std::vector<std::string>& fields);
    bool Relative(const std::wstring& path, std::string& relative) const;
    // Whether new files of the relative paths `a` and `b` were noted; false
    // when the file could not be read back. The lock is held.
    bool NotedNew(const std::string& a, const std::string& b, bool& newA, bool& newB);
    // Reads the file back a block at a time, each line with its LF to
    // `line` (a last one cut off without); the lock is held.
    JournalRead ReadLines(const std::function<bool(std::string_view line)>& line);
    // The journal read back, `each` given the change entries or, without
    // it, `contents` the pending ones.
    JournalRead Read(const JournalVisitor* each, JournalContents& contents);

    std::mutex lock_;
    platform::AppendOnlyFile file_;
    std::wstring gameDir_;
    std::set<std::string> replaced_;
    // The kinds NoteOther wrote, which reading the file back accepts.
    std::set<std::string> otherKinds_;
    // The bytes appended; an append that failed part way is cut off again,
    // and when that fails too nothing more is appended, so that no line
    // follows a broken one.
    std::uint64_t length_ = 0;
    bool broken_ = false;
    unsigned undoCopies_ = 0;
    bool begun_ = false;  // the file exists until Discard removes it
};

// ---- Reading ----------------------------------------------------------------------

// The entry lines of a journal text, checked: a last line cut off by a crash
// (no LF) is ignored; any other line that fails its check, an unknown kind,
// a wrong field count or a path that leads out of the game folder make the
// journal damaged. `otherKinds` are the kinds a higher layer undoes.
JournalRead ParseRunJournal(std::string_view text, const std::set<std::string>& otherKinds, JournalContents& contents);
JournalRead ReadRunJournal(const std::wstring& gameDir, const std::set<std::string>& otherKinds,
                           JournalContents& contents);
// The journal in the game folder read as ReadRunJournal reads it, laid out in
// `groups` groups by `group` for its undo (JournalLayout).
JournalRead LayOutRunJournal(const std::wstring& gameDir, const std::set<std::string>& otherKinds, std::size_t groups,
                             const JournalGrouping& group, JournalLayout& layout);

// A path in a journal: relative, no empty, "." or ".." component, no drive or
// stream colon, no control character.
bool IsJournalPath(std::string_view path);

// The clean-up of a run whose changes stand or were undone: its undo copies
// go, then its journal, last, each through `folder` (opened without a change
// log). True when none is left; otherwise the journal stays, so that the next
// run finishes the clean-up. Whether a journal is left, and what it holds, is
// for Inspect (run/interrupted_run.h) to say.
bool RemoveRunJournal(const GameFolder& folder);

}  // namespace vt4
