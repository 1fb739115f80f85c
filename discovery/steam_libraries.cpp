#include "discovery/steam_libraries.h"

#include "core/paths.h"
#include "core/text.h"
#include "discovery/vdf_text.h"
#include "platform/files.h"

namespace vt4 {
namespace {

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::vector<std::wstring> ParseLibraryFolders(std::string_view vdf) {
    const std::vector<VdfToken> tokens = TokenizeVdf(vdf);
    std::vector<std::wstring> folders;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const VdfToken& t = tokens[i];
        if (t.kind == VdfToken::Open) {
            ++depth;
            continue;
        }
        if (t.kind == VdfToken::Close) {
            if (depth > 0) --depth;
            continue;
        }
        // A key with a text value: "path" in a library block, or a numbered
        // key of the outer block in the older layout.
        if (i + 1 < tokens.size() && tokens[i + 1].kind == VdfToken::Text) {
            const VdfToken& value = tokens[i + 1];
            const bool path = AsciiLower(t.text) == "path" || (depth == 1 && IsNumber(t.text));
            if (path && !value.text.empty()) folders.push_back(Utf8ToWide(value.text));
            ++i;  // the value is no key
        }
    }
    return folders;
}

std::vector<std::wstring> SteamLibraries(const std::wstring& steamRoot) {
    std::vector<std::wstring> libraries;
    if (!IsDirectory(steamRoot)) return libraries;
    libraries.push_back(steamRoot);
    // Current clients keep the list in steamapps, some also in config.
    for (const wchar_t* list : {L"steamapps\\libraryfolders.vdf", L"config\\libraryfolders.vdf"}) {
        platform::Bytes bytes;
        if (!platform::ReadWholeFile(JoinPath(steamRoot, list), bytes)) continue;
        const std::string text(bytes.begin(), bytes.end());
        for (const std::wstring& folder : ParseLibraryFolders(text))
            if (IsDirectory(folder)) libraries.push_back(folder);
    }
    return libraries;
}

}  // namespace vt4
