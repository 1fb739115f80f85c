/*
 * Runs the options.ini editor on files in a temporary folder and compares the bytes it leaves, the
 * count of repaired values and the error text. Most edits are table rows that one runner writes,
 * edits and compares, in two modes: repair replaces missing or invalid display values, while force
 * sets the display and quality keys whatever they hold. Further tests arm the fault table to make
 * a write or a move fail, and expect the old file intact and no temporary file left. Others cover
 * encodings, line ends and the size limit, partly by reading the result back through the profile
 * reader. The fixture resets the fault table after each test, so an armed failure ends with the
 * test that set it.
 */
#include "gamecfg/options_ini.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/game_folder.h"
#include "core/payload.h"
#include "core/text.h"
#include "tests/support/fault_table.h"
#include "platform/profile.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Exists;
using test::Narrow;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// The editor run on the folder `dir`, held as a run holds it (without a
// journal).
bool UpdateIn(const std::wstring& dir, bool repair, std::wstring& error, int* repairedCount = nullptr) {
    // The folder is opened for this one call. A failure to open gets a text of its own, so that a
    // test comparing messages cannot take it for one of the editor's.
    GameFolder folder;
    if (!folder.Open(dir, nullptr)) {
        error = L"could not open the folder";
        return false;
    }
    return UpdateOptionsIni(folder, repair, error, repairedCount);
}

class OptionsIniTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so a failure still armed or a hidden payload
    // does not reach the next test.
    void TearDown() override { fault::Reset(); }
    std::wstring IniPath() const { return dir_ / "options.ini"; }
    // The name under which the editor writes the new text before moving it onto options.ini. It
    // has to match the editor's own name, or the checks that no such file remains would pass
    // without proving anything. RunEditCases spells the same name out again.
    std::wstring TempPath() const { return dir_ / "options.ini.vt4patch-new"; }
    TempDir dir_;
};

// Joins lines with CR LF after each, as a rewritten file has them.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// ---- The embedded template ----------------------------------------------------

TEST(OptionsTemplate, HasSevenSectionsOfTheStockFile) {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(LoadPayload(PayloadOptionsTemplate, bytes));
    const std::string text(bytes.begin(), bytes.end());
    // The template uses LF alone and ends with exactly one, so the split below yields a single
    // empty piece at the end.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_NE(text.substr(text.size() - 2), "\n\n");

    std::vector<std::string> lines = SplitAtLf(text);
    lines.pop_back();  // the empty piece after the final LF
    // Seven headers, 117 keys and the six empty lines between the sections make 130.
    ASSERT_EQ(lines.size(), 130u);

    struct Section {
        std::string header;
        std::size_t keys;
        std::string first, last;
    };
    // Listed in file order. The key counts matter as much as the names, since the walk below uses
    // them to find where the next section starts.
    const Section expected[] = {
        {"[graphics options]", 30, "videodriverindex={{VIDEODRIVERINDEX}}", "useextendedvisibility=1"},
        {"[sound options]", 3, "lowendsound=false", "hardwaremixing=false"},
        {"[special commands]", 4, "killgame=false", "hudtargetdamagemode=true"},
        {"[server]", 47, "allowdecaltransfer=1", "allowedSubsystem2=ffffffff"},
        {"[joystick]", 6, "bithrottlecenter=0.300000", "onewaythrottle=false"},
        {"[msr spectator]", 23, "testmsr=hellomsrspectator", "deathanimdur=2.700000"},
        {"[network options]", 4, "connectiontype=lan", "DefaultConnection=LAN"},
    };
    std::size_t at = 0;
    for (const auto& section : expected) {
        SCOPED_TRACE(section.header);
        if (at != 0) {
            EXPECT_EQ(lines[at], "");
            ++at;
        }
        ASSERT_LT(at + section.keys, lines.size() + 1);
        EXPECT_EQ(lines[at++], section.header);
        EXPECT_EQ(lines[at], section.first);
        // The index has already moved past the header, so the last key is keys - 1 lines further
        // on.
        EXPECT_EQ(lines[at + section.keys - 1], section.last);
        for (std::size_t k = 0; k < section.keys; ++k, ++at) {
            EXPECT_NE(lines[at].find('='), std::string::npos) << lines[at];
            // The template holds no windowed line in any section, so a file created from it has
            // none either.
            EXPECT_NE(lines[at].substr(0, 9), "windowed=");
        }
    }
    // The walk has to end exactly at the last line, which rules out further lines after the
    // seventh section.
    EXPECT_EQ(at, lines.size());

    // The first empty line ends the graphics section. Each line is searched for with an LF on both
    // sides, so only a whole line matches: "\nlod=" is not found inside "effectlod=".
    const std::string graphics = text.substr(0, text.find("\n\n"));
    for (const char* line : {"\nscreenwidth={{WIDTH}}\n", "\nscreenheight={{HEIGHT}}\n", "\nbitdepth={{BITDEPTH}}\n",
                             "\nfontlarge3=-2\n", "\nlod=-25000.000000\n", "\nhidesky=false\n"})
        EXPECT_NE(graphics.find(line), std::string::npos) << line;
}

