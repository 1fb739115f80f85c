#include "platform/contained_path.h"

#include "platform/common/contained_names.h"

namespace vt4::platform {

namespace contained {

bool SplitNames(const std::wstring& relative, std::vector<std::wstring>& names) {
    names.clear();
    if (relative.empty() || relative.front() == L'\\' || relative.front() == L'/') return false;
    std::wstring name;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        const wchar_t c = i < relative.size() ? relative[i] : L'\\';
        if (c == L'\\' || c == L'/') {
            if (name.empty() || name == L"." || name == L"..") return false;
            names.push_back(std::move(name));
            name.clear();
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == L':') return false;
        name += c;
    }
    return true;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L'\\' + name;
}

}  // namespace contained

const wchar_t* ContainmentText(Containment why) {
    switch (why) {
        case Containment::Inside: return L"inside the game folder";
        case Containment::BadName: return L"not a name below the game folder";
        case Containment::LinkedFolder: return L"a folder on the way is a link";
        case Containment::NotAFolder: return L"a name on the way is not a folder";
        case Containment::NotAFile: return L"not a regular file";
        case Containment::HardLinked: return L"the file has more than one name (a hard link)";
        case Containment::Outside: return L"it leads out of the game folder";
        case Containment::Unreadable: return L"a folder on the way cannot be read";
    }
    return L"refused";
}

}  // namespace vt4::platform
