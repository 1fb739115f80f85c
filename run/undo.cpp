#include "run/undo.h"

#include <algorithm>
#include <array>
#include <set>

#include "core/file_names.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/virtual_store.h"
#include "gamecfg/wine_overrides.h"
#include "platform/directories.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

// ---- The patch's own names --------------------------------------------------------------

// A relative path as the names below are written: ASCII lower case, with
// backslashes.
std::string Folded(const std::string& relative) {
    std::string folded = AsciiLower(relative);
    std::replace(folded.begin(), folded.end(), '/', '\\');
    return folded;
}

std::string Name(const wchar_t* name) { return Folded(WideToUtf8(name)); }

// Below `folder`, at any depth.
bool Below(const std::string& folded, const wchar_t* folder) {
    const std::string start = Name(folder) + "\\";
    return folded.size() > start.size() && folded.starts_with(start);
}

bool InTextureFolders(const std::string& folded) {
    return Below(folded, TextureFolderName) || Below(folded, NormalFolderName);
}

// The files the run writes at the top of the game folder (and the library
// it sets aside), and those of them it backs up.
bool IsNamedFile(const std::string& folded) {
    static const std::array<std::string, 10> names{
        Name(DinputName),        Name(DdrawName),        Name(HookIniName),          Name(OptionsIniName),
        Name(InstallRecordName), Name(TextureListName),  Name(WindowedShortcutName), Name(ExistingShortcutName),
        Name(ImagehlpPath),      Name(ImagehlpAsidePath)};
    return std::find(names.begin(), names.end(), folded) != names.end();
}

// "<file>.vt4patch-backup", or an older backup kept aside as
// "<file>.vt4patch-backup-<n>", of a file the run backs up.
bool IsBackupName(const std::string& folded) {
    static const std::array<std::string, 5> backedUp{Name(OptionsIniName), Name(DinputName), Name(DdrawName),
                                                     Name(HookIniName), Name(ExistingShortcutName)};
    const std::string suffix = Name(BackupSuffix);
    for (const std::string& file : backedUp) {
        if (!folded.starts_with(file + suffix)) continue;
        const std::string rest = folded.substr(file.size() + suffix.size());
        if (rest.empty()) return true;
        if (rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos)
            return true;
    }
    return false;
}