// ---- Creation -----------------------------------------------------------------------

TEST_F(OptionsIniTest, MissingFileIsCreatedFromTheTemplateInBothModes) {
    for (bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "force");
        // The second round would otherwise find the file made by the first and edit it instead of
        // creating one.
        std::filesystem::remove(std::filesystem::path(IniPath()));
        std::wstring error;
        // Starts at -1 so that the 0 expected below must have been stored by the editor. Creating
        // the file does not count as a repair.
        int count = -1;
        ASSERT_TRUE(UpdateIn(dir_.path(), repair, error, &count)) << Narrow(error);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(error.empty());
        EXPECT_FALSE(Exists(TempPath()));

        const std::string text = ReadText(IniPath());
        EXPECT_EQ(text.find('\r'), std::string::npos);
        // No opening braces may remain: every {{...}} mark of the template has been replaced by a
        // value.
        EXPECT_EQ(text.find("{{"), std::string::npos);
        EXPECT_EQ(text.find("windowed"), std::string::npos);
        // Header and first key take 19 characters each with their LF, 38 together.
        EXPECT_EQ(text.substr(0, 38), "[graphics options]\nvideodriverindex=0\n");
        for (const char* line : {"\nscreenwidth=1024\n", "\nscreenheight=768\n", "\nbitdepth=32\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        EXPECT_EQ(SplitAtLf(text).size(), 131u);  // 130 lines and the piece after the last LF
    }
}

TEST_F(OptionsIniTest, MissingTemplateCreatesNothing) {
    // TearDown brings the payload back for later tests.
    fault::HidePayload(PayloadOptionsTemplate);
    std::wstring error;
    EXPECT_FALSE(UpdateIn(dir_.path(), false, error));
    EXPECT_EQ(Narrow(error), "embedded options.ini template is missing");
    EXPECT_FALSE(Exists(IniPath()));
    // Without a template the editor must stop before it starts on the temporary file.
    EXPECT_FALSE(Exists(TempPath()));
}

// 1: writing the temporary file fails; 2: moving it onto options.ini fails.
TEST_F(OptionsIniTest, FailedCreationLeavesNoFileBehind) {
    for (long nth : {1L, 2L}) {
        SCOPED_TRACE(nth);
        fault::FailNth(nth);
        std::wstring error;
        EXPECT_FALSE(UpdateIn(dir_.path(), false, error));
        // Disarms the failure before the next round, which starts its own count.
        fault::Reset();
        EXPECT_EQ(Narrow(error), "could not create options.ini");
        EXPECT_FALSE(Exists(IniPath()));
        EXPECT_FALSE(Exists(TempPath()));
    }
}

TEST_F(OptionsIniTest, FolderNamedOptionsIniIsNotReplaced) {
    // Something of that name exists but is not a file. The editor reports it as a failed creation,
    // and must neither remove the folder nor lose what is in it.
    std::filesystem::create_directory(std::filesystem::path(IniPath()));
    WriteText(dir_ / "options.ini/inside.txt", "kept");
    std::wstring error;
    EXPECT_FALSE(UpdateIn(dir_.path(), true, error));
    EXPECT_EQ(Narrow(error), "could not create options.ini");
    EXPECT_EQ(ReadText(dir_ / "options.ini/inside.txt"), "kept");
    EXPECT_FALSE(Exists(TempPath()));
}

// ---- Editing ------------------------------------------------------------------------

struct EditCase {
    // Shown in the trace together with the text before the edit, so a failing row can be found in
    // the table.
    const char* name;
    // True selects repair, false selects force.
    bool repair;
    // False passes a null pointer for the count. In repair mode this also changes what is done:
    // without a count the file is rewritten even if all its values are valid.
    bool withCount;
    std::string before;
    std::optional<std::string> after;  // nullopt: the file must stay as it was
    // Expected number of missing or invalid values; it is compared only when withCount is true.
    int count;
};

// Each value is valid but differs from the one the editor would put in its place: 1 against 0, 800
// against 1024, 600 against 768, 16 against 32, false against true. A value replaced without need
// therefore shows.
const char kAllDisplayValid[] =
    "[graphics options]\r\n"
    "videodriverindex=1\r\n"
    "screenwidth=800\r\n"
    "screenheight=600\r\n"
    "bitdepth=16\r\n"
    "windowed=false\r\n";

// The five display keys with one line replaced by `line`.
std::string DisplayWith(const std::string& key, const std::string& line) {
    std::vector<std::string> lines = {"[graphics options]", "videodriverindex=1", "screenwidth=800",
                                      "screenheight=600",   "bitdepth=16",        "windowed=false"};
    // With position 0, rfind matches only at the start of the line, so the key must be given
    // exactly as in the list above. The replacement is free in spelling and spacing, which lets a
    // row try " ScreenWidth =\t1280 ".
    for (auto& l : lines)
        if (l.rfind(key + "=", 0) == 0) l = line;
    return CrLf(lines);
}

std::vector<EditCase> RepairCases() {
    // Four keys are judged and counted: driver index, width, height and bit depth. A missing
    // windowed is added when the file is rewritten, but it is never counted and never causes a
    // write by itself. With only width and bit depth present, two values are counted and three
    // lines are added. Duplicates are judged line by line: of the widths 1, 640 and 99999 the
    // first and last are replaced and 640 stays, giving 2. A rewrite ends all lines with CR LF; an
    // untouched file keeps its own endings.
    std::vector<EditCase> cases = {
        {"all valid: nothing written", true, true, kAllDisplayValid, std::nullopt, 0},
        {"all valid, LF endings: nothing written", true, true,
         "[graphics options]\nvideodriverindex=0\nscreenwidth=800\nscreenheight=600\nbitdepth=32\nwindowed=true\n",
         std::nullopt, 0},
        {"windowed=banana is never judged", true, true, DisplayWith("windowed", "windowed=banana"), std::nullopt, 0},
        {"only windowed missing: nothing written", true, true,
         "[graphics options]\nvideodriverindex=0\nscreenwidth=800\nscreenheight=600\nbitdepth=32\n", std::nullopt, 0},
        {"valid value keeps its spelling", true, true,
         DisplayWith("screenwidth", " ScreenWidth =\t1280 ") + "[other]\nscreenwidth=1\n", std::nullopt, 0},
        {"width 320 repaired", true, true, DisplayWith("screenwidth", "screenwidth=320"),
         DisplayWith("screenwidth", "screenwidth=1024"), 1},
        {"1280x is not all digits", true, true, DisplayWith("screenwidth", "ScreenWidth = 1280x"),
         DisplayWith("screenwidth", "screenwidth=1024"), 1},
        {"seven digits are too long", true, true, DisplayWith("screenheight", "screenheight=0000600"),
         DisplayWith("screenheight", "screenheight=768"), 1},
        {"LF file gets CR LF when rewritten", true, true,
         "; stock\n[Graphics Options]\nbitdepth=24\nscreenwidth=800\nscreenheight=600\nvideodriverindex=3\n"
         "windowed=true\n[sound options]\nbitdepth=24\n",
         "; stock\r\n[Graphics Options]\r\nbitdepth=32\r\nscreenwidth=800\r\nscreenheight=600\r\n"
         "videodriverindex=3\r\nwindowed=true\r\n[sound options]\r\nbitdepth=24\r\n",
         1},
        {"missing keys added with windowed, before the next section", true, true,
         "[graphics options]\r\nscreenwidth=800\r\nbitdepth=32\r\nfootsteps=true\r\n\r\n[sound options]\r\n"
         "radius=1.000000\r\n",
         "[graphics options]\r\nscreenwidth=800\r\nbitdepth=32\r\nfootsteps=true\r\n\r\nvideodriverindex=0\r\n"
         "screenheight=768\r\nwindowed=true\r\n[sound options]\r\nradius=1.000000\r\n",
         2},
        {"last section: keys after its last line, and no empty line grows", true, true,
         "[sound options]\nradius=1.000000\n[graphics options]\nscreenwidth=100\n",
         "[sound options]\r\nradius=1.000000\r\n[graphics options]\r\nscreenwidth=1024\r\n"
         "videodriverindex=0\r\nscreenheight=768\r\nbitdepth=32\r\nwindowed=true\r\n",
         4},
        {"no section: appended after one empty line", true, true, "[sound options]\r\nradius=1.000000",
         "[sound options]\r\nradius=1.000000\r\n\r\n[graphics options]\r\nvideodriverindex=0\r\n"
         "screenwidth=1024\r\nscreenheight=768\r\nbitdepth=32\r\nwindowed=true\r\n",
         4},
        {"no section, ends with LF: its empty line separates", true, true, "[sound options]\nradius=1.000000\n",
         "[sound options]\r\nradius=1.000000\r\n\r\n[graphics options]\r\nvideodriverindex=0\r\n"
         "screenwidth=1024\r\nscreenheight=768\r\nbitdepth=32\r\nwindowed=true\r\n",
         4},
        // The game's reader takes a header up to its last "]"; what follows is
        // ignored, so the section is the one the game reads.
        {"header with a comment is the header", true, true, "[graphics options] ; video\nscreenwidth=800\n",
         "[graphics options] ; video\r\nscreenwidth=800\r\nvideodriverindex=0\r\n"
         "screenheight=768\r\nbitdepth=32\r\nwindowed=true\r\n",
         3},
        {"a header with a comment ends the section", true, true,
         "[graphics options]\nscreenwidth=800\n[sound options] ; audio\nbitdepth=16\n",
         "[graphics options]\r\nscreenwidth=800\r\nvideodriverindex=0\r\nscreenheight=768\r\nbitdepth=32\r\n"
         "windowed=true\r\n[sound options] ; audio\r\nbitdepth=16\r\n",
         3},
        {"CR alone ends a line", true, true, "; stock\r[graphics options]\rscreenwidth=320\rscreenheight=600\r",
         "; stock\r\n[graphics options]\r\nscreenwidth=1024\r\nscreenheight=600\r\nvideodriverindex=0\r\n"
         "bitdepth=32\r\nwindowed=true\r\n",
         3},
        {"CR LF, LF and CR mixed", true, true, "[graphics options]\r\nscreenwidth=320\nscreenheight=600\rbitdepth=16",
         "[graphics options]\r\nscreenwidth=1024\r\nscreenheight=600\r\nbitdepth=16\r\nvideodriverindex=0\r\n"
         "windowed=true\r\n",
         2},
        {"spaced mixed-case header matches; duplicates handled on each line", true, true,
         "[ GRAPHICS options ]\nscreenwidth=1\nvideodriverindex=0\nscreenwidth=640\nscreenheight=480\n"
         "bitdepth=16\nscreenwidth=99999\n",
         "[ GRAPHICS options ]\r\nscreenwidth=1024\r\nvideodriverindex=0\r\nscreenwidth=640\r\nscreenheight=480\r\n"
         "bitdepth=16\r\nscreenwidth=1024\r\nwindowed=true\r\n",
         2},
        {"only the first graphics section is edited", true, true,
         "[graphics options]\nscreenwidth=1\n[graphics options]\nscreenwidth=2\n",
         "[graphics options]\r\nscreenwidth=1024\r\nvideodriverindex=0\r\nscreenheight=768\r\nbitdepth=32\r\n"
         "windowed=true\r\n[graphics options]\r\nscreenwidth=2\r\n",
         4},
        {"quality keys are left alone", true, true,
         DisplayWith("bitdepth", "bitdepth=8") + "lightmaps=false\r\nlod=7\r\n",
         DisplayWith("bitdepth", "bitdepth=32") + "lightmaps=false\r\nlod=7\r\n", 1},
        {"without a count every call rewrites", true, false,
         "[graphics options]\nvideodriverindex=0\n"
         "screenwidth=800\nscreenheight=600\nbitdepth=32",
         "[graphics options]\r\nvideodriverindex=0\r\nscreenwidth=800\r\nscreenheight=600\r\nbitdepth=32\r\n"
         "windowed=true\r\n",
         0},
        {"empty file gains the section", true, true, "",
         "[graphics options]\r\nvideodriverindex=0\r\nscreenwidth=1024\r\nscreenheight=768\r\nbitdepth=32\r\n"
         "windowed=true\r\n",
         4},
    };

    // One display value at a time, against the limits of its range.
    struct Validity {
        // The key whose line is replaced in the otherwise valid set, so a row tests exactly one
        // value.
        const char* key;
        const char* value;
        bool valid;
        // The value expected after a repair; rows with valid set do not use it.
        const char* fixed;
    };
    // Accepted are driver index 0 to 15, width and height from 480 to 16384, and a bit depth of 16
    // or 32. Values must consist of digits only, at most six of them: 001024 passes as 1024, while
    // the row above with 0000600 fails on its length although the number would fit. Signs, inner
    // spaces and an empty value are invalid.
    const Validity validity[] = {
        {"videodriverindex", "15", true, "0"},   {"videodriverindex", "16", false, "0"},
        {"videodriverindex", "0", true, "0"},    {"videodriverindex", "-1", false, "0"},
        {"screenwidth", "480", true, "1024"},    {"screenwidth", "479", false, "1024"},
        {"screenwidth", "16384", true, "1024"},  {"screenwidth", "16385", false, "1024"},
        {"screenwidth", "", false, "1024"},      {"screenwidth", "1 280", false, "1024"},
        {"screenwidth", "001024", true, "1024"}, {"screenwidth", "+1024", false, "1024"},
        {"screenheight", "480", true, "768"},    {"screenheight", "16384", true, "768"},
        {"screenheight", "300", false, "768"},   {"screenheight", "999999", false, "768"},
        {"bitdepth", "16", true, "32"},          {"bitdepth", "32", true, "32"},
        {"bitdepth", "24", false, "32"},         {"bitdepth", "032", true, "32"},
        {"bitdepth", "thirtytwo", false, "32"},
    };
    for (const auto& v : validity) {
        const std::string key = v.key;
        const std::string before = DisplayWith(key, key + "=" + v.value);
        // A valid value means no write and a count of 0. An invalid one means the same file with
        // that one line corrected and a count of 1.
        cases.push_back({v.valid ? "valid value kept" : "invalid value replaced", true, true, before,
                         v.valid ? std::nullopt : std::optional<std::string>(DisplayWith(key, key + "=" + v.fixed)),
                         v.valid ? 0 : 1});
    }
    return cases;
}

// The 23 managed keys with their forced values, in the order in which missing ones are inserted.
// The five display keys come first, then the 18 quality keys. The expected texts depend on this
// order as well as on the values.
const char kForcedSection[] =
    "[graphics options]\r\n"
    "videodriverindex=0\r\n"
    "screenwidth=1024\r\n"
    "screenheight=768\r\n"
    "bitdepth=32\r\n"
    "windowed=true\r\n"
    "detailtexture=true\r\n"
    "multitexture=true\r\n"
    "lightmaps=true\r\n"
    "culturals=true\r\n"
    "noblend=false\r\n"
    "antialias=true\r\n"
    "vertexlighting=true\r\n"
    "simplelighting=false\r\n"
    "mipbias=0\r\n"
    "shadowmode=2\r\n"
    "fancywater=true\r\n"
    "movietextures=true\r\n"
    "maxlights=8\r\n"
    "compositing=3\r\n"
    "effectlod=0.000000\r\n"
    "lod=-25000.000000\r\n"
    "loadradius=4\r\n"
    "useextendedvisibility=1\r\n";

// Force replaces a managed line whatever its value and writes the key in lower case: "Windowed =
// FALSE" becomes "windowed=true". Each duplicate is set where it stands, and other sections are
// left alone. The count still covers only missing or invalid values, so changing a valid 1920 to
// 1024 adds nothing, and a missing section gives 22, all keys but windowed. The 20 added to
// kForcedSection skips its header line, 18 characters and CR LF.
std::vector<EditCase> ForceCases() {
    return {
        {"LightMaps=false forced, others inserted in list order", false, false,
         "[graphics options]\nLightMaps=false\nfootsteps=false\nscreenwidth=800\n[sound options]\nlightmaps=false\n",
         "[graphics options]\r\nlightmaps=true\r\nfootsteps=false\r\nscreenwidth=1024\r\nvideodriverindex=0\r\n"
         "screenheight=768\r\nbitdepth=32\r\nwindowed=true\r\ndetailtexture=true\r\nmultitexture=true\r\n"
         "culturals=true\r\nnoblend=false\r\nantialias=true\r\nvertexlighting=true\r\nsimplelighting=false\r\n"
         "mipbias=0\r\nshadowmode=2\r\nfancywater=true\r\nmovietextures=true\r\nmaxlights=8\r\ncompositing=3\r\n"
         "effectlod=0.000000\r\nlod=-25000.000000\r\nloadradius=4\r\nuseextendedvisibility=1\r\n"
         "[sound options]\r\nlightmaps=false\r\n",
         0},
        {"forced section keeps its lines", false, true, kForcedSection, kForcedSection, 0},
        {"valid display values are forced too", false, true,
         "; my settings\n[graphics options]\nscreenwidth=1920\nWindowed = FALSE\n" + std::string(kForcedSection + 20),
         "; my settings\r\n[graphics options]\r\nscreenwidth=1024\r\nwindowed=true\r\n" +
             std::string(kForcedSection + 20),
         0},
        {"no section: all 23 keys appended", false, true, "[sound options]\nradius=1.000000\n",
         "[sound options]\r\nradius=1.000000\r\n\r\n" + std::string(kForcedSection), 22},
    };
}

// All rows share one path, and each row writes its own starting text over what the row before
// left.
void RunEditCases(const TempDir& dir, const std::vector<EditCase>& cases) {
    const std::wstring path = dir / "options.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(": ") + c.before);
        WriteText(path, c.before);
        // A successful edit must not touch the error text, which an empty string at the start
        // could not show.
        std::wstring error = L"untouched";
        int count = -1;
        EXPECT_TRUE(UpdateIn(dir.path(), c.repair, error, c.withCount ? &count : nullptr));
        EXPECT_EQ(Narrow(error), "untouched");
        // With no expected text the bytes must equal those written before. For rows with LF
        // endings this also reveals a needless rewrite, since that would have turned them into CR
        // LF.
        EXPECT_EQ(ReadText(path), c.after.value_or(c.before));
        if (c.withCount) {
            EXPECT_EQ(count, c.count);
        }
        EXPECT_FALSE(Exists(dir / "options.ini.vt4patch-new"));
    }
}

