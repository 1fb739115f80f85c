// Wine's registry file format, as far as the edit needs it: key lines
// "[name] stamp" start a key; value lines "\"name\"=data" (or "@=data") follow,
// a line ending in a backslash continuing on the next; "#" lines are the key's
// metadata and ";" lines comments. Names escape a backslash as "\\\\". Wine
// compares key and value names without regard to case.
#include "gamecfg/wine_overrides_user_reg.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt4 {
namespace {

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n" or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back({text.substr(start), ""});
            break;
        }
        std::size_t stop = lf;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back({text.substr(start, stop - start), text.substr(stop, lf + 1 - stop)});
        start = lf + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) text += line.text + line.end;
    return text;
}

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool IsBlank(const Line& line) { return SkipBlanks(line.text).empty(); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The name that starts `s` up to the unescaped `close`, unescaped; nothing when
// it is not closed. Escapes other than a plain character after the backslash
// (\x0041, \n) stand for characters our names never hold, so they only need to
// keep such a name from matching.
std::optional<std::string> ParseName(std::string_view s, char close, std::size_t& after) {
    std::string name;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == close) {
            after = i + 1;
            return name;
        }
        if (c == '\\' && i + 1 < s.size()) {
            const char next = s[++i];
            name += std::string_view("xnrtabefv0").find(next) == std::string_view::npos ? next : '\x01';
            continue;
        }
        name += c;
    }
    return std::nullopt;
}

bool IsKeyLine(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    return !s.empty() && s.front() == '[';
}

bool IsOurKey(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    std::size_t after = 0;
    if (s.empty() || s.front() != '[') return false;
    const auto name = ParseName(s.substr(1), ']', after);
    return name && SameName(*name, WineOverridesKey);
}

bool IsValueLine(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    return !s.empty() && (s.front() == '"' || s.front() == '@');
}

std::string ValueName(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    std::size_t after = 0;
    if (s.empty() || s.front() != '"') return std::string();
    const auto name = ParseName(s.substr(1), '"', after);
    return name ? *name : std::string();
}

bool Continues(const Line& line) { return !line.text.empty() && line.text.back() == '\\' && !line.end.empty(); }

// The lines of one key: its key line and everything up to the next key line.
struct Section {
    std::size_t key = 0, end = 0;
};

std::optional<Section> FindOurKey(const std::vector<Line>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsOurKey(lines[i])) continue;
        Section section{i, i + 1};
        while (section.end < lines.size() && !IsKeyLine(lines[section.end])) ++section.end;
        return section;
    }
    return std::nullopt;
}

// One value's lines within a section: [first, last].
struct Entry {
    std::size_t first = 0, last = 0;
};

std::optional<Entry> FindValue(const std::vector<Line>& lines, const Section& section, const std::string& dll) {
    for (std::size_t i = section.key + 1; i < section.end; ++i) {
        if (!IsValueLine(lines[i])) continue;
        Entry entry{i, i};
        while (Continues(lines[entry.last]) && entry.last + 1 < section.end) ++entry.last;
        if (SameName(ValueName(lines[i]), dll)) return entry;
        i = entry.last;
    }
    return std::nullopt;
}

// The entry's text: its lines with the line ends between them.
std::string EntryText(const std::vector<Line>& lines, const Entry& entry) {
    std::string text;
    for (std::size_t i = entry.first; i <= entry.last; ++i) {
        text += lines[i].text;
        if (i < entry.last) text += lines[i].end;
    }
    return text;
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
        if (const std::optional<Entry> entry = FindValue(lines, section, dll)) {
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
    const Section found = *FindOurKey(lines);
    for (const char* dll : OverriddenDlls) {
        const std::optional<Entry> entry = FindValue(lines, found, dll);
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
