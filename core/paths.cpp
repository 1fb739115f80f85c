/*
 * Joins and classifies paths, resolves names read from data files to paths below the game folder,
 * and tests single names against Windows device names and the names the patch gives its own files.
 * Resolving rests on platform::ResolveContainedPath, and a refusal ends in a logged warning. The
 * name tests work on the text alone and never look at the disk, so they can run before a path is
 * built.
 */
#include "core/paths.h"

#include <string>

#include "core/file_names.h"
#include "core/runlog.h"
#include "core/text.h"
#include "platform/new_files.h"
#include "platform/whole_files.h"
#include "platform/display_path.h"

namespace vt4 {

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L'\\' + name;
}

bool IsFile(const std::wstring& path) { return platform::GetPathKind(path) == platform::PathKind::File; }

bool IsDirectory(const std::wstring& path) { return platform::GetPathKind(path) == platform::PathKind::Directory; }

bool ResolveDataPath(const std::wstring& gameDir, const std::wstring& relative, platform::ContainedUse use,
                     std::wstring& full, bool* exists) {
    bool there = false;
    const platform::Containment why = platform::ResolveContainedPath(gameDir, relative, use, full, there);
    // Written before the verdict is looked at, so a caller gets a value on a refusal too.
    if (exists) *exists = there;
    if (why == platform::Containment::Inside) return true;
    // After a refusal `full` is only the plain join, put there for the warning to name; it has not
    // passed the containment rule.
    full = JoinPath(gameDir, relative);
    WarnLeftAlone(full, why);
    return false;
}

void WarnLeftAlone(const std::wstring& path, platform::Containment why) {
    LogError(L"warning: left %ls alone: %ls\n", platform::DisplayPath(path).c_str(), platform::ContainmentText(why));
}

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only `a` is folded, so `b` must be in capitals: "con" matches "CON", but a lower-case `b` would
// match nothing.
bool SameAsciiLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Windows takes a name as a device when the part before its first dot (or
// colon), without the blanks at its end, is a device's name.
bool IsDeviceName(std::string_view name) {
    // Without a dot or colon the whole name is the base. "nul .txt" gives "nul ", then "nul".
    std::string_view base = name.substr(0, name.find_first_of(".:"));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (SameAsciiLetters(base, device)) return true;
    // A bare "COM" is an ordinary name. Leaving here also keeps substr(3) below from throwing on a
    // base shorter than three characters.
    if (base.size() < 4) return false;
    const std::string_view stem = base.substr(0, 3), number = base.substr(3);
    if (!SameAsciiLetters(stem, "COM") && !SameAsciiLetters(stem, "LPT")) return false;
    // One digit exactly: "COM7" is a device, "COM10" is not.
    if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
    // Superscript one, two and three in UTF-8.
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool IsAllowedPathComponent(std::string_view name) {
    if (name.empty() || name.back() == '.' || IsBlankChar(name.back())) return false;
    return !IsDeviceName(name);
}

bool IsReservedName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || IsBlankChar(name.back()))) name.remove_suffix(1);
    // The name is folded but the constants are used as they stand, so they match only when written
    // in lower case.
    const std::string folded = AsciiLower(name);
    const auto narrow = [](const wchar_t* text) {
        return std::string(text, text + std::char_traits<wchar_t>::length(text));
    };
    for (const wchar_t* suffix : {NewSuffix, BackupSuffix, DisabledSuffix, TextureAsideSuffix})
        if (folded.ends_with(narrow(suffix))) return true;
    // An older backup kept aside: ".vt4patch-backup-<n>".
    const std::size_t dash = folded.find_last_not_of("0123456789");
    // For "a.vt4patch-backup-12" `dash` is the hyphen before 12. At least one digit must follow
    // it, so a name ending in the bare hyphen does not match here.
    if (dash != std::string::npos && dash + 1 < folded.size() && folded[dash] == '-' &&
        folded.substr(0, dash).ends_with(narrow(BackupSuffix)))
        return true;
    return folded.starts_with(narrow(UndoCopyPrefix));
}

}  // namespace vt4
