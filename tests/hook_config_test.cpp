// The hook configuration: the template, the text edit that sets one key, the
// configuration an install run builds, and the private-profile reads it rests
// on (the same answers from the system's functions and from the POSIX reader).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/payload.h"
#include "gamecfg/hook_config.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using namespace std::string_literals;
using test::TempDir;

// ---- Private-profile reads ----------------------------------------------------

enum class Where { File, MissingFile, MissingFolder, Directory };

struct ProfileCase {
    const char* name;
    std::string content;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* defaultText;
    std::size_t chars;
    const wchar_t* text;  // ReadProfileString
    int number;           // ReadProfileInt with the default -1
    Where where = Where::File;
};

const std::vector<ProfileCase>& ProfileCases() {
    static const std::vector<ProfileCase> cases = {
        // The file itself.
        {"missing file", "", L"a", L"k", L"d", 64, L"d", -1, Where::MissingFile},
        {"missing file: the default loses quotes and trailing spaces", "", L"a", L"k", L"\"d\"  ", 64, L"d", -1,
         Where::MissingFile},
        {"missing folder: the default stays quoted", "", L"a", L"k", L"\"d\"  ", 64, L"\"d\"", -1,
         Where::MissingFolder},
        {"a directory: the default stays quoted", "", L"a", L"k", L"\"d\"", 64, L"\"d\"", -1, Where::Directory},
        {"empty file", "", L"a", L"k", L"d", 64, L"d", -1},

        // Finding the key.
        {"plain key", "[a]\r\nk=5\r\n", L"a", L"k", L"d", 64, L"5", 5},
        {"names in other letter case", "[a]\r\nk=5\r\n", L"A", L"K", L"d", 64, L"5", 5},
        {"file in capitals", "[CONTROLS]\r\nVT5=1\r\n", L"controls", L"vt5", L"", 64, L"1", 1},
        {"missing key: default loses trailing spaces only", "[a]\r\nk=5\r\n", L"a", L"x", L"  d  ", 64, L"  d", -1},
        {"missing key: quoted default", "[a]\r\nk=5\r\n", L"a", L"x", L"\"d\"", 64, L"d", -1},
        {"missing section", "[a]\r\nk=5\r\n", L"b", L"k", L"d", 64, L"d", -1},
        {"blanks around the equals sign and the value", "[a]\n  k  =  5 x  \n", L"a", L"k", L"", 64, L"5 x", 5},
        {"tab, VT, FF and ^Z are blanks",
         "[a]\n\tk\x1a=\v\f"
         "7\t\x1a\n",
         L"a", L"k", L"", 64, L"7", 7},
        {"blanks inside a key count", "[a]\nk k=1\n", L"a", L"k  k", L"", 64, L"", -1},
        {"requested names are trimmed", "[a]\nk=1\n", L" a\t", L"\tk ", L"", 64, L"1", 1},
        {"header with blanks", "  [ a ]  \nk=1\n", L"a", L"k", L"", 64, L"1", 1},
        {"text after the header", "[a] ; note\nk=1\n", L"a", L"k", L"", 64, L"1", 1},
        {"header name runs to the last bracket", "[a]x]\nk=1\n", L"a]x", L"k", L"", 64, L"1", 1},
        {"unclosed header is a line of the section", "[a]\n[b\nk=1\n", L"a", L"k", L"", 64, L"1", 1},
        {"keys before the first header", "k=1\n[a]\nj=2\n", L"", L"k", L"", 64, L"1", 1},
        {"comment line does not hide the key", "[a]\n;k=1\nk=2\n", L"a", L"k", L"", 64, L"2", 2},
        {"comment line is a key of its own", "[a]\n;k=1\nk=2\n", L"a", L";k", L"", 64, L"1", 1},
        {"key given twice: the first wins", "[a]\nk=1\nk=2\n", L"a", L"k", L"", 64, L"1", 1},
        {"section given twice: only the first is searched", "[a]\nk=1\n[b]\n[A]\nj=3\n", L"a", L"j", L"d", 64, L"d",
         -1},
        {"key without equals sign", "[a]\nk\n", L"a", L"k", L"d", 64, L"d", -1},
        {"empty value", "[a]\nk=\n", L"a", L"k", L"d", 64, L"", -1},
        {"blank value", "[a]\nk=   \n", L"a", L"k", L"d", 64, L"", -1},
        {"equals sign in the value", "[a]\nk = = 3\n", L"a", L"k", L"", 64, L"= 3", 0},
        {"a later section", "[a]\r\n;c\r\nk = \"q w\" \r\n\r\n[b]\r\nm=2\r\n", L"B", L"M", L"", 64, L"2", 2},
        {"a section followed by others", "[a]\r\n;c\r\nk = \"q w\" \r\n\r\n[b]\r\nm=2\r\n", L"a", L"k", L"", 64, L"q w",
         0},

        // Numbers.
        {"number followed by text", "[a]\nk=12abc\n", L"a", L"k", L"", 64, L"12abc", 12},
        {"negative number", "[a]\nk=-12\n", L"a", L"k", L"", 64, L"-12", -12},
        {"leading plus", "[a]\nk=+12\n", L"a", L"k", L"", 64, L"+12", 12},
        {"hexadecimal", "[a]\nk=0x10\n", L"a", L"k", L"", 64, L"0x10", 16},
        {"hexadecimal with a capital X", "[a]\nk=0X10\n", L"a", L"k", L"", 64, L"0X10", 0},
        {"negative hexadecimal", "[a]\nk=-0x10\n", L"a", L"k", L"", 64, L"-0x10", -16},
        {"octal prefix", "[a]\nk=0o17\n", L"a", L"k", L"", 64, L"0o17", 15},
        {"binary prefix", "[a]\nk=0b101\n", L"a", L"k", L"", 64, L"0b101", 5},
        {"leading zero is decimal", "[a]\nk=017\n", L"a", L"k", L"", 64, L"017", 17},
        {"not a number", "[a]\nk=abc\n", L"a", L"k", L"", 64, L"abc", 0},
        {"fraction", "[a]\nk=1.5\n", L"a", L"k", L"", 64, L"1.5", 1},
        {"blank after the sign", "[a]\nk=  -  5\n", L"a", L"k", L"", 64, L"-  5", 0},
        {"control characters before the number", "[a]\nk=\x01\x02 5\n", L"a", L"k", L"", 64, L"\x01\x02 5", 5},
        {"wraps at 32 bits", "[a]\nk=4294967295\n", L"a", L"k", L"", 64, L"4294967295", -1},
        {"one past the largest int", "[a]\nk=2147483648\n", L"a", L"k", L"", 64, L"2147483648", INT_MIN},
        {"one below the smallest int", "[a]\nk=-2147483649\n", L"a", L"k", L"", 64, L"-2147483649", INT_MAX},
        {"the integer read sees 29 characters", "[a]\nk=000000000000000000000000000012\n", L"a", L"k", L"", 64,
         L"000000000000000000000000000012", 1},
        {"quoted number", "[a]\nk=\"-7\"\n", L"a", L"k", L"", 64, L"-7", -7},

        // Quotes.
        {"double quotes removed", "[a]\nk=\"ab c\"\n", L"a", L"k", L"", 64, L"ab c", 0},
        {"single quotes removed", "[a]\nk='ab'\n", L"a", L"k", L"", 64, L"ab", 0},
        {"unmatched quotes stay", "[a]\nk=\"ab'\n", L"a", L"k", L"", 64, L"\"ab'", 0},
        {"a lone quote stays", "[a]\nk=\"\n", L"a", L"k", L"", 64, L"\"", 0},
        {"empty quotes", "[a]\nk=\"\"\n", L"a", L"k", L"d", 64, L"", -1},
        {"only one pair removed", "[a]\nk=\"\"\"\"\n", L"a", L"k", L"", 64, L"\"\"", 0},
        {"blanks outside the quotes", "[a]\nk=  \" x \"  \n", L"a", L"k", L"", 64, L" x ", 0},
        {"quote at the start only", "[a]\nk=\"42\n", L"a", L"k", L"", 64, L"\"42", 0},

        // The buffer.
        {"cut to the buffer", "[a]\nk=abcdefghij\n", L"a", L"k", L"", 5, L"abcd", 0},
        {"quoted value cut to the buffer", "[a]\nk=\"abcdefghij\"\n", L"a", L"k", L"", 5, L"abcd", 0},
        {"quoted value that fits", "[a]\nk=\"abc\"\n", L"a", L"k", L"", 5, L"abc", 0},
        {"quoted value as long as the buffer", "[a]\nk=\"abc\"\n", L"a", L"k", L"", 4, L"ab", 0},
        {"buffer of one", "[a]\nk=abc\n", L"a", L"k", L"", 1, L"", 0},
        {"buffer of none", "[a]\nk=abc\n", L"a", L"k", L"", 0, L"", 0},
        {"default cut to the buffer", "[a]\nk=5\n", L"a", L"j", L"abcdef", 3, L"ab", -1},

        // Line ends and encodings.
        {"CR line ends", "[a]\rk=v\rj=w\r", L"a", L"j", L"", 64, L"w", 0},
        {"doubled CR", "[a]\r\nk=v\r\r\nj=w\r\n", L"a", L"j", L"", 64, L"w", 0},
        {"no line break at the end", "[a]\r\nk=1", L"a", L"k", L"", 64, L"1", 1},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[a]\nk=8\n", L"a", L"k", L"", 64, L"8", 8},
        {"UTF-16 little endian",
         "\xFF\xFE[\0a\0]\0\n\0k\0=\0"
         "7\0\n\0"s,
         L"a", L"k", L"", 64, L"7", 7},
        {"UTF-16 big endian",
         "\xFE\xFF\0[\0a\0]\0\n\0k\0=\0"
         "7\0\n"s,
         L"a", L"k", L"", 64, L"7", 7},
        {"no-break space is not a blank",
         "\xEF\xBB\xBF[a]\nk=\xC2\xA0"
         "1\xC2\xA0\n",
         L"a", L"k", L"", 64,
         L"\u00a0"
         L"1\u00a0",
         0},
        {"letter case of non-ASCII letters counts", "\xEF\xBB\xBF[\xC3\x89]\nk=1\n", L"\u00e9", L"k", L"", 64, L"", -1},
        {"a NUL ends the value", "[a]\nk=1\0j=2\n"s, L"a", L"k", L"", 64, L"1", 1},
        {"a NUL does not start a line", "[a]\nk=1\0j=2\n"s, L"a", L"j", L"", 64, L"", -1},
    };
    return cases;
}