TEST_F(OptionsIniTest, RepairReplacesOnlyMissingOrInvalidDisplayValues) { RunEditCases(dir_, RepairCases()); }

TEST_F(OptionsIniTest, ForceSetsDisplayAndQualityKeys) { RunEditCases(dir_, ForceCases()); }

TEST_F(OptionsIniTest, EverythingOutsideTheManagedKeysSurvives) {
    // Mixes what the editor has to carry over: comments, a value with a second "=", a line without
    // one, a blank line holding a tab, and a screenwidth in another section. Only the width in the
    // graphics section may change.
    const std::string before =
        "; comment before\n\n[server]\nDefaultServerName=My Server = best\nscreenwidth=1\n\n"
        "[Graphics Options]\n  ; keep me  \nfootsteps = TRUE\nno equals here\nScreenWidth=2\n\t\n"
        "[joystick]\nonewaythrottle=false";
    WriteText(IniPath(), before);
    std::wstring error;
    int count = -1;
    ASSERT_TRUE(UpdateIn(dir_.path(), true, error, &count)) << Narrow(error);
    // The width of 2 is invalid, and driver index, height and bit depth are missing; windowed is
    // added without being counted.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(ReadText(IniPath()),
              "; comment before\r\n\r\n[server]\r\nDefaultServerName=My Server = best\r\nscreenwidth=1\r\n\r\n"
              "[Graphics Options]\r\n  ; keep me  \r\nfootsteps = TRUE\r\nno equals here\r\nscreenwidth=1024\r\n\t\r\n"
              "videodriverindex=0\r\nscreenheight=768\r\nbitdepth=32\r\nwindowed=true\r\n"
              "[joystick]\r\nonewaythrottle=false\r\n");
}

