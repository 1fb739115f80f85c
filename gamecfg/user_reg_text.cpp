/*
 * Finds and reads the override values in the text of a Wine registry file, without changing it.
 * SplitLines cuts the text into lines that keep their own endings, and the other functions work on
 * that list. FindValue goes through the sections OverridesSections returns and gives the line
 * range of a value, which EntryText turns into its raw text and ValueData into its data. Sections
 * and entries are line indexes, so they hold only until lines are added to or removed from the
 * list.
 */
#include "gamecfg/user_reg_text.h"

#include "core/text.h"
#include "gamecfg/wine_overrides_user_reg.h"

namespace vt4::user_reg {
namespace {

// The name that starts `s` up to the unescaped `close`, unescaped; nothing when
// it is not closed. Escapes other than a plain character after the backslash
// (\x0041, \n) stand for characters our names never hold, so they only need to
// keep such a name from matching.
std::optional<std::string> ParseName(std::string_view s, char close, std::size_t& after) {
    std::string name;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == close) {
            // Counted from the start of `s`, which begins after the opening character; a caller
            // indexing the whole line has to add 1.
            after = i + 1;
            return name;
        }
        if (c == '\\' && i + 1 < s.size()) {
            const char next = s[++i];
            // A doubled backslash gives one, so key paths come out in their plain form. For \x0041
            // the name gets the byte 01 and then 0041.
            name += std::string_view("xnrtabefv0").find(next) == std::string_view::npos ? next : '\x01';
            continue;
        }
        name += c;
    }
    return std::nullopt;
}

// Text after the closing bracket is ignored, such as the time Wine writes there.
bool IsOverridesKey(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    std::size_t after = 0;
    if (s.empty() || s.front() != '[') return false;
    const auto name = ParseName(s.substr(1), ']', after);
    return name && EqualsIgnoringCase(*name, WineOverridesKey);
}

// A value line's name and what follows its "=", or nothing for a line that
// is no value Wine loads.
std::optional<std::string> NamedValue(std::string_view s, std::string_view* data = nullptr) {
    s = SkipBlanks(s);
    std::size_t after = 0;
    if (s.empty() || s.front() != '"') return std::nullopt;
    auto name = ParseName(s.substr(1), '"', after);
    if (!name) return std::nullopt;
    // The 1 is the opening quote. For "ddraw"="n,b" `after` is 6, so the rest starts at index 7,
    // the equals sign.
    const std::string_view rest = SkipBlanks(s.substr(1 + after));
    if (rest.empty() || rest.front() != '=') return std::nullopt;
    if (data) *data = SkipBlanks(rest.substr(1));
    return name;
}

// The text of a quoted string that starts `s` (after its quote), with "\\x"
// standing for x; nothing when it is not closed.
std::optional<std::string> Unquote(std::string_view s) {
    std::string text;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') return text;
        // Steps over the backslash so that an escaped quote is taken as text and does not end the
        // string.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        text += s[i];
    }
    return std::nullopt;
}

}  // namespace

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
        // Keeps "\r\n" or "\n" exactly as found, so that JoinLines gives back the same text. For
        // "a\r\nb" the first line is "a" with "\r\n", the second "b" with no ending; text that
        // ends in a line feed gets no empty line after it.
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

bool IsKeyLine(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    return !s.empty() && s.front() == '[';
}

// The default value, "@", counts too, so that FindValue steps over its continuation lines, though
// NamedValue gives no name for it.
bool IsValueLine(const Line& line) {
    const std::string_view s = SkipBlanks(line.text);
    return !s.empty() && (s.front() == '"' || s.front() == '@');
}

// A backslash at the very end of the file continues nothing, as no line follows.
bool Continues(const Line& line) { return !line.text.empty() && line.text.back() == '\\' && !line.end.empty(); }

// The same key may stand in the file more than once, so each of its sections is returned. `end` is
// one past the last line and takes in blank lines before the next key.
std::vector<Section> OverridesSections(const std::vector<Line>& lines) {
    std::vector<Section> sections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsOverridesKey(lines[i])) continue;
        Section section{i, i + 1};
        while (section.end < lines.size() && !IsKeyLine(lines[section.end])) ++section.end;
        sections.push_back(section);
        // The loop adds 1 again, so the key line that ended this section is looked at next.
        i = section.end - 1;
    }
    return sections;
}

std::optional<Entry> FindValue(const std::vector<Line>& lines, std::string_view name) {
    std::optional<Entry> found;
    for (const Section& section : OverridesSections(lines)) {
        for (std::size_t i = section.key + 1; i < section.end; ++i) {
            if (!IsValueLine(lines[i])) continue;
            Entry entry{i, i};
            while (Continues(lines[entry.last]) && entry.last + 1 < section.end) ++entry.last;
            const std::optional<std::string> named = NamedValue(lines[i].text);
            // Overwrites an earlier match, so the last value of that name counts, across sections
            // too.
            if (named && EqualsIgnoringCase(*named, name)) found = entry;
            // Skips the continuation lines, which could otherwise be taken for values of their
            // own.
            i = entry.last;
        }
    }
    return found;
}

// Line endings between the lines are kept but the last one is left off, so a one-line value comes
// back without any.
std::string EntryText(const std::vector<Line>& lines, const Entry& entry) {
    std::string text;
    for (std::size_t i = entry.first; i <= entry.last; ++i) {
        text += lines[i].text;
        if (i < entry.last) text += lines[i].end;
    }
    return text;
}

std::string ValueData(const std::vector<Line>& lines, const Entry& entry) {
    std::string_view first;
    if (!NamedValue(lines[entry.first].text, &first)) return std::string();
    std::string data(first);
    for (std::size_t i = entry.first + 1; i <= entry.last; ++i) {
        // The backslash that joins two lines is not data: "hex:6e,\" followed by "  00" gives
        // "hex:6e,00".
        if (!data.empty() && data.back() == '\\') data.pop_back();
        data += SkipBlanks(lines[i].text);
    }
    // Only data that starts with a quote is unescaped. Other forms, and a string with no closing
    // quote, are returned as written.
    if (!data.empty() && data.front() == '"')
        if (std::optional<std::string> text = Unquote(std::string_view(data).substr(1))) return *text;
    return data;
}

}  // namespace vt4::user_reg
