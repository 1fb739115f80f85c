// Each name below the game folder is opened by itself, without following a
// reparse point (FILE_FLAG_OPEN_REPARSE_POINT), so a junction or a symbolic
// link is seen as what it is; and the path the file system gives the open
// handle must still lie below the game folder's, which also catches a link
// that the file system follows regardless (Wine follows the host's symbolic
// links as if they were folders).
#include "platform/contained_path.h"

#include <windows.h>

#include <vector>

#include "platform/common/contained_names.h"
#include "platform/win32/handle.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {
namespace {

win32::FileHandle OpenName(const std::wstring& path, bool followLinks) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return win32::FileHandle(CreateFileW(win32::SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         flags, nullptr));
}

wchar_t FoldCase(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// `path` lies below `folder` (as the file system spells both; letter case
// aside, as Windows compares names).
bool IsBelow(const std::wstring& path, std::wstring folder) {
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'\\';
    if (path.size() <= folder.size()) return false;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (FoldCase(path[i]) != FoldCase(folder[i])) return false;
    return true;
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

// The path the file system gives the open handle, as its volume's serial
// number and the path below the volume's root. GetFinalPathNameByHandleW
// would give the same, but Wine's gives up on a path past 260 characters.
bool win32::FinalPath(HANDLE handle, std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    // Room for most names first, then for the longest there can be.
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 1024 * sizeof(wchar_t));
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) {
        if (GetLastError() != ERROR_MORE_DATA) return false;
        buffer.resize(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
        if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size())))
            return false;
    }
    const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    path = std::to_wstring(info.dwVolumeSerialNumber) + L":" +
           std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
    return true;
}

Containment ResolveContainedPath(const std::wstring& gameDir, const std::wstring& relative, ContainedUse use,
                                 std::wstring& full, bool& exists) {
    exists = false;
    std::vector<std::wstring> names;
    if (!contained::SplitNames(relative, names)) return Containment::BadName;
    // The game folder itself may be reached through links; only what lies
    // below it must not be.
    const win32::FileHandle root = OpenName(gameDir, true);
    std::wstring rootPath;
    if (!root.valid() || !win32::FinalPath(root.get(), rootPath)) return Containment::Unreadable;

    std::wstring path = gameDir;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        path = contained::Join(path, names[i]);
        const win32::FileHandle name = OpenName(path, false);
        if (!name.valid()) {
            if (!IsMissing(GetLastError())) return Containment::Unreadable;
            for (std::size_t j = i + 1; j < names.size(); ++j) path = contained::Join(path, names[j]);
            full = path;
            return Containment::Inside;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(name.get(), &info)) return Containment::Unreadable;
        const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return last ? Containment::NotAFile : Containment::LinkedFolder;
        // A device name (CON, COM1) opens the device, whatever the folder.
        if (GetFileType(name.get()) != FILE_TYPE_DISK) return last ? Containment::NotAFile : Containment::NotAFolder;
        std::wstring finalPath;
        if (!win32::FinalPath(name.get(), finalPath)) return Containment::Unreadable;
        if (!IsBelow(finalPath, rootPath)) return Containment::Outside;
        if (!last) {
            if (!folder) return Containment::NotAFolder;
            continue;
        }
        if (folder != (use == ContainedUse::Folder)) return Containment::NotAFile;
        if (use == ContainedUse::Change && info.nNumberOfLinks > 1) return Containment::HardLinked;
        exists = true;
        full = path;
        return Containment::Inside;
    }
    return Containment::BadName;  // not reached: the names are never empty
}

}  // namespace vt4::platform