TEST_F(OptionsIniTest, RewriteKeepsBytesBeyondAscii) {
    // The literal is split after \x9C because a hex escape takes in all hex digits that follow,
    // and the "b" and "e" of "ber" would be read as part of it. The lone \xE9 is not valid UTF-8,
    // so the text survives only if its bytes are kept as they are.
    const std::string before =
        "[\xC3\x9C"
        "ber]\nname=J\xC3\xB6rg\xE9\n[graphics options]\xC2\xA0\nscreenwidth=1\n";
    WriteText(IniPath(), before);
    std::wstring error;
    int count = -1;
    ASSERT_TRUE(UpdateIn(dir_.path(), true, error, &count));
    EXPECT_EQ(count, 4);
    // What follows the "]" does not count, as for the game's reader.
    const std::string start =
        "[\xC3\x9C"
        "ber]\r\nname=J\xC3\xB6rg\xE9\r\n[graphics options]\xC2\xA0\r\nscreenwidth=1024\r\n";
    // Only the beginning is compared; the added keys come after it.
    EXPECT_EQ(ReadText(IniPath()).substr(0, start.size()), start);
}

// ---- Encodings and line ends as the game reads them ------------------------------------

// The text in UTF-16 of the given byte order, with its byte order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    // The mark is FE FF for big-endian and FF FE for little-endian text.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        // The zero byte goes before the character in big-endian order and after it in
        // little-endian order: "A" becomes 00 41 or 41 00. This holds for ASCII only, where the
        // upper half of each unit is zero.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Every install and update forces the file again: a second pass must find
