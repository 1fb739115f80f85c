#include "core/game_folder.h"

#include "core/paths.h"

namespace vt4 {

namespace {

using platform::Containment;
using platform::HeldFolder;
using platform::HeldKind;
using platform::HeldName;
using Refusal = FolderChange::Refusal;

FolderChange Made() { return {}; }
FolderChange Refused(Refusal refusal) { return {refusal, Containment::Inside}; }
FolderChange Refused(Containment where) { return {Refusal::Contained, where}; }

// The last name of a relative path.
std::wstring LastName(const std::wstring& relative) {
    const std::size_t separator = relative.find_last_of(L"\\/");
    return separator == std::wstring::npos ? relative : relative.substr(separator + 1);
}

}  // namespace

std::wstring FolderChange::Text() const {
    switch (refusal) {
        case Refusal::None: return std::wstring();
        case Refusal::Contained: return platform::ContainmentText(where);
        case Refusal::NotNoted: return L"the change could not be noted in the journal";
        case Refusal::Failed: return L"the change failed";
        case Refusal::InTheWay: return L"another file is in the way";
    }
    return L"refused";
}

bool GameFolder::Open(const std::wstring& gameDir, ChangeLog* changes) {
    path_ = gameDir;
    while (path_.size() > 1 && (path_.back() == L'\\' || path_.back() == L'/')) path_.pop_back();
    changes_ = changes;
    return platform::OpenGameFolder(path_, root_);
}

std::wstring GameFolder::FullPath(const std::wstring& relative) const { return JoinPath(path_, relative); }

FolderChange GameFolder::Parent(const std::wstring& relative, HeldFolder& parent, HeldName& last) const {
    const Containment why = platform::OpenParentOf(root_, relative, parent, last);
    if (why != Containment::Inside) return Refused(why);
    return Made();
}

Containment GameFolder::Look(const std::wstring& relative, HeldName& found) const {
    HeldFolder parent;
    return platform::OpenParentOf(root_, relative, parent, found);
}

bool GameFolder::IsFile(const std::wstring& relative) const {
    HeldName found;
    return Look(relative, found) == Containment::Inside && found.kind == HeldKind::File;
}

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
            if (changes_ && !changes_->NewFolder(FullPath(path))) return Refused(Refusal::NotNoted);
            // Another thread may have made it meanwhile.
            const bool made = platform::MakeDirectoryIn(*at, name);
            found = platform::LookIn(*at, name);
            if (!made && found.kind != HeldKind::Folder) return Refused(Refusal::Failed);
        }
        HeldFolder next;
        const Containment why = platform::OpenFolderIn(*at, found.name, next);
        if (why != Containment::Inside) return Refused(why);
        walked = std::move(next);
        at = &walked;
        start = separator + 1;
    }
}

