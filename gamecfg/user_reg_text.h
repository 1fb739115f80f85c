// Wine's registry file user.reg, read as text the one way that both its edit
// (wine_overrides_user_reg.h) and the status check (override_state.h) read
// it, so that the two always agree on which lines hold a value and what it
// says.
//
// The format, as far as the patch needs it: key lines "[name] stamp" start a
// key; value lines "\"name\"=data" (or "@=data") follow, a line ending in a
// backslash continuing on the next; "#" lines are the key's metadata and ";"
// lines comments. Names escape a backslash as "\\\\". Wine compares key and
// value names without regard to case, and of a value named twice (in one key,
// or in two spellings of the key) the last one it loads counts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt4::user_reg {

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n" or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<Line>& lines);

std::string_view SkipBlanks(std::string_view s);
bool IsBlank(const Line& line);
bool IsKeyLine(const Line& line);
bool IsValueLine(const Line& line);
// The line ends in a backslash and goes on in the next.
bool Continues(const Line& line);

// The lines of one key: its key line and everything up to the next key line.
struct Section {
    std::size_t key = 0, end = 0;
};

// The sections of the overrides key (WineOverridesKey) in file order, in
// whichever spelling.
std::vector<Section> OverridesSections(const std::vector<Line>& lines);

// One value's lines: [first, last], its continued lines with it.
struct Entry {
    std::size_t first = 0, last = 0;
};

// The entry of the overrides key's value `name` that counts: the last value
// line "\"name\"=" of that name in any of the key's sections (a line Wine
// cannot load as a value, without its "=", is none).
std::optional<Entry> FindValue(const std::vector<Line>& lines, std::string_view name);

// The entry's text: its lines with the line ends between them.
std::string EntryText(const std::vector<Line>& lines, const Entry& entry);

// The entry's data after its "=" (continued lines joined, each without its
// backslash and the next line's leading blanks): a string value's text as
// Wine stores it, unescaped; other types (dword:, hex:) their text as
// written.
std::string ValueData(const std::vector<Line>& lines, const Entry& entry);

}  // namespace vt4::user_reg