// nothing to change, whatever line ends the file had, and a repair after it
// nothing to repair.
TEST_F(OptionsIniTest, ForcingAgainChangesNothing) {
    // Each text ends in a different way: with LF, with an extra empty line, with CR alone, with no
    // line end, as nothing but a line end, and in UTF-16. An edit that added an empty line or a
    // key on each pass would make one of them grow.
    const std::string texts[] = {
        "[graphics options]\nscreenwidth=800\n",
        "[graphics options]\r\nscreenwidth=800\r\n\r\n",
        "; note\r[sound options]\rradius=1\r",
        "[sound options]\nradius=1",
        "\n",
        Utf16("[graphics options]\r\nbitdepth=16\r\n", false),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        WriteText(IniPath(), text);
        std::wstring error;
        ASSERT_TRUE(UpdateIn(dir_.path(), false, error)) << Narrow(error);
        // The first pass may change the file; its result is what the two later passes have to
        // reproduce byte for byte.
        const std::string once = ReadText(IniPath());
        ASSERT_TRUE(UpdateIn(dir_.path(), false, error)) << Narrow(error);
        EXPECT_EQ(ReadText(IniPath()), once);
        int repaired = -1;
        ASSERT_TRUE(UpdateIn(dir_.path(), true, error, &repaired)) << Narrow(error);
        // Forced values must also pass the validity rules of repair mode, or the two modes would
        // keep changing the file in turn.
        EXPECT_EQ(repaired, 0);
        EXPECT_EQ(ReadText(IniPath()), once);
    }
}