FolderChange GameFolder::MakeNoted(const std::wstring& relative, platform::NewFile& file) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);  // a folder on the way is missing
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) return Refused(Containment::NotAFile);
    if (!platform::CreateFileIn(file, parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::CreateNew(const std::wstring& relative, platform::NewFile& file,
                                   const std::string& digest) const {
    if (changes_ && !changes_->NewFile(FullPath(relative), digest)) return Refused(Refusal::NotNoted);
    return MakeNoted(relative, file);
}

FolderChange GameFolder::NoteNewFiles(const std::vector<std::wstring>& relatives, std::vector<NotedFile>& noted) const {
    std::vector<std::wstring> paths;
    paths.reserve(relatives.size());
    for (const std::wstring& relative : relatives) paths.push_back(FullPath(relative));
    if (changes_ && !changes_->NewFiles(paths)) return Refused(Refusal::NotNoted);
    noted.clear();
    noted.reserve(relatives.size());
    for (std::size_t i = 0; i < relatives.size(); ++i) {
        NotedFile file;
        file.folder_ = this;
        file.relative_ = relatives[i];
        file.path_ = std::move(paths[i]);
        noted.push_back(std::move(file));
    }
    return Made();
}

FolderChange NotedFile::Create(platform::NewFile& file) const {
    if (!folder_) return {FolderChange::Refusal::NotNoted, Containment::Inside};
    return folder_->MakeNoted(relative_, file);
}

FolderChange GameFolder::Move(const std::wstring& from, const std::wstring& to, bool aside) const {
    HeldFolder fromParent, toParent;
    HeldName source, target;
    if (FolderChange found = Parent(from, fromParent, source); !found) return found;
    if (FolderChange found = Parent(to, toParent, target); !found) return found;
    if (!fromParent.IsOpen() || source.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (source.links > 1) return Refused(Containment::HardLinked);
    if (!toParent.IsOpen()) return Refused(Refusal::Failed);
    if (target.kind != HeldKind::Missing) return Refused(Refusal::InTheWay);
    const std::wstring fromPath = FullPath(from), toPath = FullPath(to);
    if (changes_ && !(aside ? changes_->SetAside(fromPath, toPath) : changes_->Moved(fromPath, toPath)))
        return Refused(Refusal::NotNoted);
    if (!platform::MoveIn(fromParent, source.name, toParent, LastName(to), false)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Replace(const std::wstring& relative, const void* data, std::size_t size,
                                 const std::string& digest, bool* moved) const {
    if (moved) *moved = false;
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);  // a folder on the way is missing
    if (last.kind == HeldKind::Folder || last.kind == HeldKind::Other) return Refused(Containment::NotAFile);
    if (changes_ && !changes_->Replaced(FullPath(relative), digest)) return Refused(Refusal::NotNoted);
    // The new bytes go to a name of their own in the same folder, created
    // exclusively (a leftover or a link planted there goes itself first), so
    // the move onto the name is the one change a crash can cut in two.
    const std::wstring temp = last.name + NewSuffix;
    platform::NewFile file;
    try {
        if (!platform::CreateFileIn(file, parent, temp) || !file.Write(data, size) || !file.FlushAndClose()) {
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

FolderChange GameFolder::CopyNew(const std::wstring& from, const std::wstring& to) const {
    HeldFolder fromParent;
    HeldName source;
    if (FolderChange found = Parent(from, fromParent, source); !found) return found;
    std::vector<unsigned char> bytes;
    if (!fromParent.IsOpen() || source.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (!platform::ReadFileIn(fromParent, source.name, bytes)) return Refused(Refusal::Failed);
    platform::NewFile file;
    if (FolderChange created = CreateNew(to, file); !created) return created;
    if (!file.Write(bytes.data(), bytes.size()) || !file.FlushAndClose()) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Read(const std::wstring& relative, std::vector<unsigned char>& bytes) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (!platform::ReadFileIn(parent, last.name, bytes)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Remove(const std::wstring& relative) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (last.links > 1) return Refused(Containment::HardLinked);
    if (changes_ && !changes_->Replaced(FullPath(relative))) return Refused(Refusal::NotNoted);
    if (!platform::RemoveFileIn(parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::RemoveOwn(const std::wstring& relative) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind == HeldKind::Missing) return Made();
    if (last.kind != HeldKind::File) return Refused(Containment::NotAFile);
    if (!platform::RemoveFileIn(parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::RemoveEmptyFolder(const std::wstring& relative) const {
    HeldFolder parent;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen() || last.kind == HeldKind::Missing) return Made();
    if (last.kind == HeldKind::Link) return Refused(Containment::LinkedFolder);
    if (last.kind != HeldKind::Folder) return Refused(Containment::NotAFolder);
    if (!platform::RemoveEmptyDirectoryIn(parent, last.name)) return Refused(Refusal::Failed);
    return Made();
}

FolderChange GameFolder::Flush(const std::wstring& relative) const {
    if (relative.empty()) return platform::FlushHeldFolder(root_) ? Made() : Refused(Refusal::Failed);
    HeldFolder parent, folder;
    HeldName last;
    if (FolderChange found = Parent(relative, parent, last); !found) return found;
    if (!parent.IsOpen()) return Refused(Refusal::Failed);
    const Containment why = platform::OpenFolderIn(parent, last.name, folder);
    if (why != Containment::Inside) return Refused(why);
    return platform::FlushHeldFolder(folder) ? Made() : Refused(Refusal::Failed);
}

FolderChange GameFolder::EditOutside(const std::string& kind, const std::vector<std::string>& fields,
                                     const std::function<bool()>& edit) const {
    if (changes_ && !changes_->RegistryEdit(kind, fields)) return Refused(Refusal::NotNoted);
    return edit() ? Made() : Refused(Refusal::Failed);
}

bool GameFolder::Done() {
    if (changes_ && !changes_->Done()) return false;
    changes_ = nullptr;
    return true;
}

}  // namespace vt4
