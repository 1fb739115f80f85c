// Steam's text key-value files (libraryfolders.vdf, appmanifest_*.acf): a tree
// of quoted keys with quoted values or { } blocks; "//" starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt4 {

struct VdfToken {
    enum Kind { Text, Open, Close } kind;
    std::string text;  // Text: the key or value, escapes undone
};

// Only the quoted (or bare) texts and the braces; nothing is ever refused.
std::vector<VdfToken> TokenizeVdf(std::string_view vdf);

// The text value of `key` (ASCII letter case ignored) in the block at
// `depth` (1: the file's outer block), the first one found; empty when none.
std::string VdfValueAtDepth(const std::vector<VdfToken>& tokens, std::string_view key, int depth);

}  // namespace vt4