// Checks through the profile reader (GetPrivateProfileStringW on Windows)
// that the game finds the patch's display mode and the user's other values.
void ExpectGameReads(const std::wstring& path) {
    auto read = [&](const wchar_t* section, const wchar_t* key) {
        // The "?" is returned for a key that is not found and equals none of the expected values,
        // so a missing key cannot pass.
        return platform::ReadProfileString(section, key, L"?", 64, path);
    };
    EXPECT_EQ(read(L"graphics options", L"screenwidth"), L"1024");
    EXPECT_EQ(read(L"graphics options", L"screenheight"), L"768");
    EXPECT_EQ(read(L"graphics options", L"bitdepth"), L"32");
    EXPECT_EQ(read(L"graphics options", L"windowed"), L"true");
    // This key and the radius below are not managed, so they must come back as the user had them
    // in the starting text.
    EXPECT_EQ(read(L"graphics options", L"footsteps"), L"false");
    EXPECT_EQ(read(L"sound options", L"radius"), L"2.000000");
}

TEST_F(OptionsIniTest, TheEditLandsWhereTheGameReadsAndTheEncodingStays) {
    // Width, height and bit depth are out of range and the driver index is missing, which makes
    // the count of 4 expected in repair mode. The missing windowed is not counted. The header
    // carries a comment, so the section is found only if the text after the "]" is ignored.
    const std::string text =
        "; settings\r\n[graphics options] ; video\r\nscreenwidth=320\r\nscreenheight=200\r\nbitdepth=24\r\n"
        "footsteps=false\r\n\r\n[sound options]\r\nradius=2.000000\r\n";
    // Dropping each LF turns CR LF into CR alone.
    auto crOnly = [](std::string t) {
        std::string out;
        for (const char c : t)
            if (c != '\n') out += c;
        return out;
    };
    // The rows carry the same settings in different encodings and line ends. The one with the mark
    // right before the header cuts off the first 12 bytes, the comment line with its CR LF, so
    // that the section is found only if the mark is not taken as part of the header line.
    struct Case {
        const char* name;
        std::string bytes;
        std::string start;  // the file's first bytes after the edit
    } const cases[] = {
        {"UTF-16, little-endian", Utf16(text, false), "\xFF\xFE;\0 \0s\0"},
        {"UTF-16, big-endian", Utf16(text, true), "\xFE\xFF\0;\0 \0s"},
        {"UTF-16 with CR alone", Utf16(crOnly(text), false), "\xFF\xFE;\0"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF; settings\r\n"},
        {"UTF-8 mark before the header", "\xEF\xBB\xBF" + text.substr(12),
         "\xEF\xBB\xBF[graphics options] ; video\r\n"},
        {"ANSI with CR alone", crOnly(text), "; settings\r\n"},
    };
    for (const bool repair : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (repair ? ", repair" : ", force"));
            // Written as bytes from a begin and end pair, so the zero bytes of the UTF-16 rows do
            // not cut the content short.
            test::WriteBytes(IniPath(), test::Bytes(c.bytes.begin(), c.bytes.end()));
            std::wstring error;
            int count = -1;
            ASSERT_TRUE(UpdateIn(dir_.path(), repair, error, &count)) << Narrow(error);
            // The count is compared in repair mode only; force is judged by the values read back.
            if (repair) {
                EXPECT_EQ(count, 4);
            }
            const std::string after = ReadText(IniPath());
            // A file with a byte order mark must still begin with it after the edit.
            EXPECT_EQ(after.substr(0, c.start.size()), c.start);
            ExpectGameReads(IniPath());
        }
    }
}

