#include "discovery/steam_libraries.h"

#include "core/paths.h"
#include "core/text.h"
#include "discovery/vdf_text.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// The file is a tree of quoted keys with quoted values or { } blocks; "//"
// starts a comment. Only the quoted texts and the braces matter here. The
// tokens are taken one at a time, so memory stays flat whatever the file
// holds (a file of nothing but braces is millions of tokens).
struct Token {
    enum Kind { Text, Open, Close } kind = Text;
    std::string text;
};

// The token at `at` and after, moving `at` past it; false at the end.
bool NextToken(std::string_view vdf, std::size_t& at, Token& token) {
    std::size_t i = at;
    for (;;) {
        while (i < vdf.size() && (vdf[i] == ' ' || vdf[i] == '\t' || vdf[i] == '\r' || vdf[i] == '\n')) ++i;
        if (i + 1 < vdf.size() && vdf[i] == '/' && vdf[i + 1] == '/') {
            while (i < vdf.size() && vdf[i] != '\n') ++i;
            continue;
        }
        break;
    }
    if (i >= vdf.size()) {
        at = i;
        return false;
    }
    token.text.clear();
    const char c = vdf[i];
    if (c == '{' || c == '}') {
        token.kind = c == '{' ? Token::Open : Token::Close;
        at = i + 1;
        return true;
    }
    token.kind = Token::Text;
    if (c == '"') {
        for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
            if (vdf[i] == '\\' && i + 1 < vdf.size()) {
                const char e = vdf[++i];
                token.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                token.text += vdf[i];
            }
        }
        at = i + 1;  // the closing quote
        return true;
    }
    // A bare word (keys may be unquoted in hand-edited files).
    while (i < vdf.size() && vdf[i] != '"' && vdf[i] != '{' && vdf[i] != '}' && vdf[i] != ' ' && vdf[i] != '\t' &&
           vdf[i] != '\r' && vdf[i] != '\n')
        token.text += vdf[i++];
    at = i;
    return true;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::vector<std::wstring> ParseLibraryFolders(std::string_view vdf) {
    std::vector<std::wstring> folders;
    std::size_t at = 0;
    int depth = 0;
    // A key with a text value: "path" in a library block, or a numbered key
    // of the outer block in the older layout.
    Token key, token;
    bool haveKey = false;
    while (NextToken(vdf, at, token)) {
        if (token.kind != Token::Text) {
            if (token.kind == Token::Open) ++depth;
            else if (depth > 0) --depth;
            haveKey = false;
            continue;
        }
        if (!haveKey) {
            std::swap(key, token);
            haveKey = true;
            continue;
        }
        const bool path = AsciiLower(key.text) == "path" || (depth == 1 && IsNumber(key.text));
        if (path && !token.text.empty()) folders.push_back(Utf8ToWide(token.text));
        haveKey = false;  // the value is no key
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
        if (!platform::ReadWholeFile(JoinPath(steamRoot, list), bytes, MaxLauncherFileBytes)) continue;
        const std::string text(bytes.begin(), bytes.end());
        for (const std::wstring& folder : ParseLibraryFolders(text))
            if (IsDirectory(folder)) libraries.push_back(folder);
    }
    return libraries;
}

}  // namespace vt4