TEST(ProfileRead, AnswersAsTheSystemDoes) {
    TempDir dir;
    int index = 0;
    for (const ProfileCase& c : ProfileCases()) {
        SCOPED_TRACE(c.name);
        // One file per case: the system keeps recently read files cached.
        const std::string name = std::to_string(index++);
        std::wstring path = dir / (name + ".ini");
        switch (c.where) {
            case Where::File: test::WriteText(path, c.content); break;
            case Where::MissingFile: break;
            case Where::MissingFolder: path = dir / (name + "/none.ini"); break;
            case Where::Directory:
                test::WriteText(dir / (name + "/inside.txt"), "");
                path = dir / name;
                break;
        }
        EXPECT_EQ(test::Narrow(platform::ReadProfileString(c.section, c.key, c.defaultText, c.chars, path)),
                  test::Narrow(c.text));
        EXPECT_EQ(platform::ReadProfileInt(c.section, c.key, -1, path), c.number);
    }
}

// ---- SetIniValue ------------------------------------------------------------------

struct SetCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
};

TEST(SetIniValue, EditsTheText) {
    const SetCase cases[] = {
        {"replaces the value and keeps CR LF", "[a]\r\nk=1\r\nj=2\r\n", "a", "k", "0", "[a]\r\nk=0\r\nj=2\r\n"},
        {"LF text", "[a]\nk=1\n", "a", "k", "on", "[a]\nk=on\n"},
        {"empty value replaced", "[a]\r\nk=\r\n", "a", "k", "2.5", "[a]\r\nk=2.5\r\n"},
        {"the whole rest of the line is replaced", "[a]\r\nk=1 ; note\r\n", "a", "k", "0", "[a]\r\nk=0\r\n"},
        {"only the first matching line", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "0", "[a]\r\nk=0\r\nk=2\r\n"},
        {"last line without a line break", "[a]\r\nk=1", "a", "k", "0", "[a]\r\nk=0"},
        {"only inside the section", "[b]\r\nk=1\r\n\r\n[a]\r\nj=2\r\n", "a", "k", "3",
         "[b]\r\nk=1\r\n\r\n[a]\r\nj=2\r\nk=3\r\n"},
        {"key spelt in capitals is another key", "[controls]\r\nVt5=1\r\n\r\n[aim]\r\nmarker=1\r\n", "controls", "vt5",
         "1", "[controls]\r\nVt5=1\r\n\r\nvt5=1\r\n[aim]\r\nmarker=1\r\n"},
        {"key with a leading blank is another key", "[a]\r\n k=1\r\n", "a", "k", "0", "[a]\r\n k=1\r\nk=0\r\n"},
        {"longer key is another key", "[a]\r\nkk=1\r\nk =1\r\n", "a", "k", "0", "[a]\r\nkk=1\r\nk =1\r\nk=0\r\n"},
        {"missing key goes after the empty line, before the next header", "[a]\r\nj=1\r\n\r\n[b]\r\nk=1\r\n", "a", "k",
         "0", "[a]\r\nj=1\r\n\r\nk=0\r\n[b]\r\nk=1\r\n"},
        {"missing key in the last section", "[a]\r\nj=1\r\n", "a", "k", "0", "[a]\r\nj=1\r\nk=0\r\n"},
        {"missing key in a last section without a final line break", "[a]\r\nj=1", "a", "k", "0",
         "[a]\r\nj=1\r\nk=0\r\n"},
        {"header at the very end", "x=1\r\n[a]", "a", "k", "0", "x=1\r\n[a]\r\nk=0\r\n"},
        {"section without lines of its own", "[a]\r\n[b]\r\nk=1\r\n", "a", "k", "2", "[a]\r\nk=2\r\n[b]\r\nk=1\r\n"},
        {"missing section is appended after an empty line", "[b]\r\nx=1\r\n", "a", "k", "v",
         "[b]\r\nx=1\r\n\r\n[a]\r\nk=v\r\n"},
        {"missing section: the last line is ended first", "[b]\r\nx=1", "a", "k", "v",
         "[b]\r\nx=1\r\n\r\n[a]\r\nk=v\r\n"},
        {"missing section in an empty text", "", "a", "k", "v", "\r\n[a]\r\nk=v\r\n"},
        {"header spelt in capitals is another section", "[A]\r\nk=1\r\n", "a", "k", "0",
         "[A]\r\nk=1\r\n\r\n[a]\r\nk=0\r\n"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        SetIniValue(text, c.section, c.key, c.value);
        EXPECT_EQ(text, c.expected);
    }
}

// ---- The template ---------------------------------------------------------------------

struct TemplateKey {
    const char* section;
    const char* key;
    const char* value;
};

// Every key the template sets, in its order, with its default.
const TemplateKey kTemplateKeys[] = {
    {"window", "enabled", "1"},
    {"window", "relaunch", "1"},
    {"display", "enabled", "1"},
    {"display", "checkbox", "1"},
    {"frontend", "stretch", "1"},
    {"frontend", "filter", "lanczos"},
    {"frontend", "badge", "1"},
    {"controls", "vt5", "0"},
    {"controls", "decay", "0"},
    {"aim", "track_pointer", "0"},
    {"aim", "sensitivity", "1.0"},
    {"aim", "marker", "1"},
    {"aim", "gyro", "0"},
    {"aim", "gyro_carry", "1"},
    {"aim", "auto_center", "0"},
    {"riglab", "default_camo", "None"},
    {"riglab", "class_filter", "1"},
    {"campaign", "full_company", "0"},
    {"campaign", "vanilla", "1"},
    {"instant_action", "all_missions", "1"},
    {"hud", "sharp", "1"},
    {"hud", "names", "1"},
    {"hud", "aspect", "1"},
    {"hud", "smooth", "1"},
    {"sound", "background", "1"},
    {"graphics", "backend", "d3d11"},
    {"graphics", "hd_textures", "1"},
    {"graphics", "antialias", "4"},
    {"graphics", "lighting", "1"},
    {"graphics", "lighting_strength", "0.6"},
    {"graphics", "lighting_relief", "1"},
    {"log", "enabled", "1"},
};

// Keys the comment block documents although the template does not set them.
const char* const kDocumentedOnly[] = {
    "input.controllers",        "input.other_devices",    "input.gamepad_layout",     "input.joystick_none",
    "graphics.effects_key",     "graphics.effects_shown", "graphics.hd_textures_key", "graphics.hd_textures_shown",
    "graphics.hd_textures_dir", "graphics.view_distance", "graphics.normal_maps_dir", "debug.light_log",
    "debug.light_tint",
};

std::string HookTemplate() {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(LoadPayload(PayloadHookTemplate, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// The CR LF lines of a text that ends with CR LF.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The value of [section] key=value in a text, read plainly line by line;
// "<missing>" when the section has no such line.
std::string ValueIn(const std::string& text, const std::string& section, const std::string& key) {
    bool inSection = false;
    for (const std::string& line : CrLfLines(text)) {
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[" + section + "]";
        } else if (inSection && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "<missing>";
}

TEST(HookTemplate, HasTheReleaseLayout) {
    const std::string text = HookTemplate();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_EQ(lines.size(), 201u);
    for (std::size_t i = 0; i < 134; ++i) EXPECT_EQ(lines[i].substr(0, 1), ";") << "line " << i + 1;
    EXPECT_EQ(lines[134], "[window]");

    // The sections in order, one empty line between them, no blanks in key lines.
    std::vector<std::string> headers;
    int emptyLines = 0;
    for (std::size_t i = 134; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) {
            ++emptyLines;
            EXPECT_TRUE(i + 1 < lines.size() && !lines[i + 1].empty()) << "line " << i + 1;
        } else if (line[0] == '[') {
            headers.push_back(line);
        } else if (line[0] != ';') {
            EXPECT_EQ(line.find_first_of(" \t"), std::string::npos) << line;
            EXPECT_NE(line.find('='), std::string::npos) << line;
        }
    }
    EXPECT_EQ(headers,
              (std::vector<std::string>{"[window]", "[display]", "[frontend]", "[controls]", "[aim]", "[riglab]",
                                        "[campaign]", "[instant_action]", "[hud]", "[sound]", "[graphics]", "[log]"}));
    EXPECT_EQ(emptyLines, 11);

    // [campaign] follows its comment lines; [instant_action] holds comment
    // lines between its header and its key.
    for (std::size_t i = 134; i < lines.size(); ++i) {
        if (lines[i] == "[campaign]") {
            EXPECT_EQ(lines[i - 1].substr(0, 1), ";");
        }
        if (lines[i] == "[instant_action]") {
            EXPECT_EQ(lines[i + 1].substr(0, 1), ";");
            EXPECT_EQ(lines[i + 1].find("all_missions="), std::string::npos);
        }
    }

    // Every key with its default. The text edit finds a section by the first
    // occurrence of its header, so no comment may spell one.
    for (const TemplateKey& k : kTemplateKeys) {
        SCOPED_TRACE(std::string(k.section) + "." + k.key);
        EXPECT_EQ(ValueIn(text, k.section, k.key), k.value);
        const std::size_t header = text.find(std::string("[") + k.section + "]");
        ASSERT_NE(header, std::string::npos);
        EXPECT_TRUE(header >= 2 && text.compare(header - 2, 2, "\r\n") == 0);
    }

    // One comment entry per key, set or not.
    std::vector<std::string> documented;
    for (const TemplateKey& k : kTemplateKeys) documented.push_back(std::string(k.section) + "." + k.key);
    for (const char* name : kDocumentedOnly) documented.push_back(name);
    for (const std::string& name : documented) {
        int entries = 0;
        for (std::size_t i = 0; i < 134; ++i) {
            if (lines[i].rfind("; " + name + " - ", 0) == 0) ++entries;
        }
        EXPECT_EQ(entries, 1) << name;
    }
}

TEST(HookTemplate, ReadsBackThroughTheProfileReader) {
    TempDir dir;
    const std::wstring path = dir / "vt4hook.ini";
    test::WriteText(path, HookTemplate());
    for (const TemplateKey& k : kTemplateKeys) {
        SCOPED_TRACE(std::string(k.section) + "." + k.key);
        const std::wstring value = platform::ReadProfileString(platform::Utf8ToWide(k.section),
                                                               platform::Utf8ToWide(k.key), L"<none>", 64, path);
        EXPECT_EQ(test::Narrow(value), k.value);
    }
}

// ---- ReadHookSetting and BuildHookConfig ------------------------------------------------

// `text` with the one line `from` replaced by `to`.
std::string WithLine(std::string text, const std::string& from, const std::string& to) {
    const std::string needle = "\r\n" + from + "\r\n";
    const std::size_t pos = text.find(needle);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos == std::string::npos) return text;
    EXPECT_EQ(text.find(needle, pos + 1), std::string::npos) << from << " occurs twice";
    text.replace(pos + 2, from.size(), to);
    return text;
}

class HookConfigTest : public ::testing::Test {
protected:
    void WriteHookIni(const std::string& text) { test::WriteText(dir_ / "vt4hook.ini", text); }
    HookConfig Build(bool vt5, bool fullCompany, bool textures) {
        return BuildHookConfig(dir_.path(), template_, vt5, fullCompany, textures);
    }

    TempDir dir_;
    const std::string template_ = HookTemplate();
};

TEST_F(HookConfigTest, ReadHookSettingWithoutFileIsMinusOne) {
    EXPECT_EQ(ReadHookSetting(dir_.path(), L"controls", L"vt5"), -1);
}

TEST_F(HookConfigTest, ReadHookSettingReadsTheFolderFile) {
    WriteHookIni("[Controls]\r\nVT5 = 1\r\n[campaign]\r\nfull_company=0\r\n");
    EXPECT_EQ(ReadHookSetting(dir_.path(), L"controls", L"vt5"), 1);
    EXPECT_EQ(ReadHookSetting(dir_.path(), L"campaign", L"full_company"), 0);
    EXPECT_EQ(ReadHookSetting(dir_.path(), L"campaign", L"vanilla"), -1);
    EXPECT_EQ(ReadHookSetting(dir_.path(), L"aim", L"track_pointer"), -1);
}

TEST_F(HookConfigTest, DirectoryNamedLikeTheFileCountsAsNoFile) {
    test::WriteText(dir_ / "vt4hook.ini/inside.txt", "[controls]\r\nvt5=1\r\ndecay=1\r\n");
    EXPECT_EQ(ReadHookSetting(dir_.path(), L"controls", L"vt5"), -1);
    const HookConfig config = Build(true, false, false);
    EXPECT_TRUE(config.trackPointer);
    EXPECT_EQ(ValueIn(config.text, "controls", "decay"), "0");
}

TEST_F(HookConfigTest, NoFileVt5OnChangesOnlyTheChosenKeys) {
    const HookConfig config = Build(true, false, false);
    std::string expected = WithLine(template_, "vt5=0", "vt5=1");
    expected = WithLine(expected, "track_pointer=0", "track_pointer=1");
    expected = WithLine(expected, "hd_textures=1", "hd_textures=0");
    EXPECT_EQ(config.text, expected);
    EXPECT_TRUE(config.vt5Controls);
    EXPECT_TRUE(config.trackPointer);
    EXPECT_FALSE(config.fullCompany);
}

TEST_F(HookConfigTest, NoFileEverythingOffWithTexturesIsTheTemplate) {
    const HookConfig config = Build(false, false, true);
    EXPECT_EQ(config.text, template_);
    EXPECT_FALSE(config.vt5Controls);
    EXPECT_FALSE(config.trackPointer);
    EXPECT_FALSE(config.fullCompany);
}

TEST_F(HookConfigTest, ComponentChoicesAndBackendAreAlwaysWritten) {
    WriteHookIni(
        "[controls]\r\nvt5=1\r\n[campaign]\r\nfull_company=0\r\n"
        "[graphics]\r\nbackend=d3d7\r\nhd_textures=1\r\n");
    const HookConfig config = Build(false, true, false);
    EXPECT_EQ(ValueIn(config.text, "controls", "vt5"), "0");
    EXPECT_EQ(ValueIn(config.text, "campaign", "full_company"), "1");
    EXPECT_EQ(ValueIn(config.text, "graphics", "backend"), "d3d11");
    EXPECT_EQ(ValueIn(config.text, "graphics", "hd_textures"), "0");
    EXPECT_FALSE(config.vt5Controls);
    EXPECT_TRUE(config.fullCompany);
}

TEST(HookConfig, TrackPointerFollowsAChangedChoiceAndKeepsTheUsersOtherwise) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no vt4hook.ini
        bool vt5;
        bool trackPointer;
    } cases[] = {
        {"no file, on", nullptr, true, true},
        {"no file, off", nullptr, false, false},
        {"vt5 stays on, the user's 0 stays", "[controls]\r\nvt5=1\r\n[aim]\r\ntrack_pointer=0\r\n", true, false},
        {"vt5 turned off", "[controls]\r\nvt5=1\r\n[aim]\r\ntrack_pointer=1\r\n", false, false},
        {"vt5 turned off, was 0", "[controls]\r\nvt5=1\r\n[aim]\r\ntrack_pointer=0\r\n", false, false},
        {"vt5 turned on", "[controls]\r\nvt5=0\r\n[aim]\r\ntrack_pointer=0\r\n", true, true},
        {"vt5 stays off, the user's 1 stays", "[controls]\r\nvt5=0\r\n[aim]\r\ntrack_pointer=1\r\n", false, true},
        {"only track_pointer in the file", "[aim]\r\ntrack_pointer=1\r\n", false, true},
        {"only track_pointer=0 in the file", "[aim]\r\ntrack_pointer=0\r\n", true, false},
        {"any non-zero track_pointer is on", "[aim]\r\ntrack_pointer=5\r\n", false, true},
        {"only vt5 in the file", "[controls]\r\nvt5=1\r\n", true, true},
        {"neither key in the file", "[hud]\r\nsharp=1\r\n", true, true},
    };
    const std::string tmpl = HookTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) test::WriteText(dir / "vt4hook.ini", c.file);
        const HookConfig config = BuildHookConfig(dir.path(), tmpl, c.vt5, false, false);
        EXPECT_EQ(config.trackPointer, c.trackPointer);
        EXPECT_EQ(ValueIn(config.text, "aim", "track_pointer"), c.trackPointer ? "1" : "0");
        EXPECT_EQ(ValueIn(config.text, "controls", "vt5"), c.vt5 ? "1" : "0");
    }
}