TEST_F(OptionsIniTest, IncompleteUtf16IsRefusedAndLeftAlone) {
    // One byte behind complete UTF-16 text leaves half a unit at the end. The whole file is
    // refused for it, in both modes.
    const std::string before = Utf16("[graphics options]\r\nscreenwidth=640\r\n", false) + "x";
    for (const bool repair : {true, false}) {
        SCOPED_TRACE(repair);
        WriteText(IniPath(), before);
        std::wstring error;
        // The check alone gives the same verdict and message as the edit, without changing the
        // file.
        EXPECT_FALSE(CheckOptionsIni(dir_.path(), error));
        EXPECT_EQ(Narrow(error), "options.ini is UTF-16 text with a broken last character");
        // Emptied so that the message compared next must come from the edit and not from the check
        // above.
        error.clear();
        EXPECT_FALSE(UpdateIn(dir_.path(), repair, error));
        EXPECT_EQ(Narrow(error), "options.ini is UTF-16 text with a broken last character");
        EXPECT_EQ(ReadText(IniPath()), before);
        EXPECT_FALSE(Exists(TempPath()));
    }
    WriteText(IniPath(), "[graphics options]\r\n");
    std::wstring error;
    EXPECT_TRUE(CheckOptionsIni(dir_.path(), error)) << Narrow(error);
    // A missing file passes the check as well, which fits the editor creating one in that case.
    std::filesystem::remove(std::filesystem::path(IniPath()));
    EXPECT_TRUE(CheckOptionsIni(dir_.path(), error)) << Narrow(error);
}

