// Native paths as the programs inside a Wine prefix see them.
#include <string>
#include <vector>

#include "platform/wine.h"

namespace vt4::platform {
namespace {

// The folders of an absolute path, with "." dropped and ".." taken back.
std::vector<std::wstring> Components(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring part = path.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// True when `inner` lies in `outer` or is `outer` itself.
bool Holds(const std::vector<std::wstring>& outer, const std::vector<std::wstring>& inner) {
    if (outer.size() > inner.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (outer[i] != inner[i]) return false;
    return true;
}

}  // namespace

std::wstring WindowsPathInPrefix(const std::wstring& path, const WinePrefix& prefix) {
    const std::vector<std::wstring> parts = Components(path);

    // The deepest drive root that holds the path wins, and among drives with
    // the same root the first letter, as in Wine's own search.
    std::vector<DriveLink> drives = prefix.drives;
    bool haveC = prefix.root.empty();
    for (const DriveLink& drive : drives) haveC = haveC || drive.letter == L'c';
    if (!haveC) drives.push_back({L'c', prefix.root + L"/drive_c"});
    wchar_t letter = L'z';
    std::size_t depth = 0;
    bool found = false;
    for (const DriveLink& drive : drives) {
        const std::vector<std::wstring> root = Components(drive.target);
        if (!Holds(root, parts)) continue;
        if (!found || root.size() > depth || (root.size() == depth && drive.letter < letter)) {
            letter = drive.letter;
            depth = root.size();
            found = true;
        }
    }

    std::wstring windows(1, static_cast<wchar_t>(letter - L'a' + L'A'));
    windows += L":\\";
    for (std::size_t i = found ? depth : 0; i < parts.size(); ++i) {
        if (windows.back() != L'\\') windows += L'\\';
        windows += parts[i];
    }
    const bool trailing = !path.empty() && (path.back() == L'/' || path.back() == L'\\');
    if (trailing && windows.back() != L'\\') windows += L'\\';
    return windows;
}

}  // namespace vt4::platform
