/*
 * Makes changes below one opened root folder and reports each as a FolderChange. A typical change
 * resolves its relative path to a held parent folder and a last name, checks what bears that name,
 * has the change noted when there is a ChangeLog, and only then touches the disk through the held
 * folder; the new-file calls note first and resolve afterwards. Replacements are written under a
 * temporary name and moved onto the real one. Open must come first, as paths are resolved from the
 * root it opens, and a successful Commit ends the noting.
 */
#include "core/game_folder.h"

#include "core/digest.h"
#include "core/paths.h"

namespace vt4 {

namespace {

using platform::Containment;
using platform::HeldFolder;
using platform::HeldKind;
using platform::HeldName;
using Refusal = FolderChange::Refusal;

// The default FolderChange is the success value, which the "if (!found) return found" checks below
// rely on.
FolderChange Made() { return {}; }
FolderChange Refused(Refusal refusal) { return {refusal, Containment::Inside}; }
// Keeps the Containment reason for Text to spell out; the overload above fills that field with a
// neutral Inside.
FolderChange Refused(Containment where) { return {Refusal::Contained, where}; }

// The last name of a relative path.
std::wstring LastName(const std::wstring& relative) {
    // Both separators count, so a\b/c gives c; a path without one is its own last name.
    const std::size_t separator = relative.find_last_of(L"\\/");
    return separator == std::wstring::npos ? relative : relative.substr(separator + 1);
}

// Moves the new file beside `name` in `parent` onto it. A move whose flush
// failed has still taken place: the new name is gone then. Any other failure
// removes the new file.
FolderChange MoveOntoName(const HeldFolder& parent, const std::wstring& name, bool* moved) {
    const std::wstring temp = name + NewSuffix;
    if (platform::MoveIn(parent, temp, parent, name, true)) {
        if (moved) *moved = true;
        return Made();
    }
    // The caller gets Failed together with a true moved here, so the refusal alone does not mean
    // that the old file is still in place.
    if (platform::LookIn(parent, temp).kind == HeldKind::Missing) {
        if (moved) *moved = true;
        return Refused(Refusal::Failed);
    }
    platform::RemoveFileIn(parent, temp);
    return Refused(Refusal::Failed);
}

}  // namespace

std::wstring FolderChange::Text() const {
    // Only Contained reads where; the return after the switch covers a value that is none of the
    // enumerators.
    switch (refusal) {
        case Refusal::None: return std::wstring();
        case Refusal::Contained: return platform::ContainmentText(where);
        case Refusal::NotNoted: return L"the change could not be noted in the journal";
        case Refusal::Failed: return L"the change failed";
        case Refusal::InTheWay: return L"another file is in the way";
    }
    return L"refused";
}

// The log is held by plain pointer and not owned, so it must live until Commit drops it. With
// null, changes are made without being noted.
bool GameFolder::Open(const std::wstring& gameDir, ChangeLog* changes) {
    // Trailing separators are cut off, but one character is kept so that a path of just "/" does
    // not become empty.
    path_ = gameDir;
    while (path_.size() > 1 && (path_.back() == L'\\' || path_.back() == L'/')) path_.pop_back();
    changes_ = changes;
    return platform::OpenGameFolder(path_, root_);
}

std::wstring GameFolder::FullPath(const std::wstring& relative) const { return JoinPath(path_, relative); }

// Opens the folder that holds the last name of relative and describes that name in last. Success
// does not mean that the folder exists: when one on the way is missing, parent stays closed, so
// callers must check IsOpen before using it.
FolderChange GameFolder::Parent(const std::wstring& relative, HeldFolder& parent, HeldName& last) const {
    const Containment why = platform::OpenParentOf(root_, relative, parent, last);
    if (why != Containment::Inside) return Refused(why);
    return Made();
}

// The parent handle is dropped on return, so the answer can be out of date at once; the methods
// that change something look again on a parent they keep open.
Containment GameFolder::Look(const std::wstring& relative, HeldName& found) const {
    HeldFolder parent;
    return platform::OpenParentOf(root_, relative, parent, found);
}

// Also false for a link, a folder or a refused path, not just for a missing name.
bool GameFolder::IsFile(const std::wstring& relative) const {
    HeldName found;
    return Look(relative, found) == Containment::Inside && found.kind == HeldKind::File;
}

// Stops at the last separator, so the last name itself is not made: for a\b\c.txt this makes a,
// then a\b. A path without a separator needs nothing and succeeds.
FolderChange GameFolder::MakeFoldersOf(const std::wstring& relative) const {
    // Each folder is opened below the one before, never through a link, and
    // made in it when missing.
    HeldFolder walked;
    const HeldFolder* at = &root_;
    std::wstring path;
    for (std::size_t start = 0;;) {
        const std::size_t separator = relative.find_first_of(L"\\/", start);
        if (separator == std::wstring::npos) return Made();
        const std::wstring name = relative.substr(start, separator - start);
        path = path.empty() ? name : path + L'\\' + name;
        HeldName found = platform::LookIn(*at, name);
        if (found.kind == HeldKind::Missing) {
            // The log takes full paths while the walk goes name by name, which is why path is
            // built up alongside. The note comes before the folder is made.
            if (changes_ && !changes_->NewFolder(FullPath(path))) return Refused(Refusal::NotNoted);
            // Another thread may have made it meanwhile.
            const bool made = platform::MakeDirectoryIn(*at, name);
            // Looked up again even after a success, since the open below needs found.name. A
            // failed make still passes when a folder is there by now.
            found = platform::LookIn(*at, name);
            if (!made && found.kind != HeldKind::Folder) return Refused(Refusal::Failed);
        }
        // A separate handle is needed because at may point to walked, which has to stay open until
        // the folder below it has been opened.
        HeldFolder next;
        const Containment why = platform::OpenFolderIn(*at, found.name, next);
        if (why != Containment::Inside) return Refused(why);
        walked = std::move(next);
        at = &walked;
        start = separator + 1;
    }
}

// Makes the file without noting it, so the noting must be done by then: CreateNew does it just
// before, and NotedFile::Create relies on its folder_ having been set by a noting call.
FolderChange GameFolder::MakeNoted(const std::wstring& relative, platform::NewFile& file) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);  // a folder on the way is missing
    // A missing name, a file or a link goes on to CreateFileIn; a folder or anything else is
    // refused before something is created.
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) return Refused(Containment::NotAFile);
    if (!platform::CreateFileIn(file, parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::CreateNew(const std::wstring& relative, platform::NewFile& file,
                                   const std::string& digest) const {
    // Noted before the path is resolved, so an entry can exist for a file that MakeNoted then
    // refuses to make.
    if (changes_ && !changes_->NewFile(FullPath(relative), digest)) return Refused(Refusal::NotNoted);
    return MakeNoted(relative, file);
}

// One log call covers the whole batch. The output is filled only after it succeeds, so a filled
// NotedFile stands for a finished noting; on a refusal noted keeps what it held.
FolderChange GameFolder::NoteNewFiles(const std::vector<std::wstring>& relatives, std::vector<NotedFile>& noted) const {
    std::vector<std::wstring> paths;
    paths.reserve(relatives.size());
    for (const std::wstring& relative : relatives) paths.push_back(FullPath(relative));
    if (changes_ && !changes_->NewFiles(paths)) return Refused(Refusal::NotNoted);
    noted.clear();
    noted.reserve(relatives.size());
    for (std::size_t i = 0; i < relatives.size(); ++i) {
        NotedFile file;
        // The NotedFile points back to this object, which must therefore outlive it and stay at
        // its address.
        file.folder_ = this;
        file.relative_ = relatives[i];
        file.path_ = std::move(paths[i]);
        noted.push_back(std::move(file));
    }
    return Made();
}

// The form for one file, which can also pass a digest to the log; noted is left as it was on a
// refusal.
FolderChange GameFolder::NoteNewFile(const std::wstring& relative, const std::string& digest, NotedFile& noted) const {
    std::wstring path = FullPath(relative);
    if (changes_ && !changes_->NewFile(path, digest)) return Refused(Refusal::NotNoted);
    noted.folder_ = this;
    noted.relative_ = relative;
    noted.path_ = std::move(path);
    return Made();
}

// Without a folder_ no noting call has filled this object, so it is refused as not noted.
FolderChange NotedFile::Create(platform::NewFile& file) const {
    if (!folder_) return {FolderChange::Refusal::NotNoted, Containment::Inside};
    return folder_->MakeNoted(relative_, file);
}

// First half of a pair with PutInPlace: this opens the file under the noted name plus NewSuffix,
// the caller writes and closes it, and PutInPlace moves it onto the noted name.
FolderChange NotedFile::CreateBeside(platform::NewFile& file) const {
    if (!folder_) return {FolderChange::Refusal::NotNoted, Containment::Inside};
    return folder_->CreateReplacement(relative_, file);
}

FolderChange NotedFile::PutInPlace(bool* moved) const {
    // Cleared before the first return, because MoveOnto only ever sets it to true.
    if (moved) *moved = false;
    if (!folder_) return {FolderChange::Refusal::NotNoted, Containment::Inside};
    return folder_->MoveOnto(relative_, moved);
}

// Resolves both ends of a move and requires the source to be a file with a single name. The
// target's kind is left to the callers: Move wants it missing, while MoveOnto also accepts a file
// or a link.
FolderChange GameFolder::MoveEnds(const std::wstring& from, const std::wstring& to, HeldFolder& fromParent,
                                  HeldName& source, HeldFolder& toParent, HeldName& target) const {
    if (FolderChange found = Parent(from, fromParent, source); !found) return found;
    if (FolderChange found = Parent(to, toParent, target); !found) return found;
    if (!fromParent.IsOpen() || source.kind != HeldKind::File) return Refused(Containment::NotAFile);
    // A count of 2 means that the same file has another name somewhere, possibly outside the
    // folder.
    if (source.links > 1) return Refused(Containment::HardLinked);
    if (!toParent.IsOpen()) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Move(const std::wstring& from, const std::wstring& to, bool aside) const {
    HeldFolder fromParent, toParent;
    HeldName source, target;
    if (FolderChange found = MoveEnds(from, to, fromParent, source, toParent, target); !found) return found;
    if (target.kind != HeldKind::Missing) return Refused(Refusal::InTheWay);
    const std::wstring fromPath = FullPath(from), toPath = FullPath(to);
    // The flag changes only the entry, not the move: a file set aside is deleted once the run has
    // succeeded, a moved one keeps its new name. An occupied target was refused above, so it
    // leaves no entry.
    if (changes_ && !(aside ? changes_->SetAside(fromPath, toPath) : changes_->Moved(fromPath, toPath)))
        return Refused(Refusal::NotNoted);
    if (!platform::MoveIn(fromParent, source.name, toParent, LastName(to), false)) return Refused(Refusal::Failed);
    return Made();
}

// Works in passes: look up and check each path, note the accepted ones with one log call, rename
// them, then flush the folders if asked. each[i] belongs to relatives[i]. One refused file does
// not stop the others, but a refused note refuses all that had passed.
void GameFolder::SetAsideAll(const std::vector<std::wstring>& relatives, const std::wstring& suffix,
                             std::vector<FolderChange>& each, bool flush) const {
    each.assign(relatives.size(), Made());
    // The files of one folder come together (a list names its files folder
    // by folder): each run of them shares the folder held open.
    std::vector<HeldFolder> folders;
    // This and names run parallel to relatives, and are read later only where each[i] is still a
    // success, which means that both were filled.
    std::vector<std::size_t> folderOf(relatives.size());
    std::vector<std::wstring> names(relatives.size());
    std::vector<std::pair<std::wstring, std::wstring>> notes;
    std::wstring heldPath;
    for (std::size_t i = 0; i < relatives.size(); ++i) {
        const std::wstring& relative = relatives[i];
        const std::size_t cut = relative.find_last_of(L"\\/");
        const std::wstring folderPath = cut == std::wstring::npos ? std::wstring() : relative.substr(0, cut);
        HeldName source;
        // Only the folder held last is compared. The order a\1, a\2, b\1, a\3 opens a twice and
        // holds three handles: an unsorted list costs handles but gives the same result.
        if (folders.empty() || folderPath != heldPath) {
            HeldFolder parent;
            if (FolderChange found = Parent(relative, parent, source); !found) {
                each[i] = found;
                continue;
            }
            folders.push_back(std::move(parent));
            // Must change together with folders.back(). When Parent refuses, both stay as they
            // were, so the next path is still compared with the folder really held.
            heldPath = folderPath;
        } else {
            source = platform::LookIn(folders.back(), LastName(relative));
        }
        folderOf[i] = folders.size() - 1;
        const HeldFolder& parent = folders.back();
        // A missing folder is held as well, as a closed handle, so its files end up here and are
        // refused one by one.
        if (!parent.IsOpen() || source.kind != HeldKind::File) each[i] = Refused(Containment::NotAFile);
        else if (source.links > 1) each[i] = Refused(Containment::HardLinked);
        else if (platform::LookIn(parent, LastName(relative) + suffix).kind != HeldKind::Missing)
            each[i] = Refused(Refusal::InTheWay);
        if (!each[i]) continue;
        // The rename uses the source name as the lookup reported it, while the log and the new
        // name keep the spelling of the list.
        names[i] = std::move(source.name);
        notes.emplace_back(FullPath(relative), FullPath(relative + suffix));
    }
    if (notes.empty()) return;
    if (changes_ && !changes_->SetAsideAll(notes)) {
        // Files refused earlier keep their own reason; only those that had passed become NotNoted.
        for (FolderChange& change : each)
            if (change) change = Refused(Refusal::NotNoted);
        return;
    }
    // Marks the folders in which at least one rename worked, so that the flush skips those where
    // nothing changed.
    std::vector<bool> moved(folders.size(), false);
    for (std::size_t i = 0; i < relatives.size(); ++i) {
        if (!each[i]) continue;
        const HeldFolder& parent = folders[folderOf[i]];
        if (platform::RenameIn(parent, names[i], parent, LastName(relatives[i]) + suffix)) moved[folderOf[i]] = true;
        else each[i] = Refused(Refusal::Failed);
    }
    for (std::size_t f = 0; flush && f < folders.size(); ++f) {
        // A failed flush turns the folder's successes into Failed although those files already
        // bear their new names. Files refused before keep their reason.
        if (!moved[f] || platform::FlushHeldFolder(folders[f])) continue;
        for (std::size_t i = 0; i < relatives.size(); ++i)
            if (each[i] && folderOf[i] == f) each[i] = Refused(Refusal::Failed);
    }
}

FolderChange GameFolder::Replace(const std::wstring& relative, const void* data, std::size_t size,
                                 const std::string& digest, bool* moved) const {
    if (moved) *moved = false;
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);  // a folder on the way is missing
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) return Refused(Containment::NotAFile);
    if (!NoteReplaced(parent, last, relative, digest)) return Refused(Refusal::NotNoted);
    // The new bytes go to a name of their own in the same folder, created
    // exclusively (a leftover or a link planted there goes itself first), so
    // the move onto the name is the one change a crash can cut in two.
    const std::wstring temp = last.name + NewSuffix;
    platform::NewFile file;
    try {
        // The bytes are flushed before the move, so that the name does not come to stand for data
        // that has not reached the disk.
        if (!platform::CreateFileIn(file, parent, temp) || !file.Write(data, size) || !file.FlushAndClose()) {
            // Closed first, because Windows can refuse to delete a file that is still open.
            file.Close();
            platform::RemoveFileIn(parent, temp);
            return Refused(Refusal::Failed);
        }
        if (platform::MoveIn(parent, temp, parent, last.name, true)) {
            if (moved) *moved = true;
            return Made();
        }
    } catch (...) {
        // An allocation failure on the way fails the run; the new file must
        // not outlive it.
        file.Close();
        platform::RemoveFileIn(parent, temp);
        throw;
    }
    // A move whose flush failed has still taken place: the new name is gone.
    if (platform::LookIn(parent, temp).kind == HeldKind::Missing) {
        if (moved) *moved = true;
        return Refused(Refusal::Failed);
    }
    platform::RemoveFileIn(parent, temp);
    return Refused(Refusal::Failed);
}

// First half of a replacement whose bytes the caller writes itself. It notes nothing: either a
// NotedFile was noted earlier and MoveOnto finishes the work, or PutReplacement notes and finishes
// it. Both find the file by the same name plus NewSuffix.
FolderChange GameFolder::CreateReplacement(const std::wstring& relative, platform::NewFile& file) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);  // a folder on the way is missing
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) return Refused(Containment::NotAFile);
    if (!platform::CreateFileIn(file, parent, last.name + NewSuffix)) return Refused(Refusal::Failed);
    return Made();
}

