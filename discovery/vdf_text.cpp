#include "discovery/vdf_text.h"

#include "core/text.h"

namespace vt4 {

std::vector<VdfToken> TokenizeVdf(std::string_view vdf) {
    std::vector<VdfToken> tokens;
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
            tokens.push_back({VdfToken::Text, std::move(text)});
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? VdfToken::Open : VdfToken::Close, {}});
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
            tokens.push_back({VdfToken::Text, std::move(text)});
        }
    }
    return tokens;
}

std::string VdfValueAtDepth(const std::vector<VdfToken>& tokens, std::string_view key, int depth) {
    const std::string wanted = AsciiLower(key);
    int at = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const VdfToken& t = tokens[i];
        if (t.kind == VdfToken::Open) {
            ++at;
        } else if (t.kind == VdfToken::Close) {
            if (at > 0) --at;
        } else if (i + 1 < tokens.size() && tokens[i + 1].kind == VdfToken::Text) {
            if (at == depth && AsciiLower(t.text) == wanted) return tokens[i + 1].text;
            ++i;  // the value is no key
        }
    }
    return std::string();
}

}  // namespace vt4
