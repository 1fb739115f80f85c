// Shortcuts: the Shell Link bytes written beside the target name and renamed
// over it, so a failed write never leaves a half-written .lnk behind.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/shell_link.h"
#include "platform/common/backend.h"
#include "platform/shortcuts.h"
#include "platform/text.h"
#include "platform/whole_files.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"
#include "platform/wine.h"

namespace vt4::platform {
namespace {

// The shortcut is opened by a Windows program under Wine, which knows the
// game only under a prefix's drive letters: those of the prefix named, else of
// the prefix that holds the shortcut, else Wine's default Z: for /. A path
// already named by its drive stays as it is.
ShortcutFields AsSeenInPrefix(const std::wstring& path, const ShortcutFields& fields) {
    WinePrefix prefix;
    if (!fields.winePrefix.empty()) {
        // Until Wine first starts in a prefix it has no drive links; Wine
        // then links c: to its drive_c and z: to /.
        if (!ReadWinePrefix(fields.winePrefix, prefix)) prefix.root = fields.winePrefix;
    } else {
        FindWinePrefix(Utf8ToWide(posix::ParentFolder(posix::ResolvePath(path))), prefix);
    }
    auto map = [&](const std::wstring& p) {
        if (p.empty() || p.front() != L'/') return p;
        return WindowsPathInPrefix(Utf8ToWide(posix::ResolvePath(p)), prefix);
    };
    ShortcutFields shown = fields;
    shown.target = map(fields.target);
    shown.workingDirectory = map(fields.workingDirectory);
    shown.iconPath = map(fields.iconPath);
    return shown;
}

}  // namespace

ShortcutError Backend::WriteShortcut(const std::wstring& path, const ShortcutFields& fields) {
    Bytes bytes;
    if (!BuildShellLink(AsSeenInPrefix(path, fields), bytes)) return ShortcutError::Save;

    const std::string target = posix::ResolvePath(path);
    struct stat st;
    const bool existing = ::stat(target.c_str(), &st) == 0;
    // The shell cannot save over a folder or a read-only file either.
    if (existing && (S_ISDIR(st.st_mode) || posix::IsReadOnlyFile(st))) return ShortcutError::Save;

    const std::string temp = target + ".vt4patch-new";
    ::unlink(temp.c_str());  // a leftover of an interrupted earlier save
    posix::Fd out(posix::OpenRetry(temp, O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!out.valid()) return ShortcutError::Save;
    // A shortcut saved over the user's own keeps its mode and owner.
    const bool saved = posix::WriteFully(out.get(), bytes.data(), bytes.size(), posix::kMiB) &&
                       (!existing || posix::TakeModeAndOwner(out.get(), st)) && posix::SyncFd(out.get()) &&
                       out.Close() && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!saved) {
        out.Close();
        ::unlink(temp.c_str());
        return ShortcutError::Save;
    }
    // The shortcut is complete under its name from here on; flushing the
    // folder's entry is done as well as the file system allows.
    posix::SyncFolderOf(target);
    return ShortcutError::None;
}

ShortcutError ShortcutBytes(const std::wstring& path, const ShortcutFields& fields, std::vector<unsigned char>& bytes) {
    bytes.clear();
    return BuildShellLink(AsSeenInPrefix(path, fields), bytes) ? ShortcutError::None : ShortcutError::Save;
}

// Nothing to prepare: the shortcut is written as bytes.
bool ComInitialize() { return true; }
void ComUninitialize() {}

}  // namespace vt4::platform