TEST(HookConfig, DecayIsCarriedOverAsAFlag) {
    struct Case {
        const char* name;
        const char* file;
        const char* decay;
    } cases[] = {
        {"decay=5", "[controls]\r\ndecay=5\r\n", "1"},
        {"decay=1", "[controls]\r\ndecay=1\r\n", "1"},
        {"decay=-1", "[controls]\r\ndecay=-1\r\n", "1"},
        {"decay=0", "[controls]\r\ndecay=0\r\n", "0"},
        {"decay=off", "[controls]\r\ndecay=off\r\n", "0"},
        {"no decay key", "[controls]\r\nvt5=1\r\n", "0"},
        {"no file", nullptr, "0"},
    };
    const std::string tmpl = HookTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) test::WriteText(dir / "vt4hook.ini", c.file);
        const HookConfig config = BuildHookConfig(dir.path(), tmpl, false, false, false);
        EXPECT_EQ(ValueIn(config.text, "controls", "decay"), c.decay);
    }
}

TEST_F(HookConfigTest, AimValuesAreCarriedOverAndEverythingElseIsReplaced) {
    WriteHookIni(
        "; my own notes\r\n"
        "[aim]\r\nsensitivity=2.5\r\nmarker=\r\ngyro=1\r\ngyro_carry=0\r\nauto_center = 1 \r\n"
        "[hud]\r\nsharp=0\r\n"
        "[custom]\r\nmine=yes\r\n");
    const HookConfig config = Build(false, false, true);
    std::string expected = WithLine(template_, "sensitivity=1.0", "sensitivity=2.5");
    expected = WithLine(expected, "gyro=0", "gyro=1");
    expected = WithLine(expected, "gyro_carry=1", "gyro_carry=0");
    expected = WithLine(expected, "auto_center=0", "auto_center=1");
    EXPECT_EQ(config.text, expected);
}

TEST(HookConfig, CarriedValuesAreReadAsTheSystemReadsThem) {
    const std::string longValue(70, '7');
    struct Case {
        const char* name;
        std::string line;
        std::string value;
    } cases[] = {
        {"quotes removed", "sensitivity=\"3.0\"", "3.0"},
        {"cut to 63 characters", "sensitivity=" + longValue, longValue.substr(0, 63)},
        {"blanks removed", "sensitivity =   0.5  ", "0.5"},
        {"empty value keeps the template's", "sensitivity=", "1.0"},
        {"key without value keeps the template's", "sensitivity", "1.0"},
    };
    const std::string tmpl = HookTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        test::WriteText(dir / "vt4hook.ini", "[aim]\r\n" + c.line + "\r\n");
        const HookConfig config = BuildHookConfig(dir.path(), tmpl, false, false, false);
        EXPECT_EQ(ValueIn(config.text, "aim", "sensitivity"), c.value);
    }
}

}  // namespace
}  // namespace vt4