// Second half after CreateReplacement. The change is noted only now, when the new file is written
// and its digest can be known. Once the parent is open, a refusal also removes the new file, so
// nothing is left for the caller to tidy up.
FolderChange GameFolder::PutReplacement(const std::wstring& relative, const std::string& digest, bool* moved) const {
    if (moved) *moved = false;
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);
    FolderChange refused;
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) refused = Refused(Containment::NotAFile);
    else if (!NoteReplaced(parent, last, relative, digest)) refused = Refused(Refusal::NotNoted);
    else return MoveOntoName(parent, last.name, moved);
    platform::RemoveFileIn(parent, last.name + NewSuffix);
    return refused;
}

// Does not ask the log, since NotedFile::PutInPlace comes here with the noting done.
FolderChange GameFolder::MoveOnto(const std::wstring& relative, bool* moved) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) {
        platform::RemoveFileIn(parent, last.name + NewSuffix);
        return Refused(Containment::NotAFile);
    }
    return MoveOntoName(parent, last.name, moved);
}

FolderChange GameFolder::CopyNew(const std::wstring& from, const std::wstring& to) const {
    HeldFolder fromParent;
    HeldName source;
    if (FolderChange found = Parent(from, fromParent, source); !found) return found;
    std::vector<unsigned char> bytes;
    if (!fromParent.IsOpen() || source.kind != HeldKind::File) return Refused(Containment::NotAFile);
    // The source is read whole into memory before the target is noted, so an unreadable source
    // leaves neither an entry nor a file.
    if (!platform::ReadFileIn(fromParent, source.name, bytes)) return Refused(Refusal::Failed);
    platform::NewFile file;
    if (FolderChange created = CreateNew(to, file); !created) return created;
    if (!file.Write(bytes.data(), bytes.size()) || !file.FlushAndClose()) return Refused(Refusal::Failed);
    // The copy keeps its source's mode or read-only mark: a backup restored
    // later gives the file back as it was.
    HeldFolder toParent;
    HeldName target;
    // CreateNew's handle on the parent is gone, so the path is walked again. A failure here leaves
    // the written copy in place, with its entry already in the log if there is one.
    if (!Parent(to, toParent, target) || !toParent.IsOpen() ||
        !platform::TakeAttributesIn(toParent, target.name, fromParent, source.name))
        return Refused(Refusal::Failed);
    return Made();
}

