// Held folders on handles: each folder below the game folder is opened
// relative to the handle of the one above (NtCreateFile with RootDirectory)
// with FILE_OPEN_REPARSE_POINT and refused when it is a reparse point (a
// junction, a symbolic link); files are created, renamed and deleted relative
// to the handle of their folder, and renames and deletes are made on the
// file's own handle (FileRenameInfo, FileDispositionInfo). Where ntdll lacks
// NtCreateFile the names are opened by their paths below the folder's path,
// each still refused when a reparse point: that walk can be raced.
#include "platform/held_folder.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/common/backend.h"
#include "platform/common/contained_names.h"
#include "platform/new_files.h"
#include "platform/win32/handle.h"
#include "platform/win32/held_files.h"

namespace vt4::platform {

struct HeldBackend {
    static HANDLE Get(const HeldFolder& folder) { return reinterpret_cast<HANDLE>(folder.handle_); }
    static void Set(HeldFolder& folder, HANDLE handle, std::wstring path) {
        folder.Close();
        folder.handle_ = reinterpret_cast<std::intptr_t>(handle);
        folder.path_ = std::move(path);
    }
};

namespace {

using NtCreateFileFn = LONG(WINAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG,
                                     ULONG, ULONG, ULONG, PVOID, ULONG);

constexpr ULONG kOpen = 1;    // FILE_OPEN
constexpr ULONG kCreate = 2;  // FILE_CREATE
constexpr ULONG kDirectoryFile = 0x00000001;
constexpr ULONG kSynchronousIo = 0x00000020;
constexpr ULONG kNonDirectoryFile = 0x00000040;
constexpr ULONG kForBackup = 0x00004000;
constexpr ULONG kOpenReparsePoint = 0x00200000;
constexpr ULONG kCaseInsensitive = 0x00000040;  // OBJ_CASE_INSENSITIVE
constexpr LONG kNameNotFound = static_cast<LONG>(0xC0000034);
constexpr LONG kPathNotFound = static_cast<LONG>(0xC000003A);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// NtSetInformationFile, for a rename relative to the target folder's handle:
// SetFileInformationByHandle turns the name into a full path on Wine, which
// loses the folder.
using NtSetInformationFileFn = LONG(WINAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, int);
constexpr int kFileRenameInformation = 10;

NtSetInformationFileFn NtSetInformation() {
    static const NtSetInformationFileFn function = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<NtSetInformationFileFn>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")))
                     : nullptr;
    }();
    return function;
}

NtCreateFileFn NtCreate() {
    static const NtCreateFileFn function = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<NtCreateFileFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")))
                     : nullptr;
    }();
    return function;
}

using RtlNtStatusToDosErrorFn = ULONG(WINAPI*)(LONG);

// Leaves the system's error for `status` where the calls of the path
// operations leave theirs, so that a file another program holds is told
// from any other failure and retried as they retry it.
void SetLastErrorOf(LONG status) {
    static const RtlNtStatusToDosErrorFn convert = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<RtlNtStatusToDosErrorFn>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")))
                     : nullptr;
    }();
    SetLastError(convert ? convert(status) : ERROR_GEN_FAILURE);
}

// A change refused for what is under the name (a folder where a file must
// be, a file of two names): no wait makes it pass.
bool Refuse() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

HANDLE Handle(const HeldFolder& folder) { return HeldBackend::Get(folder); }

// Opens `name` relative to `folder`; `missing` when there is no such name.
HANDLE OpenIn(const HeldFolder& folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options, bool* missing = nullptr) {
    if (missing) *missing = false;
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (const NtCreateFileFn create = NtCreate()) {
        UNICODE_STRING text;
        text.Buffer = const_cast<PWSTR>(name.c_str());
        text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
        text.MaximumLength = text.Length;
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &text, kCaseInsensitive, Handle(folder), nullptr);
        IO_STATUS_BLOCK status{};
        HANDLE handle = INVALID_HANDLE_VALUE;
        const LONG result = create(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
                                   share, disposition, options | kSynchronousIo | kOpenReparsePoint, nullptr, 0);
        if (result >= 0) return handle;
        if (missing) *missing = result == kNameNotFound || result == kPathNotFound;
        SetLastErrorOf(result);
        return INVALID_HANDLE_VALUE;
    }
    // No NtCreateFile: by the path below the folder's.
    const std::wstring path = contained::Join(folder.Path(), name);
    if (options & kDirectoryFile) {
        if (disposition == kCreate) return CreateDirectoryW(path.c_str(), nullptr) ? nullptr : INVALID_HANDLE_VALUE;
    }
    const HANDLE handle =
        CreateFileW(path.c_str(), access, share, nullptr, disposition == kCreate ? CREATE_NEW : OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE && missing) {
        const DWORD error = GetLastError();
        *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return handle;
}