// 1: writing the temporary file fails; 2: moving it onto options.ini fails.
TEST_F(OptionsIniTest, FailedRewriteLeavesTheFileAsItWas) {
    // Both values are invalid, so either mode has something to write and reaches the step that is
    // made to fail.
    const std::string before = "[graphics options]\nscreenwidth=320\nbitdepth=24\n";
    for (bool repair : {false, true}) {
        for (long nth : {1L, 2L}) {
            SCOPED_TRACE(std::string(repair ? "repair " : "force ") + std::to_string(nth));
            WriteText(IniPath(), before);
            fault::FailNth(nth);
            std::wstring error;
            int count = -1;
            EXPECT_FALSE(UpdateIn(dir_.path(), repair, error, &count));
            fault::Reset();
            // An existing file gives a different message from a failed creation, which says "could
            // not create".
            EXPECT_EQ(Narrow(error), "could not write options.ini");
            // The old text survives both failures, because the new text goes to the temporary file
            // and reaches options.ini only by the move.
            EXPECT_EQ(ReadText(IniPath()), before);
            EXPECT_FALSE(Exists(TempPath()));
        }
    }
}

TEST_F(OptionsIniTest, FileAboveTheSizeLimitIsRefusedAndLeftAlone) {
    // One byte above 16 MiB, and one larger than the whole-file reader takes,
    // written past a hole so that it costs no space.
    for (const std::uint64_t size : {std::uint64_t{16 * 1024 * 1024 + 1}, std::uint64_t{2147483649ULL}}) {
        SCOPED_TRACE(size);
        {
            // The stream lives in its own block, so the file is closed and complete before the
            // editor opens it.
            std::ofstream out(std::filesystem::path(IniPath()), std::ios::binary | std::ios::trunc);
            out << "[graphics options]\nscreenwidth=1\n";
            // Moving to size - 1 and writing one byte there makes the file exactly size bytes
            // long.
            out.seekp(static_cast<std::streamoff>(size - 1));
            out.put('\n');
            ASSERT_TRUE(out.good());
        }
        std::wstring error;
        EXPECT_FALSE(CheckOptionsIni(dir_.path(), error));
        EXPECT_EQ(Narrow(error), "options.ini is larger than 16 MiB");
        for (const bool repair : {true, false}) {
            error.clear();
            int count = -1;
            EXPECT_FALSE(UpdateIn(dir_.path(), repair, error, &count));
            EXPECT_EQ(Narrow(error), "options.ini is larger than 16 MiB");
            // A refusal still stores a count: the -1 is replaced by 0, as nothing was repaired.
            EXPECT_EQ(count, 0);
        }
        // Only the length is compared, which avoids reading a file of more than 2 GiB.
        EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(IniPath())), size);
        EXPECT_FALSE(Exists(TempPath()));
    }
}

TEST_F(OptionsIniTest, FileOfExactlyTheSizeLimitIsEdited) {
    std::string text = "[graphics options]\nscreenwidth=1\n[padding]\n";
    // The filler leaves room for the text before it and for the final LF, so the total is exactly
    // 16 MiB, the largest size accepted. The [padding] header ends the graphics section, so the
    // filler is not part of what is edited.
    text += std::string(16 * 1024 * 1024 - text.size() - 1, 'p') + "\n";
    WriteText(IniPath(), text);
    std::wstring error;
    EXPECT_TRUE(CheckOptionsIni(dir_.path(), error)) << Narrow(error);
    int count = -1;
    ASSERT_TRUE(UpdateIn(dir_.path(), true, error, &count)) << Narrow(error);
    // The width of 1 is invalid and three counted keys are missing. The result is larger than 16
    // MiB through the added lines and CR LF endings, so the limit applies to the file as it is
    // read, not to what is written.
    EXPECT_EQ(count, 4);
}

}  // namespace
}  // namespace vt4
