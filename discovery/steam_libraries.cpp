#include "discovery/steam_libraries.h"

#include "core/paths.h"
#include "core/text.h"
#include "platform/files.h"

namespace vt4 {
namespace {

// The file is a tree of quoted keys with quoted values or { } blocks; "//"
// starts a comment. Only the quoted texts and the braces matter here.
struct Token {
    enum Kind { Text, Open, Close } kind;
    std::string text;
};

std::vector<Token> Tokenize(std::string_view vdf) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < vdf.size()) {
        const char c = vdf[i];
        if (c == '"') {
            std::string text;
            for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
                if (vdf[i] == '\\' && i + 1 < vdf.size()) {
                    const char e = vdf[++i];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    text += vdf[i];
                }
            }
            ++i;  // the closing quote
            tokens.push_back({Token::Text, std::move(text)});
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::Open : Token::Close, {}});
            ++i;
        } else if (c == '/' && i + 1 < vdf.size() && vdf[i + 1] == '/') {
            while (i < vdf.size() && vdf[i] != '\n') ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else {
            // A bare word (keys may be unquoted in hand-edited files).
            std::string text;
            while (i < vdf.size() && vdf[i] != '"' && vdf[i] != '{' && vdf[i] != '}' && vdf[i] != ' ' &&
                   vdf[i] != '\t' && vdf[i] != '\r' && vdf[i] != '\n')
                text += vdf[i++];
            tokens.push_back({Token::Text, std::move(text)});
        }
    }
    return tokens;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::vector<std::wstring> ParseLibraryFolders(std::string_view vdf) {
    const std::vector<Token> tokens = Tokenize(vdf);
    std::vector<std::wstring> folders;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Open) {
            ++depth;
            continue;
        }
        if (t.kind == Token::Close) {
            if (depth > 0) --depth;
            continue;
        }
        // A key with a text value: "path" in a library block, or a numbered
        // key of the outer block in the older layout.
        if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Text) {
            const Token& value = tokens[i + 1];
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
