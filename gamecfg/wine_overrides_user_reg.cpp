// The edit of user.reg that sets and removes the overrides, on the text as
// user_reg_text.h reads it.
#include "gamecfg/wine_overrides_user_reg.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamecfg/user_reg_text.h"

namespace vt4 {
namespace {

using user_reg::Continues;
using user_reg::Entry;
using user_reg::EntryText;
using user_reg::FindValue;
using user_reg::IsBlank;
using user_reg::IsKeyLine;
using user_reg::IsValueLine;
using user_reg::JoinLines;
using user_reg::Line;
using user_reg::Section;
using user_reg::SkipBlanks;
using user_reg::SplitLines;

// The first section of the overrides key, where the edit adds what it adds.
std::optional<Section> FindOurKey(const std::vector<Line>& lines) {
    const std::vector<Section> sections = user_reg::OverridesSections(lines);
    if (sections.empty()) return std::nullopt;
    return sections.front();
}

// Replaces the entry's lines with `text` (which may hold line ends of its own),
// keeping the line end of its last line.
void ReplaceEntry(std::vector<Line>& lines, const Entry& entry, const std::string& text) {
    const std::string end = lines[entry.last].end;
    std::vector<Line> replacement = SplitLines(text);
    // A text that ends in a line end (a value that took a blank line with it)
    // ends with that empty line.
    if (replacement.empty() || !replacement.back().end.empty()) replacement.push_back({"", ""});
    replacement.back().end = end;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(entry.first),
                lines.begin() + static_cast<std::ptrdiff_t>(entry.last + 1));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(entry.first), replacement.begin(), replacement.end());
}

std::string LineEnd(const std::vector<Line>& lines) {
    return !lines.empty() && lines.front().end == "\r\n" ? "\r\n" : "\n";
}

// The line end to give a line that has none: `eol`, or CR LF after a line
// that ends in a CR, which would otherwise read as half of the line end.
std::string EndFor(const Line& line, const std::string& eol) {
    return !line.text.empty() && line.text.back() == '\r' ? "\r\n" : eol;
}

std::string EscapedKey() {
    std::string key;
    for (const char c : std::string_view(WineOverridesKey)) key += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return key;
}

}  // namespace

std::string UserRegEntry(const std::string& dll) { return "\"" + dll + "\"=\"" + WineOverrideMode + "\""; }

bool IsWineRegistryText(const std::string& text) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return false;
    return text.find('\0') == std::string::npos;
}

std::string SetWineOverridesInUserReg(const std::string& text, WineOverridesUndo& undo) {
    undo = WineOverridesUndo{};
    std::vector<Line> lines = SplitLines(text);
    const std::string eol = LineEnd(lines);
    const std::optional<Section> found = FindOurKey(lines);
    // A last line without its line end keeps it missing: what the edit adds
    // goes where the undo takes it away again without a trace.
    const bool endless = !lines.empty() && lines.back().end.empty();
    if (!found) {
        // Wine writes a blank line before every key.
        undo.createdKey = WineOverridesKey;
        std::vector<Line> block{{"[" + EscapedKey() + "]", eol}};
        for (const char* dll : OverriddenDlls) block.push_back({UserRegEntry(dll), eol});
        const auto firstKey = std::find_if(lines.begin(), lines.end(), IsKeyLine);
        if (endless && firstKey != lines.end()) {
            // Before the first key, with the blank line that keys are parted by.
            block.push_back({"", eol});
            lines.insert(firstKey, block.begin(), block.end());
            return JoinLines(lines);
        }
        std::string out = text;
        if (endless) out += EndFor(lines.back(), eol);  // a file without a key: nothing else to do
        out += eol;
        for (const Line& line : block) out += line.text + line.end;
        // The file goes on ending without a line end: that tells the undo to
        // take away the one added above.
        if (endless) out.resize(out.size() - eol.size());
        return out;
    }

    std::size_t insertAt = 0;  // where values go in front of a last line without its end
    for (const char* dll : OverriddenDlls) {
        const Section section = *FindOurKey(lines);
        if (const std::optional<Entry> entry = FindValue(lines, dll)) {
            undo.previous[dll] = EntryText(lines, *entry);
            ReplaceEntry(lines, *entry, UserRegEntry(dll));
            continue;
        }
        // After the key's last line that is not blank, so that the blank line
        // before the next key stays where it is.
        std::size_t after = section.end - 1;
        while (after > section.key && IsBlank(lines[after])) --after;
        if ((lines[after].end.empty() || Continues(lines[after])) && after > section.key) {
            // That line is the file's last and has no end, or it ends in a
            // backslash and would take the value in as its next line: the
            // value goes in front of the key's values, after its metadata.
            if (insertAt == 0) {
                insertAt = section.key + 1;
                while (insertAt < after && SkipBlanks(lines[insertAt].text).substr(0, 1) == "#") ++insertAt;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt++), Line{UserRegEntry(dll), eol});
            continue;
        }
        if (lines[after].end.empty()) {
            // The key line is the file's last and has no end: the value
            // follows it and the file goes on ending without one.
            lines[after].end = EndFor(lines[after], eol);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), Line{UserRegEntry(dll), ""});
            continue;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), Line{UserRegEntry(dll), eol});
    }
    return JoinLines(lines);
}

