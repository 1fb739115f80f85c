#include "gamecfg/options_ini.h"

#include "core/file_names.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/game_folder.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/settings_file.h"
#include "core/text.h"

namespace vt4 {
namespace {

constexpr char kSectionName[] = "graphics options";

struct ManagedKey {
    const char* key;
    const char* value;
};

// The display keys come first and are managed in both modes; the quality keys
// after them only when forcing.
constexpr ManagedKey kManaged[] = {
    {"videodriverindex", "0"},
    {"screenwidth", "1024"},
    {"screenheight", "768"},
    {"bitdepth", "32"},
    {"windowed", "true"},
    {"detailtexture", "true"},
    {"multitexture", "true"},
    {"lightmaps", "true"},
    {"culturals", "true"},
    {"noblend", "false"},
    {"antialias", "true"},
    {"vertexlighting", "true"},
    {"simplelighting", "false"},
    {"mipbias", "0"},
    {"shadowmode", "2"},
    {"fancywater", "true"},
    {"movietextures", "true"},
    {"maxlights", "8"},
    {"compositing", "3"},
    {"effectlod", "0.000000"},
    {"lod", "-25000.000000"},
    {"loadradius", "4"},
    {"useextendedvisibility", "1"},
};
constexpr std::size_t kDisplayKeyCount = 5;
constexpr std::size_t kAllKeyCount = sizeof(kManaged) / sizeof(kManaged[0]);

constexpr const char* kPlaceholders[][2] = {
    {"{{VIDEODRIVERINDEX}}", "0"},
    {"{{WIDTH}}", "1024"},
    {"{{HEIGHT}}", "768"},
    {"{{BITDEPTH}}", "32"},
};

// The text encodings the game's reader (the Windows profile functions) tells
// apart by the file's first bytes.
enum class Encoding { Ansi, Utf8Bom, Utf16Le, Utf16Be };

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

Encoding DetectEncoding(const std::string& bytes) {
    if (bytes.starts_with(kUtf8Bom)) return Encoding::Utf8Bom;
    if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16Be;
    return Encoding::Ansi;
}

// The lines are edited as code units of the file's own encoding (bytes, or
// UTF-16 units), so everything the edit does not touch is written back as it
// was. Only ASCII characters have a meaning to the edit.
template <class Char>
using Text = std::basic_string<Char>;
template <class Char>
using View = std::basic_string_view<Char>;

template <class Char>
bool IsBlankUnit(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\r') || c == Char('\n');
}

template <class Char>
View<Char> TrimUnits(View<Char> s) {
    while (!s.empty() && IsBlankUnit(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankUnit(s.back())) s.remove_suffix(1);
    return s;
}

// The ASCII letters of `s` in lower case; any other character becomes a byte
// that no key, name or number holds.
template <class Char>
std::string AsciiLowerUnits(View<Char> s) {
    std::string out;
    out.reserve(s.size());
    for (const Char c : s) {
        const auto u = static_cast<std::make_unsigned_t<Char>>(c);
        const char a = u < 0x80 ? static_cast<char>(u) : '\x01';
        out += AsciiLower(a);
    }
    return out;
}

template <class Char>
Text<Char> Widen(std::string_view ascii) {
    return Text<Char>(ascii.begin(), ascii.end());
}

template <class Char>
Text<Char> ManagedLine(const ManagedKey& managed) {
    return Widen<Char>(std::string(managed.key) + "=" + managed.value);
}

// Lines end at CR LF, LF or CR, as for the game's reader; text after the
// last line end is a last line without one. Nothing after a final line end
// is no line: were it taken as an empty one, every rewrite (which ends each
// line with CR LF) would add an empty line to the file.
template <class Char>
std::vector<Text<Char>> SplitLines(View<Char> text) {
    std::vector<Text<Char>> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != Char('\r') && text[i] != Char('\n')) continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// A header as the game's reader takes it: once trimmed, the line starts with
// "[" and holds a "]"; its name runs to the last "]", and what follows (a
// comment) does not count.
template <class Char>
bool IsSectionHeader(const Text<Char>& line, std::string* name = nullptr) {
    const View<Char> trimmed = TrimUnits(View<Char>(line));
    if (trimmed.empty() || trimmed.front() != Char('[')) return false;
    const std::size_t close = trimmed.rfind(Char(']'));
    if (close == View<Char>::npos) return false;
    if (name) *name = AsciiLowerUnits(TrimUnits(trimmed.substr(1, close - 1)));
    return true;
}

// `value` is already trimmed. `windowed` is never tested.
bool IsValidDisplayValue(std::string_view key, const std::string& value) {
    if (value.empty() || value.size() > 6) return false;
    long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (key == "videodriverindex") return number <= 15;
    if (key == "screenwidth" || key == "screenheight") return number >= 480 && number <= 16384;
    if (key == "bitdepth") return number == 16 || number == 32;
    return true;
}

// Writes the new text of options.ini. A change the journal could not note is
// the file that could not be read for its undo copy.
bool WriteOptions(const GameFolder& folder, const std::string& text, const wchar_t* failure, std::wstring& error) {
    const FolderChange written = folder.Replace(OptionsIniName, text.data(), text.size());
    if (written) return true;
    error = written.refusal == FolderChange::Refusal::NotNoted ? L"could not read options.ini" : failure;
    return false;
}

bool CreateFromTemplate(const GameFolder& folder, std::wstring& error) {
    std::vector<unsigned char> bytes;
    if (!LoadPayload(PayloadOptionsTemplate, bytes)) {
        error = L"embedded options.ini template is missing";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    for (const auto& [placeholder, replacement] : kPlaceholders) {
        const std::string_view from(placeholder), to(replacement);
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return WriteOptions(folder, text, L"could not create options.ini", error);
}

// Applies the managed keys to the lines; returns how many display values it
// repaired (in force mode the number only matters for a missing section).
template <class Char>
int EditLines(std::vector<Text<Char>>& lines, bool repair) {
    const std::size_t keyCount = repair ? kDisplayKeyCount : kAllKeyCount;
    int repaired = 0;

    std::size_t header = 0;
    std::string name;
    while (header < lines.size() && !(IsSectionHeader(lines[header], &name) && name == kSectionName)) ++header;

    if (header == lines.size()) {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back(Widen<Char>(std::string("[") + kSectionName + "]"));
        for (std::size_t k = 0; k < keyCount; ++k) lines.push_back(ManagedLine<Char>(kManaged[k]));
        return static_cast<int>(keyCount) - 1;
    }

    std::size_t end = header + 1;
    while (end < lines.size() && !IsSectionHeader(lines[end])) ++end;

    std::vector<bool> found(keyCount, false);
    for (std::size_t i = header + 1; i < end; ++i) {
        const View<Char> trimmed = TrimUnits(View<Char>(lines[i]));
        const std::size_t eq = trimmed.find(Char('='));
        if (eq == View<Char>::npos) continue;
        const std::string key = AsciiLowerUnits(TrimUnits(trimmed.substr(0, eq)));
        const std::string value = AsciiLowerUnits(TrimUnits(trimmed.substr(eq + 1)));
        std::size_t k = 0;
        while (k < keyCount && key != kManaged[k].key) ++k;
        if (k == keyCount) continue;
        found[k] = true;
        if (!repair) {
            lines[i] = ManagedLine<Char>(kManaged[k]);
        } else if (key != "windowed" && !IsValidDisplayValue(key, value)) {
            ++repaired;
            lines[i] = ManagedLine<Char>(kManaged[k]);
        }
    }

    std::vector<Text<Char>> missing;
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (found[k]) continue;
        missing.push_back(ManagedLine<Char>(kManaged[k]));
        if (repair && std::string_view(kManaged[k].key) != "windowed") ++repaired;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), missing.begin(), missing.end());
    return repaired;
}

// Edits `body` (the text after any byte order mark) and returns the new
// text, every line ended by CR LF; `repaired` gets the count.
template <class Char>
Text<Char> EditText(View<Char> body, bool repair, int& repaired) {
    std::vector<Text<Char>> lines = SplitLines(body);
    repaired = EditLines(lines, repair);
    Text<Char> text;
    for (const Text<Char>& line : lines) {
        text += line;
        text += Char('\r');
        text += Char('\n');
    }
    return text;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return units;
}

std::string EncodeUtf16(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t u : units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The file's bytes when they can be edited safely; else false with the reason.
bool ReadEditable(const std::wstring& path, std::string& bytes, std::wstring& error) {
    switch (ReadSettingsFile(path, bytes)) {
        case SettingsRead::Read: break;
        case SettingsRead::TooLarge: error = TooLargeText(OptionsIniName); return false;
        case SettingsRead::Unreadable: error = L"could not read options.ini"; return false;
    }
    const Encoding encoding = DetectEncoding(bytes);
    // An odd byte after the last UTF-16 character could not be written back.
    if ((encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) && bytes.size() % 2 != 0) {
        error = L"options.ini is UTF-16 text with a broken last character";
        return false;
    }
    return true;
}

bool EditExisting(const GameFolder& folder, const std::wstring& path, bool repair, std::wstring& error,
                  int* repairedCount) {
    std::string bytes;
    if (!ReadEditable(path, bytes, error)) return false;

    int repaired = 0;
    std::string text;
    switch (DetectEncoding(bytes)) {
        case Encoding::Ansi: text = EditText(std::string_view(bytes), repair, repaired); break;
        case Encoding::Utf8Bom: text = kUtf8Bom + EditText(std::string_view(bytes).substr(3), repair, repaired); break;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: {
            const bool bigEndian = DetectEncoding(bytes) == Encoding::Utf16Be;
            const std::u16string units = DecodeUtf16(std::string_view(bytes).substr(2), bigEndian);
            text = bytes.substr(0, 2) + EncodeUtf16(EditText(std::u16string_view(units), repair, repaired), bigEndian);
            break;
        }
    }
    if (repairedCount) *repairedCount = repaired;
    if (repair && repairedCount && repaired == 0) return true;

    return WriteOptions(folder, text, L"could not write options.ini", error);
}

}  // namespace

bool CheckOptionsIni(const std::wstring& gameDir, std::wstring& error) {
    const std::wstring path = JoinPath(gameDir, OptionsIniName);
    if (!IsFile(path)) return true;
    std::string bytes;
    return ReadEditable(path, bytes, error);
}

bool UpdateOptionsIni(const GameFolder& folder, bool repair, std::wstring& error, int* repairedCount) {
    if (repairedCount) *repairedCount = 0;
    const std::wstring path = folder.FullPath(OptionsIniName);
    if (!IsFile(path)) return CreateFromTemplate(folder, error);
    return EditExisting(folder, path, repair, error, repairedCount);
}

}  // namespace vt4