// A link under the name is refused as NotAFile, not followed, and so is a name in a missing
// folder.
FolderChange GameFolder::Read(const std::wstring& relative, std::vector<unsigned char>& bytes) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (!platform::ReadFileIn(parent, last.name, bytes)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Digest(const std::wstring& relative, std::string& digest) const {
    // Hashing what Read returns, instead of a file opened by its full path, puts the same
    // containment checks before the digest. The whole file is in memory meanwhile.
    std::vector<unsigned char> bytes;
    if (FolderChange read = Read(relative, bytes); !read) return read;
    return Sha256Bytes(bytes.data(), bytes.size(), digest) ? Made() : Refused(Refusal::Failed);
}

// Has the change noted together with the bytes it destroys; true at once without a log. The parent
// must be open. False means unreadable bytes or a refusing log, and callers report both as
// NotNoted.
bool GameFolder::NoteReplaced(const HeldFolder& parent, const HeldName& last, const std::wstring& relative,
                              const std::string& digest) const {
    if (!changes_) return true;
    // The earlier bytes are read on the handle of the folder the change is
    // made in: a folder on the way swapped for a link meanwhile cannot hand
    // the undoing another file's bytes. A link under the name is replaced
    // itself, so nothing under it is kept: the undoing removes the new file.
    if (last.kind != HeldKind::File) return changes_->ReplacedWith(FullPath(relative), nullptr, digest);
    std::vector<unsigned char> earlier;
    // When the read fails the log is not called at all: without the earlier bytes the change could
    // not be undone.
    return platform::ReadFileIn(parent, last.name, earlier) &&
           changes_->ReplacedWith(FullPath(relative), &earlier, digest);
}

// Noted like a replacement, with an empty digest as there are no new bytes, so that the log keeps
// the old ones. If asked for, found tells what was under the name even when the removal is
// refused, which lets a caller tell a missing file from a link or folder.
FolderChange GameFolder::Remove(const std::wstring& relative, HeldName* found) const {
    HeldFolder parent;
    HeldName last;
    const FolderChange walked = Parent(relative, parent, last);
    if (found) *found = walked ? last : HeldName();
    if (!walked) return walked;
    if (!parent.IsOpen() || last.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (last.links > 1) return Refused(Containment::HardLinked);
    if (!NoteReplaced(parent, last, relative, std::string())) return Refused(Refusal::NotNoted);
    if (!platform::RemoveFileIn(parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::MoveOnto(const std::wstring& from, const std::wstring& to) const {
    // This move can overwrite a file and notes nothing, so it is refused as long as a log is set
    // and works only without one or after Commit.
    if (changes_) return Refused(Refusal::NotNoted);
    HeldFolder fromParent, toParent;
    HeldName source, target;
    if (FolderChange found = MoveEnds(from, to, fromParent, source, toParent, target); !found) return found;
    if (target.kind == HeldKind::Folder || target.kind == HeldKind::Other) return Refused(Containment::NotAFile);
    // The name as the file system spells it, so that a file of another
    // letter case is replaced rather than joined by a second one.
    const std::wstring name = target.kind == HeldKind::Missing ? LastName(to) : target.name;
    if (!platform::MoveIn(fromParent, source.name, toParent, name, true)) return Refused(Refusal::Failed);
    return Made();
}

// Unlike Remove, this notes nothing, does not look at the link count and takes a missing name or
// folder as success, so a second call succeeds too.
FolderChange GameFolder::RemoveOwn(const std::wstring& relative) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind == HeldKind::Missing) return Made();
    if (last.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (!platform::RemoveFileIn(parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

// Not noted either, and a folder that is already gone counts as removed. Emptiness is not checked
// here: when the platform call does not remove the folder, the result is Failed.
FolderChange GameFolder::RemoveEmptyFolder(const std::wstring& relative) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind == HeldKind::Missing) return Made();
    // Told apart from other kinds so that the text names a link as the reason.
    if (last.kind == HeldKind::Link) return Refused(Containment::LinkedFolder);
    if (last.kind != HeldKind::Folder) return Refused(Containment::NotAFolder);
    if (!platform::RemoveEmptyDirectoryIn(parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Flush(const std::wstring& relative) const {
    // The empty path stands for the root itself, which has no parent below which it could be
    // resolved.
    if (relative.empty()) return platform::FlushHeldFolder(root_) ? Made() : Refused(Refusal::Failed);
    HeldFolder parent, folder;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);
    // The folder itself is opened, because flushing its parent would cover the folder's own name
    // but not the names inside it.
    const Containment why = platform::OpenFolderIn(parent, last.name, folder);
    if (why != Containment::Inside) return Refused(why);
    return platform::FlushHeldFolder(folder) ? Made() : Refused(Refusal::Failed);
}

// The edit comes as a callback so that it runs only once its entry is accepted. If it returns
// false the result is Failed, with the entry already in the log.
FolderChange GameFolder::EditOutside(const std::string& kind, const std::vector<std::string>& fields,
                                     const std::function<bool()>& edit) const {
    if (changes_ && !changes_->RegistryEdit(kind, fields)) return Refused(Refusal::NotNoted);
    return edit() ? Made() : Refused(Refusal::Failed);
}

// After success changes are no longer noted, and the MoveOnto with two paths becomes usable. On
// failure the log stays set, so later changes are still noted. Without a log this succeeds at
// once.
bool GameFolder::Commit() {
    if (changes_ && !changes_->Commit()) return false;
    changes_ = nullptr;
    return true;
}

}  // namespace vt4