std::string RemoveWineOverridesFromUserReg(const std::string& text, const WineOverridesUndo& undo) {
    std::vector<Line> lines = SplitLines(text);
    if (!FindOurKey(lines)) return text;
    const bool endless = lines.back().end.empty();

    // Both values are found in the file as it is, then undone from the
    // bottom up: an earlier entry put back may end in a backslash and would
    // take the line after it in as its own.
    std::vector<std::pair<Entry, const char*>> ours;
    for (const char* dll : OverriddenDlls) {
        const std::optional<Entry> entry = FindValue(lines, dll);
        if (entry && EntryText(lines, *entry) == UserRegEntry(dll)) ours.emplace_back(*entry, dll);
    }
    std::sort(ours.begin(), ours.end(), [](const auto& a, const auto& b) { return a.first.first > b.first.first; });
    for (const auto& [entry, dll] : ours) {
        const auto previous = undo.previous.find(dll);
        if (previous != undo.previous.end()) {
            ReplaceEntry(lines, entry, previous->second);
            continue;
        }
        // A value that ended the file without a line end was added after a
        // last line that had none: that line gets its end taken away.
        const bool last = entry.last + 1 == lines.size() && lines[entry.last].end.empty();
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(entry.first),
                    lines.begin() + static_cast<std::ptrdiff_t>(entry.last + 1));
        if (last && entry.first > 0) lines[entry.first - 1].end.clear();
    }

    const Section section = *FindOurKey(lines);
    if (undo.createdKey.empty()) return JoinLines(lines);
    for (std::size_t i = section.key + 1; i < section.end; ++i)
        if (IsValueLine(lines[i])) return JoinLines(lines);
    // The key goes with its metadata. Before another key the blank line that
    // separates them stays; at the end of the file the blank line before it goes.
    std::size_t first = section.key;
    const bool atEnd = section.end == lines.size();
    if (atEnd && first > 0 && IsBlank(lines[first - 1])) --first;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(section.end));
    // A key at the end of a file that ended without a line end was added to
    // a file that had none: the line before it gets its end taken away again.
    if (atEnd && endless && first > 0) lines[first - 1].end.clear();
    return JoinLines(lines);
}

WineOverridesUndo CarryOverUndo(const WineOverridesUndo& found, const WineOverridesUndo& earlier,
                                std::string (*ours)(const std::string& dll)) {
    WineOverridesUndo undo = found;
    if (undo.createdKey.empty()) undo.createdKey = earlier.createdKey;
    for (const char* dll : OverriddenDlls) {
        const auto now = found.previous.find(dll);
        if (now == found.previous.end() || now->second != ours(dll)) continue;
        const auto before = earlier.previous.find(dll);
        if (before != earlier.previous.end()) undo.previous[dll] = before->second;
        else undo.previous.erase(dll);
    }
    return undo;
}

}  // namespace vt4