bool IsUndoCopyName(const std::string& folded) {
    const std::string prefix = Name(UndoCopyPrefix);
    return folded.size() > prefix.size() && folded.starts_with(prefix) &&
           folded.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// A backup or an undo copy: the run makes them and never replaces one, sets
// one aside or moves a file of another name onto one. A journal entry that
// would is not the run's own.
bool IsKeptCopy(const std::string& relative) {
    const std::string folded = Folded(relative);
    return IsBackupName(folded) || IsUndoCopyName(folded);
}

// A file the patch writes: the hook files, options.ini, the record, the list,
// the shortcuts, the library and its set-aside name, the backups, a movie in
// the movie folder, anything in the texture folders, and the run's own
// temporary files of these.
bool IsPatchFile(const std::string& relative) {
    std::string folded = Folded(relative);
    // A temporary file, or one set aside until the run has succeeded.
    for (const wchar_t* suffix : {NewSuffix, TextureAsideSuffix}) {
        const std::string end = Name(suffix);
        if (folded.ends_with(end)) {
            folded.resize(folded.size() - end.size());
            break;
        }
    }
    if (IsNamedFile(folded) || IsBackupName(folded) || IsUndoCopyName(folded) || InTextureFolders(folded)) return true;
    return Below(folded, MovieFolderName) && folded.find('\\', Name(MovieFolderName).size() + 1) == std::string::npos;
}

bool IsPatchFolder(const std::string& relative) {
    const std::string folded = Folded(relative);
    return folded == Name(MovieFolderName) || folded == Name(TextureFolderName) || folded == Name(NormalFolderName) ||
           InTextureFolders(folded);
}

// ---- The rollback's order -----------------------------------------------------------------

enum Rank {
    kMovies,
    kMovieFolder,
    kTextureFiles,
    kTextureStep,
    kLibrary,
    kRecord,
    kOverrides,
    kWindowedShortcut,
    kExistingShortcut,
    kDinput,
    kDdraw,
    kHookIni,
    kOptions,
    kBackups,
    kRanks
};

bool IsCoreKind(const std::string& kind) {
    using namespace journal_kind;
    return kind == New || kind == Folder || kind == Keep || kind == Move || kind == Aside || kind == Emptied;
}

Rank RankOf(const JournalEntry& entry) {
    using namespace journal_kind;
    if (!IsCoreKind(entry.kind)) return kOverrides;
    const std::string path = Folded(entry.fields[0]);
    if (entry.kind == Folder || entry.kind == Emptied)
        return path == Name(MovieFolderName) ? kMovieFolder : kTextureStep;
    if (entry.kind == Aside) return Below(path, MovieFolderName) ? kMovies : kTextureStep;
    if (entry.kind == New && Below(path, MovieFolderName)) return kMovies;
    if (InTextureFolders(path)) return entry.kind == New ? kTextureFiles : kTextureStep;
    if (path == Name(TextureListName)) return kTextureStep;
    if (path == Name(ImagehlpPath) || path == Name(ImagehlpAsidePath)) return kLibrary;
    if (path == Name(InstallRecordName)) return kRecord;
    if (path == Name(WindowedShortcutName)) return kWindowedShortcut;
    if (path == Name(ExistingShortcutName)) return kExistingShortcut;
    if (path == Name(DinputName)) return kDinput;
    if (path == Name(DdrawName)) return kDdraw;
    if (path == Name(HookIniName)) return kHookIni;
    if (path == Name(OptionsIniName)) return kOptions;
    return kBackups;
}

// What a rollback leaves: the backups the run made (and older backups it
// moved aside), and an options.ini it created from the template.
bool RollBackKeeps(const JournalEntry& entry) {
    using namespace journal_kind;
    if (entry.kind != New && entry.kind != Move) return false;
    const std::string path = Folded(entry.fields[0]);
    return IsBackupName(path) || (entry.kind == New && path == Name(OptionsIniName));
}

// ---- Undoing one entry -----------------------------------------------------------------

// What is under an entry's name, looked at below the held folder without
// following a link, by the rule for every path from a file: false (and a
// warning) when it would lead through a link, to a special file or, to be
// changed, to a file with a second name; the entry is then left as it is.
// The checks that follow read the name through the held folder as well, so
// a folder swapped for a link meanwhile leads them nowhere but where the
// change goes.
bool FindHeld(const GameFolder& folder, const std::string& relative, platform::ContainedUse use,
              platform::HeldName& found) {
    using platform::Containment;
    using platform::HeldKind;
    const std::wstring name = Utf8ToWide(relative);
    Containment why = folder.Look(name, found);
    if (why == Containment::Inside && found.kind != HeldKind::Missing) {
        if (use == platform::ContainedUse::Folder) {
            if (found.kind != HeldKind::Folder) why = Containment::NotAFile;
        } else if (found.kind != HeldKind::File) {
            why = Containment::NotAFile;
        } else if (use == platform::ContainedUse::Change && found.links > 1) {
            why = Containment::HardLinked;
        }
    }
    if (why == Containment::Inside) return true;
    WarnLeftAlone(folder.FullPath(name), why);
    return false;
}

enum class Step { Undone, Left, Failed };

class EntryUndo {
public:
    // The changes are made through the game folder held open, unnoted (the
    // journal being undone is the note), so a link swapped in for a folder
    // after an entry's path was checked is never followed.
    EntryUndo(const std::wstring& gameDir, UndoMode mode) : gameDir_(gameDir), mode_(mode) {
        folder_.Open(gameDir, nullptr);
    }

    const GameFolder& Held() const { return folder_; }

    Step Undo(const JournalEntry& entry, bool& changed) {
        using namespace journal_kind;
        if (entry.kind == JournalVirtualStoreOptions)
            return UndoJournaledVirtualStore(gameDir_, entry, changed) ? Step::Undone : Step::Failed;
        if (!IsCoreKind(entry.kind))
            return UndoJournaledOverrides(gameDir_, entry, changed) ? Step::Undone : Step::Failed;
        const std::string& relative = entry.fields[0];
        // The folder was only to go once the run had succeeded.
        if (entry.kind == Emptied) return Step::Undone;
        if (entry.kind == Folder) return UndoFolder(relative, changed);
        if (entry.kind == New) return UndoNew(relative, EntryDigest(entry), changed);
        if (entry.kind == Keep) return UndoKeep(relative, entry.fields[1], EntryDigest(entry), changed);
        return UndoMove(relative, entry.fields[1], changed);
    }

    std::wstring Full(const std::string& relative) const { return JoinPath(gameDir_, Utf8ToWide(relative)); }

private:
    bool Find(const std::string& relative, platform::ContainedUse use, platform::HeldName& found) const {
        return FindHeld(folder_, relative, use, found);
    }

    // A journal is a file anyone can edit: an entry that names what the patch
    // never writes is not followed.
    Step NotOurs(const std::string& relative) const {
        LogError(L"warning: %ls is not a file the patch writes; it was left as it is\n",
                 platform::DisplayPath(Full(relative)).c_str());
        return Step::Left;
    }
    // The file is not the one the run wrote. In a rollback, with the folder
    // locked, that is a change the run never made; after a run cut short it
    // may be someone else's file now.
    Step ChangedSince(const std::string& relative) const {
        if (mode_ == UndoMode::RollBack) return Step::Left;
        LogError(L"warning: %ls was changed after the setup run wrote it; it was left as it is\n",
                 platform::DisplayPath(Full(relative)).c_str());
        return Step::Left;
    }

    bool Holds(const std::string& relative, const std::string& digest) const {
        std::string actual;
        return folder_.Digest(Utf8ToWide(relative), actual) && actual == digest;
    }

    Step UndoNew(const std::string& relative, const std::string& digest, bool& changed) const {
        if (!IsPatchFile(relative)) return NotOurs(relative);
        platform::HeldName found;
        if (!Find(relative, platform::ContainedUse::Change, found)) return Step::Left;
        if (found.kind == platform::HeldKind::Missing) return Step::Undone;
        if (!digest.empty() && !Holds(relative, digest)) return ChangedSince(relative);
        if (!folder_.Remove(Utf8ToWide(relative))) return Step::Failed;
        changed = true;
        return Step::Undone;
    }

    Step UndoFolder(const std::string& relative, bool& changed) const {
        if (!IsPatchFolder(relative)) return NotOurs(relative);
        platform::HeldName found;
        if (!Find(relative, platform::ContainedUse::Folder, found)) return Step::Left;
        if (found.kind == platform::HeldKind::Missing) return Step::Undone;
        if (folder_.RemoveEmptyFolder(Utf8ToWide(relative))) {
            changed = true;
            return Step::Undone;
        }
        // A folder that is not empty holds something the run did not write,
        // and stays; an empty one must go.
        std::vector<platform::DirEntry> entries;
        return platform::ListDirectory(JoinPath(folder_.FullPath(Utf8ToWide(relative)), L"*"), entries) &&
                       !entries.empty()
                   ? Step::Undone
                   : Step::Failed;
    }

    Step UndoKeep(const std::string& relative, const std::string& sourceName, const std::string& digest,
                  bool& changed) const {
        const std::string source = Folded(sourceName);
        if (!IsPatchFile(relative) || IsKeptCopy(relative)) return NotOurs(relative);
        if (!IsBackupName(source) && !IsUndoCopyName(source)) return NotOurs(sourceName);
        platform::HeldName target, kept;
        if (!Find(relative, platform::ContainedUse::Change, target) ||
            !Find(sourceName, platform::ContainedUse::Read, kept))
            return Step::Left;
        // A source that is gone was put back by an earlier, interrupted undo.
        if (kept.kind == platform::HeldKind::Missing) return Step::Undone;
        std::vector<unsigned char> earlier, current;
        if (!folder_.Read(Utf8ToWide(sourceName), earlier)) return Step::Failed;
        if (target.kind == platform::HeldKind::File) {
            if (folder_.Read(Utf8ToWide(relative), current) && current == earlier) return Step::Undone;
            if (!digest.empty() && !Holds(relative, digest)) return ChangedSince(relative);
        }
        if (!folder_.Replace(Utf8ToWide(relative), earlier.data(), earlier.size())) return Step::Failed;
        changed = true;
        return Step::Undone;
    }

    // A file goes back only to a free name: both names taken means the move
    // never happened and something else holds the name it would have taken.
    // Only an older backup moves to another backup's name.
    Step UndoMove(const std::string& fromName, const std::string& toName, bool& changed) const {
        if (!IsPatchFile(fromName)) return NotOurs(fromName);
        if (!IsPatchFile(toName)) return NotOurs(toName);
        if (IsKeptCopy(fromName) != IsKeptCopy(toName)) return NotOurs(IsKeptCopy(toName) ? toName : fromName);
        platform::HeldName from, to;
        if (!Find(fromName, platform::ContainedUse::Read, from) || !Find(toName, platform::ContainedUse::Read, to))
            return Step::Left;
        if (to.kind != platform::HeldKind::File || from.kind != platform::HeldKind::Missing) return Step::Undone;
        if (!folder_.Move(Utf8ToWide(toName), Utf8ToWide(fromName), false)) return Step::Failed;
        changed = true;
        return Step::Undone;
    }

    const std::wstring& gameDir_;
    UndoMode mode_;
    GameFolder folder_;
};

// The folder that holds `relative`'s last name; empty for the game folder.
std::wstring ParentOf(const std::string& relative) {
    const std::size_t cut = relative.find_last_of("\\/");
    return cut == std::string::npos ? std::wstring() : Utf8ToWide(relative.substr(0, cut));
}

// The rollback's sweep after the texture files: the folders they were in
// (each once, however many files it held), deepest first, then the two
// texture folders, each only when empty.
void RemoveEmptyTextureFolders(const GameFolder& folder, const std::set<std::wstring>& folders) {
    std::vector<std::wstring> parents(folders.begin(), folders.end());
    std::stable_sort(parents.begin(), parents.end(),
                     [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& dir : parents) folder.RemoveEmptyFolder(dir);
    folder.RemoveEmptyFolder(TextureFolderName);
    folder.RemoveEmptyFolder(NormalFolderName);
}

// The name a rollback's warning gives a file: the full path of a movie or
// texture file, else the name in the game folder.
std::wstring WarningName(const EntryUndo& undo, const JournalEntry& entry, Rank rank) {
    if (rank == kMovies || rank == kTextureFiles) return undo.Full(entry.fields[0]);
    std::wstring name = Utf8ToWide(entry.fields[0]);
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return name;
}

// The "undone" notes, written many at once: one append and one flush of the
// journal for up to kAtOnce of them. A change undone and not yet noted is
// undone again by the run after a crash, and finds it done (a file gone is
// gone, a file put back holds its earlier bytes), unless a step undone later
// changed what it looks at. So the notes waiting go first before an entry
// that names a path one of them named and around an edit of the Wine DLL
// overrides, which names no path. And what was undone is made durable before
// the notes that say so: the folders of the names removed or moved are
// flushed first, each once for all the notes.
class UndoneNotes {
public:
    UndoneNotes(const GameFolder& held, RunJournal& journal) : held_(held), journal_(journal) {}

    // Before `entry` is undone; false when the notes it must follow could not
    // be written.
    bool Before(const JournalEntry& entry) {
        if (!IsCoreKind(entry.kind)) return Write();
        for (std::size_t i = 0; i < Paths(entry); ++i)
            if (names_.count(Folded(entry.fields[i]))) return Write();
        return true;
    }

    // `entry` is undone (`changed`: the undoing changed something); false
    // when notes were due and could not be written.
    bool Add(const JournalEntry& entry, bool changed) {
        indices_.push_back(entry.index);
        for (std::size_t i = 0; i < Paths(entry); ++i) {
            names_.insert(Folded(entry.fields[i]));
            // A folder removed is gone from the one that held it; what
            // was removed in it before had to be, and is flushed with it.
            if (changed) folders_.insert(ParentOf(entry.fields[i]));
        }
        return IsCoreKind(entry.kind) && indices_.size() < kAtOnce ? true : Write();
    }

    // Writes the notes waiting. When they cannot be, they are dropped: the
    // run after undoes those changes again.
    bool Write() {
        if (indices_.empty()) return true;
        bool written = true;
        for (const std::wstring& folder : folders_) {
            // One gone since holds nothing left to flush.
            if (!held_.Flush(folder) && IsFolder(folder)) written = false;
        }
        written = written && journal_.NoteUndone(indices_);
        indices_.clear();
        names_.clear();
        folders_.clear();
        return written;
    }

private:
    static constexpr std::size_t kAtOnce = 1024;

    bool IsFolder(const std::wstring& relative) const {
        platform::HeldName found;
        return held_.Look(relative, found) == platform::Containment::Inside && found.kind == platform::HeldKind::Folder;
    }

    // How many of the entry's fields are paths.
    static std::size_t Paths(const JournalEntry& entry) {
        using namespace journal_kind;
        if (!IsCoreKind(entry.kind)) return 0;
        return entry.kind == Keep || entry.kind == Move || entry.kind == Aside ? 2 : 1;
    }

    const GameFolder& held_;
    RunJournal& journal_;
    std::vector<std::size_t> indices_;
    std::set<std::string> names_;     // folded
    std::set<std::wstring> folders_;  // relative
};

std::size_t GroupOf(const JournalEntry& entry) { return static_cast<std::size_t>(RankOf(entry)); }

}  // namespace

JournalRead ReadForUndo(const std::wstring& gameDir, JournalLayout& layout) {
    return LayOutRunJournal(gameDir, StepKinds(), kRanks, GroupOf, layout);
}

JournalRead ReadForUndo(RunJournal& journal, JournalLayout& layout) { return journal.LayOut(kRanks, GroupOf, layout); }

const std::set<std::string>& StepKinds() {
    static const std::set<std::string> kinds{JournalWineRegistry, JournalWineUserReg, JournalVirtualStoreOptions};
    return kinds;
}

UndoOutcome UndoChanges(const std::wstring& gameDir, const JournalLayout& layout, UndoMode mode, RunJournal& journal) {
    const bool rollBack = mode == UndoMode::RollBack;
    UndoOutcome outcome;
    EntryUndo undo(gameDir, mode);
    UndoneNotes notes(undo.Held(), journal);
    for (int rank = 0; rank < kRanks; ++rank) {
        std::set<std::wstring> textureFolders;
        bool stop = false;
        // Stops the undoing after a recovery's first failure.
        const auto failed = [&] {
            outcome.complete = false;
            stop = !rollBack;
            return rollBack;
        };
        const JournalRead read = journal.ForEachNewestFirst(layout, rank, GroupOf, [&](const JournalEntry& entry) {
            if (rollBack && RollBackKeeps(entry)) return true;
            if (rollBack && rank == kTextureFiles) {
                std::wstring folder = ParentOf(entry.fields[0]);
                std::replace(folder.begin(), folder.end(), L'/', L'\\');
                if (!folder.empty()) textureFolders.insert(std::move(folder));
            }
            if (!notes.Before(entry) && !rollBack) return failed();
            bool changed = false;
            const Step step = undo.Undo(entry, changed);
            if (changed) ++outcome.reverted;
            if (step == Step::Failed) {
                if (!failed()) return false;
                // Folders only go when empty, and the overrides step has no
                // file to name.
                if (entry.kind != journal_kind::Folder && rank != kOverrides)
                    LogError(L"warning: could not restore %ls\n",
                             platform::DisplayPath(WarningName(undo, entry, static_cast<Rank>(rank))).c_str());
                return true;
            }
            // A rollback that could not note what it undid goes on: a
            // complete one leaves no journal.
            if (!notes.Add(entry, changed) && !rollBack) return failed();
            return true;
        });
        if (read != JournalRead::Read) failed();
        if (stop) {
            notes.Write();
            return outcome;
        }
        if (rollBack && rank == kTextureFiles && !textureFolders.empty()) {
            notes.Write();
            RemoveEmptyTextureFolders(undo.Held(), textureFolders);
        }
    }
    if (!notes.Write() && !rollBack) outcome.complete = false;
    return outcome;
}

namespace {

// The folder of a relative path as the sets name it, empty at the top.
std::string FoldedFolderOf(const std::string& relative) {
    std::string folded = Folded(relative);
    const std::size_t cut = folded.rfind('\\');
    folded.resize(cut == std::string::npos ? 0 : cut);
    return folded;
}

}  // namespace

SetAsideDrop::SetAsideDrop(const std::wstring& gameDir) : gameDir_(gameDir) { held_.Open(gameDir, nullptr); }

bool SetAsideDrop::Drop(const JournalEntry& entry) {
    if (entry.kind == journal_kind::New) {
        // The folders holding it cannot be left empty.
        for (std::string folder = FoldedFolderOf(entry.fields[0]); !folder.empty() && filled_.insert(folder).second;
             folder = FoldedFolderOf(folder)) {}
        return true;
    }
    if (entry.kind == journal_kind::Emptied) {
        platform::HeldName folder;
        if (IsPatchFolder(entry.fields[0]) &&
            FindHeld(held_, entry.fields[0], platform::ContainedUse::Folder, folder) &&
            folder.kind == platform::HeldKind::Folder)
            held_.RemoveEmptyFolder(Utf8ToWide(entry.fields[0]));  // stays while it holds anything
        return true;
    }
    if (entry.kind != journal_kind::Aside) return true;
    if (!IsPatchFile(entry.fields[1]) || IsKeptCopy(entry.fields[1])) {
        LogError(L"warning: %ls is not a file the patch writes; it was left as it is\n",
                 platform::DisplayPath(JoinPath(gameDir_, Utf8ToWide(entry.fields[1]))).c_str());
        return true;
    }
    // Found below the held folder without following a link; a name that
    // leads out of it, is gone or is not a file of one name is left as it is.
    const std::wstring aside = Utf8ToWide(entry.fields[1]);
    if (held_.Remove(aside).refusal == FolderChange::Refusal::Failed) {
        LogError(
            L"warning: could not remove %ls (read-only, or held open by another program); the next run "
            L"removes it\n",
            platform::DisplayPath(held_.FullPath(aside)).c_str());
        return false;
    }
    // The folders of the texture files go with them (also when a clean-up
    // cut short deleted the file already); the movie folder only where the
    // run noted it to go.
    const std::string folded = Folded(entry.fields[1]);
    if (InTextureFolders(folded)) emptied_.insert(FoldedFolderOf(folded));
    return true;
}

void SetAsideDrop::Finish() {
    // Each folder that held a file set aside and holds none the run made,
    // with the folders above it up to the texture folders, deepest first.
    std::set<std::string> tried;
    for (const std::string& start : emptied_)
        for (std::string folder = start; !folder.empty() && !filled_.count(folder) && tried.insert(folder).second;
             folder = FoldedFolderOf(folder)) {}
    std::vector<const std::string*> order;
    order.reserve(tried.size());
    for (const std::string& folder : tried) order.push_back(&folder);
    std::stable_sort(order.begin(), order.end(),
                     [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    for (const std::string* folder : order) held_.RemoveEmptyFolder(Utf8ToWide(*folder));
    emptied_.clear();
}

bool DropSetAside(const std::wstring& gameDir, const std::vector<JournalEntry>& entries) {
    SetAsideDrop drop(gameDir);
    bool dropped = true;
    for (const JournalEntry& entry : entries) dropped = drop.Drop(entry) && dropped;
    drop.Finish();
    return dropped;
}

bool DropSetAside(const std::wstring& gameDir, RunJournal& journal) {
    SetAsideDrop drop(gameDir);
    bool dropped = true;
    const bool read = journal.ForEachEntry(std::string(), [&drop, &dropped](const JournalEntry& entry) {
        dropped = drop.Drop(entry) && dropped;
        return true;
    });
    drop.Finish();
    return read && dropped;
}

}  // namespace vt4