HeldName Examine(HANDLE handle, const std::wstring& name) {
    HeldName out;
    out.name = name;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        out.kind = HeldKind::Other;
        return out;
    }
    out.links = info.nNumberOfLinks;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) out.kind = HeldKind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out.kind = HeldKind::Folder;
    else out.kind = HeldKind::File;
    out.readOnly = out.kind == HeldKind::File && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    return out;
}

wchar_t FoldCase(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// The open folder `child` is the entry `name` of the open folder `parent`, by
// their paths as the file system spells them (letter case aside, as Windows
// compares names).
bool IsChildOf(HANDLE child, HANDLE parent, const std::wstring& name) {
    std::wstring childPath, parentPath;
    if (!win32::FinalPath(child, childPath) || !win32::FinalPath(parent, parentPath)) return false;
    if (parentPath.empty() || parentPath.back() != L'\\') parentPath += L'\\';
    const std::wstring expected = parentPath + name;
    if (childPath.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (FoldCase(childPath[i]) != FoldCase(expected[i])) return false;
    return true;
}

}  // namespace

void HeldFolder::Close() {
    if (handle_ == kInvalid) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kInvalid;
}

bool OpenGameFolder(const std::wstring& path, HeldFolder& folder) {
    // The game folder itself may lie behind a junction or a drive mapping.
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return false;
    }
    HeldBackend::Set(folder, handle, path);
    return true;
}

HeldName LookIn(const HeldFolder& folder, const std::wstring& name) {
    bool missing = false;
    win32::FileHandle handle(OpenIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, kOpen, kForBackup, &missing));
    if (!handle.valid()) {
        HeldName out;
        out.name = name;
        out.kind = missing ? HeldKind::Missing : HeldKind::Other;
        return out;
    }
    return Examine(handle.get(), name);
}

Containment OpenFolderIn(const HeldFolder& folder, const std::wstring& name, HeldFolder& out) {
    bool missing = false;
    const HANDLE handle = OpenIn(folder, name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES, kShareAll,
                                 kOpen, kForBackup, &missing);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return missing ? Containment::Unreadable : Containment::NotAFolder;
    const HeldName found = Examine(handle, name);
    if (found.kind != HeldKind::Folder) {
        CloseHandle(handle);
        return found.kind == HeldKind::Link ? Containment::LinkedFolder : Containment::NotAFolder;
    }
    // Wine shows a link of the host as a plain folder and opens what it leads
    // to: the folder opened must be the one below the folder it was opened in.
    if (!IsChildOf(handle, Handle(folder), name)) {
        CloseHandle(handle);
        return Containment::LinkedFolder;
    }
    HeldBackend::Set(out, handle, contained::Join(folder.Path(), name));
    return Containment::Inside;
}

Containment OpenParentOf(const HeldFolder& root, const std::wstring& relative, HeldFolder& parent, HeldName& last) {
    parent.Close();
    last = HeldName();
    std::vector<std::wstring> names;
    if (!root.IsOpen()) return Containment::Unreadable;
    if (!contained::SplitNames(relative, names)) return Containment::BadName;
    HeldFolder walked;
    const HeldFolder* at = &root;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        const HeldName found = LookIn(*at, names[i]);
        if (found.kind == HeldKind::Missing) {
            last.name = names.back();
            return Containment::Inside;
        }
        if (found.kind == HeldKind::Link) return Containment::LinkedFolder;
        HeldFolder next;
        const Containment why = OpenFolderIn(*at, found.name, next);
        if (why != Containment::Inside) return why;
        walked = std::move(next);
        at = &walked;
    }
    if (at == &root) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), Handle(root), GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return Containment::Unreadable;
        HeldBackend::Set(parent, copy, root.Path());
    } else {
        parent = std::move(walked);
    }
    last = LookIn(parent, names.back());
    return Containment::Inside;
}

namespace {

bool ReadOnce(const HeldFolder& folder, const std::wstring& name, std::vector<unsigned char>& out) {
    win32::FileHandle handle(OpenIn(folder, name, GENERIC_READ, FILE_SHARE_READ, kOpen, kNonDirectoryFile));
    if (!handle.valid()) return false;
    if (Examine(handle.get(), name).kind != HeldKind::File) return Refuse();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle.get(), &size)) return false;
    if (size.QuadPart > 0x7FFFFFFF) return Refuse();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, win32::kWholeFileChunk));
        if (!ReadFile(handle.get(), bytes.data() + done, piece, &read, nullptr) || read == 0) return false;
        done += read;
    }
    out = std::move(bytes);
    return true;
}

}  // namespace

