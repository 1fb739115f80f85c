#include "discovery/launcher_configs.h"

#include <vector>

#include "core/text.h"

namespace vt4 {
namespace {

struct YamlLine {
    bool indented = false;
    std::string key;    // empty for a line that holds no "key:"
    std::string value;  // quotes taken off
};

// A scalar as written: quoted (single or double), or plain up to a comment.
std::string Scalar(std::string text) {
    text = Trim(text);
    if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
        // Up to the closing quote; a comment may follow it.
        const std::size_t close = text.find(text.front(), 1);
        return close == std::string::npos ? std::string() : text.substr(1, close - 1);
    }
    const std::size_t comment = text.find(" #");
    if (comment != std::string::npos) text = Trim(text.substr(0, comment));
    return text;
}

std::vector<YamlLine> ReadLines(std::string_view yml) {
    std::vector<YamlLine> lines;
    for (const std::string& raw : SplitAtLf(yml)) {
        const std::string text = Trim(raw);
        if (text.empty() || text.front() == '#') continue;
        YamlLine line;
        line.indented = raw.front() == ' ' || raw.front() == '\t';
        const std::size_t colon = text.find(": ");
        if (colon != std::string::npos) {
            line.key = text.substr(0, colon);
            line.value = Scalar(text.substr(colon + 2));
        } else if (text.back() == ':') {
            line.key = text.substr(0, text.size() - 1);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::wstring LutrisGamePrefix(std::string_view yml) {
    bool inGame = false;
    for (const YamlLine& line : ReadLines(yml)) {
        if (!line.indented) inGame = line.key == "game";
        else if (inGame && line.key == "prefix") return Utf8ToWide(line.value);
    }
    return std::wstring();
}

std::wstring BottlesCustomPath(std::string_view yml) {
    for (const YamlLine& line : ReadLines(yml))
        if (!line.indented && line.key == "custom_bottles_path") return Utf8ToWide(line.value);
    return std::wstring();
}

}  // namespace vt4