// Each read and change of a file retries a file another program holds for a
// moment, as the path operations do (held_files.h).
bool ReadFileIn(const HeldFolder& folder, const std::wstring& name, std::vector<unsigned char>& out) {
    return win32::RetryWhileHeld(contained::Join(folder.Path(), name), [&] { return ReadOnce(folder, name, out); });
}

// ---- The changes (the backend's entries of the table) ------------------------------

namespace {

// Deletes the file open as `handle` on that handle.
bool DeleteOnHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Sets the attributes of the file open as `handle` (with
// FILE_WRITE_ATTRIBUTES), its times left as they are.
bool SetAttributesOnHandle(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO info{};
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
}

DWORD AttributesOnHandle(HANDLE handle) {
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return INVALID_FILE_ATTRIBUTES;
    return info.FileAttributes;
}

// A read-only file of the held folder that a change must replace or remove,
// its attribute cleared for the change and given back afterwards, as the
// path operations do (win32::ReadOnlyLift), but on a handle opened relative
// to the folder, so a link swapped in is never followed. Given back to the
// file when the change did not happen, to the file that took the name when
// it did (GiveBack); nothing to give back to after a removal (Keep).
class HeldReadOnlyLift {
public:
    HeldReadOnlyLift(const HeldFolder& folder, const std::wstring& name) : folder_(folder), name_(name) {
        win32::FileHandle file(
            OpenIn(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, kOpen, kNonDirectoryFile));
        if (file.valid()) Lift(file.get());
    }
    // The lift made on `handle`, a file already open for the change (with
    // FILE_WRITE_ATTRIBUTES).
    HeldReadOnlyLift(const HeldFolder& folder, const std::wstring& name, HANDLE handle)
        : folder_(folder), name_(name), handle_(handle) {
        Lift(handle);
    }
    ~HeldReadOnlyLift() {
        if (!lifted_ || done_) return;
        const DWORD error = GetLastError();
        if (handle_ != INVALID_HANDLE_VALUE) {
            SetAttributesOnHandle(handle_, attributes_);
        } else {
            win32::FileHandle file(OpenIn(folder_, name_, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                                          kOpen, kNonDirectoryFile));
            if (file.valid()) SetAttributesOnHandle(file.get(), attributes_);
        }
        SetLastError(error);
    }
    HeldReadOnlyLift(const HeldReadOnlyLift&) = delete;
    HeldReadOnlyLift& operator=(const HeldReadOnlyLift&) = delete;

    void GiveBack() {
        done_ = true;
        if (!lifted_) return;
        win32::FileHandle file(
            OpenIn(folder_, name_, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, kOpen, kNonDirectoryFile));
        if (!file.valid()) return;
        const DWORD now = AttributesOnHandle(file.get());
        if (now == INVALID_FILE_ATTRIBUTES || (now & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) return;
        SetAttributesOnHandle(file.get(), now | FILE_ATTRIBUTE_READONLY);
    }
    void Keep() { done_ = true; }
    bool lifted() const { return lifted_; }

private:
    void Lift(HANDLE handle) {
        const DWORD attributes = AttributesOnHandle(handle);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            return;
        attributes_ = attributes;
        lifted_ = SetAttributesOnHandle(handle, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }

    const HeldFolder& folder_;
    std::wstring name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD attributes_ = 0;
    bool lifted_ = false;
    bool done_ = false;
};

}  // namespace

bool TakeAttributesIn(const HeldFolder& folder, const std::wstring& name, const HeldFolder& from,
                      const std::wstring& modelName) {
    const HeldName model = LookIn(from, modelName);
    if (model.kind != HeldKind::File) return false;
    if (!model.readOnly) return true;
    win32::FileHandle file(
        OpenIn(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, kOpen, kNonDirectoryFile));
    if (!file.valid()) return false;
    const DWORD now = AttributesOnHandle(file.get());
    if (now == INVALID_FILE_ATTRIBUTES || (now & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    return SetAttributesOnHandle(file.get(), now | FILE_ATTRIBUTE_READONLY);
}

namespace {

bool CreateOnce(const HeldFolder& folder, const std::wstring& name, HANDLE& created) {
    {
        // A leftover goes itself, a link never followed; a read-only file
        // or a folder stays.
        bool missing = false;
        win32::FileHandle leftover(
            OpenIn(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kOpen, kForBackup, &missing));
        if (!leftover.valid() && !missing) return false;
        if (leftover.valid()) {
            const HeldName found = Examine(leftover.get(), name);
            if (found.kind == HeldKind::Folder || found.readOnly) return Refuse();
            if (!DeleteOnHandle(leftover.get())) return false;
        }
    }
    created = OpenIn(folder, name, GENERIC_WRITE, 0, kCreate, kNonDirectoryFile);
    return created != INVALID_HANDLE_VALUE;
}

}  // namespace

bool Backend::CreateFileIn(NewFile& file, const HeldFolder& folder, const std::wstring& name) {
    HANDLE created = INVALID_HANDLE_VALUE;
    if (!win32::RetryWhileHeld(contained::Join(folder.Path(), name), [&] { return CreateOnce(folder, name, created); }))
        return false;
    file.handle_ = reinterpret_cast<std::intptr_t>(created);
    return true;
}

bool Backend::MakeDirectoryIn(const HeldFolder& folder, const std::wstring& name) {
    const HANDLE handle = OpenIn(folder, name, FILE_LIST_DIRECTORY, kShareAll, kCreate, kDirectoryFile);
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (handle) CloseHandle(handle);
    return true;
}

namespace {

bool MoveOnce(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to, const std::wstring& toName,
              bool replace) {
    win32::FileHandle source(OpenIn(from, fromName, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kOpen, kForBackup));
    if (!source.valid()) return false;
    const HeldName found = Examine(source.get(), fromName);
    if (found.kind == HeldKind::Link || found.kind == HeldKind::Other) return Refuse();
    // A folder is never replaced this way. A read-only file under the name
    // (a game copied from a CD-ROM) is lifted for the move and the file that
    // takes the name gets the attribute back; Windows refuses the move
    // otherwise, and Wine's rename would not.
    std::optional<HeldReadOnlyLift> lift;
    if (replace) {
        const HeldName target = LookIn(to, toName);
        if (target.kind == HeldKind::Folder) return Refuse();
        if (target.kind == HeldKind::File && target.readOnly) {
            lift.emplace(to, toName);
            if (!lift->lifted()) return false;
        }
    }
    bool moved = false;
    if (!NtCreate() || !NtSetInformation()) {
        // No handle-relative names: by the paths.
        DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        const std::wstring target = contained::Join(to.Path(), toName);
        CloseHandle(source.release());
        moved = MoveFileExW(contained::Join(from.Path(), fromName).c_str(), target.c_str(), flags) != 0;
        if (moved && lift) lift->GiveBack();
        return moved;
    }
    // FILE_RENAME_INFO with the target's folder as its root.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + toName.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = Handle(to);
    info->FileNameLength = static_cast<DWORD>(toName.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, toName.data(), toName.size() * sizeof(wchar_t));
    IO_STATUS_BLOCK status{};
    const LONG result =
        NtSetInformation()(source.get(), &status, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
    moved = result >= 0;
    if (!moved) SetLastErrorOf(result);
    if (moved && lift) lift->GiveBack();
    return moved;
}

}  // namespace

bool Backend::MoveIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                     const std::wstring& toName, bool replace) {
    return win32::RetryEitherWhileHeld(contained::Join(from.Path(), fromName), contained::Join(to.Path(), toName),
                                       [&] { return MoveOnce(from, fromName, to, toName, replace); });
}

// Windows writes a folder's names through with the change: a rename without
// a flush is the move itself.
bool Backend::RenameIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                       const std::wstring& toName) {
    return MoveIn(from, fromName, to, toName, false);
}

namespace {

bool RemoveOnce(const HeldFolder& folder, const std::wstring& name) {
    win32::FileHandle handle(OpenIn(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                                    kOpen, kNonDirectoryFile));
    if (!handle.valid()) return false;
    // Looked at on the handle that deletes it: a file of one name. A
    // read-only one is lifted on that handle for the deletion, and read-only
    // again when it stays.
    const HeldName found = Examine(handle.get(), name);
    if (found.kind != HeldKind::File || found.links != 1) return Refuse();
    std::optional<HeldReadOnlyLift> lift;
    if (found.readOnly) {
        lift.emplace(folder, name, handle.get());
        if (!lift->lifted()) return false;
    }
    if (!DeleteOnHandle(handle.get())) return false;
    if (lift) lift->Keep();
    return true;
}

bool RemoveFolderOnce(const HeldFolder& folder, const std::wstring& name) {
    win32::FileHandle handle(OpenIn(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kOpen, kDirectoryFile));
    if (!handle.valid()) return false;
    if (Examine(handle.get(), name).kind != HeldKind::Folder) return Refuse();
    return DeleteOnHandle(handle.get());
}

}  // namespace

bool Backend::RemoveFileIn(const HeldFolder& folder, const std::wstring& name) {
    return win32::RetryWhileHeld(contained::Join(folder.Path(), name), [&] { return RemoveOnce(folder, name); });
}

bool Backend::RemoveEmptyDirectoryIn(const HeldFolder& folder, const std::wstring& name) {
    return win32::RetryWhileHeld(contained::Join(folder.Path(), name), [&] { return RemoveFolderOnce(folder, name); });
}

// Windows writes a folder's names through with the change (see FlushFolder).
bool Backend::FlushHeldFolder(const HeldFolder& folder) { return folder.IsOpen(); }

}  // namespace vt4::platform
