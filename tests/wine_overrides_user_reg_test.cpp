// The user.reg edit that sets the per-game DLL overrides and its undo, on the
// texts Wine writes and users edit.
#include "gamecfg/wine_overrides_user_reg.h"

#include <gtest/gtest.h>

#include "gamecfg/override_state.h"

#include <ostream>
#include <string>

namespace vt4 {
namespace {

const std::string kHeader =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n";

const std::string kConsole =
    "\n"
    "[Console] 1702737600\n"
    "#time=1da2f9b3c4d5e6f\n"
    "\"ColorTable00\"=dword:00000000\n"
    "\"FaceName\"=\"Lucida \\\"Console\\\"\"\n";

const std::string kOurKeyLine = "[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides] 1702737601\n";

const std::string kAfter =
    "\n"
    "[Software\\\\Wine\\\\Direct3D] 1702737602\n"
    "#time=1da2f9b3c4d5e70\n"
    "\"renderer\"=\"gl\"\n";

struct EditCase {
    const char* name;
    std::string before;
    std::string installed;  // what the edit makes of it
    bool keyCreated;
    std::map<std::string, std::string> previous;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class UserRegEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(UserRegEdit, SetsTheValuesAndUninstallGivesTheFileBackByteForByte) {
    const EditCase& c = GetParam();
    WineOverridesUndo undo;
    const std::string installed = SetWineOverridesInUserReg(c.before, undo);
    EXPECT_EQ(installed, c.installed);
    EXPECT_EQ(undo.createdKey.empty(), !c.keyCreated);
    EXPECT_EQ(undo.previous, c.previous);
    EXPECT_EQ(RemoveWineOverridesFromUserReg(installed, undo), c.before);
}

const std::string kOurs = "\"ddraw\"=\"native,builtin\"\n\"dinput\"=\"native,builtin\"\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, UserRegEdit,
    ::testing::Values(
        EditCase{"NoAppDefaultsKey",
                 kHeader + kConsole,
                 kHeader + kConsole + "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]\n" + kOurs,
                 true,
                 {}},
        EditCase{
            "EmptyFile", "", "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]\n" + kOurs, true, {}},
        EditCase{
            "KeyWithOtherValuesBeforeAnotherKey",
            kHeader + kConsole + "\n" + kOurKeyLine + "#time=1da2f9b3c4d5e6f\n\"d3d9\"=\"native\"\n" + kAfter,
            kHeader + kConsole + "\n" + kOurKeyLine + "#time=1da2f9b3c4d5e6f\n\"d3d9\"=\"native\"\n" + kOurs + kAfter,
            false,
            {}},
        EditCase{"EmptyKeyAtTheEnd",
                 kHeader + "\n" + kOurKeyLine + "#time=1da2f9b3c4d5e6f\n",
                 kHeader + "\n" + kOurKeyLine + "#time=1da2f9b3c4d5e6f\n" + kOurs,
                 false,
                 {}},
        EditCase{"ValuesSetToBuiltinByTheUser",
                 kHeader + "\n" + kOurKeyLine + "#time=1\n\"DDraw\"=\"builtin\"\n\"dinput\"=\"builtin\"\n" + kAfter,
                 kHeader + "\n" + kOurKeyLine + "#time=1\n" + kOurs + kAfter,
                 false,
                 {{"ddraw", "\"DDraw\"=\"builtin\""}, {"dinput", "\"dinput\"=\"builtin\""}}},
        EditCase{"OneValueThereTheOtherAdded",
                 kHeader + "\n" + kOurKeyLine + "\"dinput\"=\"\"\n\"xinput1_3\"=\"native\"\n",
                 kHeader + "\n" + kOurKeyLine + "\"dinput\"=\"native,builtin\"\n\"xinput1_3\"=\"native\"\n" +
                     "\"ddraw\"=\"native,builtin\"\n",
                 false,
                 {{"dinput", "\"dinput\"=\"\""}}},
        EditCase{"KeyNameInOtherCaseAndCrLf",
                 "WINE REGISTRY Version 2\r\n\r\n[software\\\\wine\\\\appdefaults\\\\vt4hire.EXE\\\\dlloverrides]\r\n"
                 "\"ddraw\"=\"builtin\"\r\n",
                 "WINE REGISTRY Version 2\r\n\r\n[software\\\\wine\\\\appdefaults\\\\vt4hire.EXE\\\\dlloverrides]\r\n"
                 "\"ddraw\"=\"native,builtin\"\r\n\"dinput\"=\"native,builtin\"\r\n",
                 false,
                 {{"ddraw", "\"ddraw\"=\"builtin\""}}},
        // A value spread over lines (hex data) counts as one, and a look-alike
        // key (another program, a deeper key) is not ours.
        EditCase{"ContinuedValueAndLookAlikeKeys",
                 kHeader +
                     "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides\\\\Deeper]\n"
                     "\"ddraw\"=\"builtin\"\n\n[Software\\\\Wine\\\\AppDefaults\\\\other.exe\\\\DllOverrides]\n"
                     "\"ddraw\"=\"builtin\"\n\n" +
                     kOurKeyLine + "\"ddraw\"=hex(2):62,00,75,00,\\\n  69,00,00,00\n" + kAfter,
                 kHeader +
                     "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides\\\\Deeper]\n"
                     "\"ddraw\"=\"builtin\"\n\n[Software\\\\Wine\\\\AppDefaults\\\\other.exe\\\\DllOverrides]\n"
                     "\"ddraw\"=\"builtin\"\n\n" +
                     kOurKeyLine + kOurs + kAfter,
                 false,
                 {{"ddraw", "\"ddraw\"=hex(2):62,00,75,00,\\\n  69,00,00,00"}}},
        // A value ending in a backslash takes the next line with it, a blank
        // one too: a new value goes in front, where it is no part of it, and
        // the undo puts both lines back.
        EditCase{"ContinuedValueOntoABlankLine",
                 kHeader + "\n" + kOurKeyLine + "\"dinput\"=\"\\\n" + kAfter,
                 kHeader + "\n" + kOurKeyLine + kOurs + kAfter.substr(1),
                 false,
                 {{"dinput", "\"dinput\"=\"\\\n"}}},
        // An earlier value ending in a backslash, put back, would take the
        // next line with it: the undo takes the values out before it.
        EditCase{"EarlierValueEndingInABackslashBeforeAKey",
                 kHeader + "\n" + kOurKeyLine + "\"ddraw\"=hex:01,\\\n" + kAfter.substr(1),
                 kHeader + "\n" + kOurKeyLine + kOurs + kAfter.substr(1),
                 false,
                 {{"ddraw", "\"ddraw\"=hex:01,\\"}}},
        // A last line without its line end stays so: the new key goes before
        // the first key, and a new value before the key's other values.
        EditCase{"NoFinalLineEnd",
                 kHeader + kConsole.substr(0, kConsole.size() - 1),
                 kHeader + "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]\n" + kOurs +
                     kConsole.substr(0, kConsole.size() - 1),
                 true,
                 {}},
        // Without a key to go before, the new key goes at the end and the
        // file still ends without a line end, so that the undo knows to take
        // away the one the key's blank line needed.
        EditCase{"NoKeyAndNoFinalLineEnd",
                 kHeader.substr(0, kHeader.size() - 1),
                 kHeader + "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]\n" +
                     kOurs.substr(0, kOurs.size() - 1),
                 true,
                 {}},
        // A carriage return that ends the file is no half of a line end.
        EditCase{"NoKeyAndACarriageReturnAtTheEnd",
                 "WINE REGISTRY Version 2\n#arch=win64\r",
                 "WINE REGISTRY Version 2\n#arch=win64\r\r\n\n"
                 "[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]\n" +
                     kOurs.substr(0, kOurs.size() - 1),
                 true,
                 {}},
        EditCase{"NoFinalLineEndAfterOurKeyLine",
                 kHeader + "\n" + kOurKeyLine.substr(0, kOurKeyLine.size() - 1),
                 kHeader + "\n" + kOurKeyLine + "\"dinput\"=\"native,builtin\"\n\"ddraw\"=\"native,builtin\"",
                 false,
                 {}},
        EditCase{"NoFinalLineEndInOurKey",
                 kHeader + "\n" + kOurKeyLine + "#time=1\n\"d3d9\"=\"native\"",
                 kHeader + "\n" + kOurKeyLine + "#time=1\n" + kOurs + "\"d3d9\"=\"native\"",
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserRegText, OnlyTheTextFormWineWritesIsEdited) {
    EXPECT_TRUE(IsWineRegistryText(kHeader + kConsole));
    EXPECT_TRUE(IsWineRegistryText(""));
    EXPECT_TRUE(IsWineRegistryText("\xEF\xBB\xBFWINE REGISTRY Version 2\n"));
    const std::string utf16("\xFF\xFEW\0I\0N\0E\0", 10);
    EXPECT_FALSE(IsWineRegistryText(utf16));
    EXPECT_FALSE(IsWineRegistryText(std::string("\xFE\xFF\0W\0I", 6)));
    EXPECT_FALSE(IsWineRegistryText(std::string("WINE\0REGISTRY\n", 14)));
}

TEST(UserRegUndo, LeavesValuesTheUserChangedSinceAndKeepsAKeyThatStillHoldsValues) {
    WineOverridesUndo undo;
    const std::string installed = SetWineOverridesInUserReg(kHeader, undo);
    ASSERT_FALSE(undo.createdKey.empty());
    // Changed by the user after the install: ddraw to builtin, and a value of
    // their own in the key.
    std::string changed = installed;
    changed.replace(changed.find("\"ddraw\"=\"native,builtin\""), 24, "\"ddraw\"=\"builtin\"");
    changed += "\"d3d9\"=\"native\"\n";
    EXPECT_EQ(RemoveWineOverridesFromUserReg(changed, undo),
              kHeader +
                  "\n[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]\n"
                  "\"ddraw\"=\"builtin\"\n\"d3d9\"=\"native\"\n");
}

TEST(UserRegUndo, AKeyRewrittenByWineInTheMiddleGoesWithItsMetadata) {
    // Wine sorts the keys when it saves the file, with a stamp and a time line.
    WineOverridesUndo undo;
    undo.createdKey = WineOverridesKey;
    const std::string saved = kHeader + kConsole + "\n" + kOurKeyLine + "#time=1da2f9b3c4d5e6f\n" + kOurs + kAfter;
    EXPECT_EQ(RemoveWineOverridesFromUserReg(saved, undo), kHeader + kConsole + kAfter);
    EXPECT_EQ(RemoveWineOverridesFromUserReg(kHeader + kConsole, undo), kHeader + kConsole);
}

TEST(CarryOverUndo, AnUpdateKeepsWhatTheFirstInstallFound) {
    WineOverridesUndo first;
    first.createdKey = "";
    first.previous = {{"ddraw", "\"ddraw\"=\"builtin\""}};  // dinput was added
    // The update finds both values as the first install set them, and the key there.
    WineOverridesUndo found;
    found.previous = {{"ddraw", UserRegEntry("ddraw")}, {"dinput", UserRegEntry("dinput")}};
    WineOverridesUndo carried = CarryOverUndo(found, first, UserRegEntry);
    EXPECT_EQ(carried.previous, first.previous);

    // The user set dinput to builtin in between: that is what an uninstall puts back.
    found.previous["dinput"] = "\"dinput\"=\"builtin\"";
    first.createdKey = WineOverridesKey;
    carried = CarryOverUndo(found, first, UserRegEntry);
    EXPECT_EQ(carried.previous.at("dinput"), "\"dinput\"=\"builtin\"");
    EXPECT_EQ(carried.previous.at("ddraw"), "\"ddraw\"=\"builtin\"");
    EXPECT_EQ(carried.createdKey, WineOverridesKey);
}

// Status reads a user.reg as the edit does: the value it reports is the one
// the edit replaces (a line a value continued onto is part of that value, and
// of a name given twice the last counts, as when Wine loads the file), and
// once the edit is made it reads both values as set.
TEST(UserRegRead, StatusReadsTheValueTheEditReplaces) {
    const std::string key = kHeader + "\n" + kOurKeyLine;
    const struct {
        const char* name;
        std::string text;
        const char* ddrawEntry;  // the line the edit replaces; none when it adds the value
        const char* ddrawMode;   // what status reads; none when the value is missing
    } cases[] = {
        {"another value continued onto a line like ours", key + "\"d3d9\"=hex:01,\\\n\"ddraw\"=\"builtin\"\n" + kAfter,
         nullptr, nullptr},
        {"our value continued", key + "\"ddraw\"=hex(2):6e,00,\\\n  00,00\n" + kAfter,
         "\"ddraw\"=hex(2):6e,00,\\\n  00,00", "hex(2):6e,00,00,00"},
        {"a name twice in the key", key + "\"ddraw\"=\"native\"\n\"DDraw\"=\"builtin\"\n", "\"DDraw\"=\"builtin\"",
         "builtin"},
        {"the key twice, in two spellings",
         key +
             "\"ddraw\"=\"native\"\n\n[software\\\\wine\\\\appdefaults\\\\vt4hire.exe\\\\dlloverrides] 2\n"
             "\"ddraw\"=\"builtin\"\n" +
             kAfter,
         "\"ddraw\"=\"builtin\"", "builtin"},
        {"a plain value", key + "\"ddraw\"=\"builtin\"\n", "\"ddraw\"=\"builtin\"", "builtin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WineOverrideValue> read = WineOverridesInUserReg(c.text);
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].dll, "ddraw");
        EXPECT_EQ(read[0].present, c.ddrawMode != nullptr);
        EXPECT_EQ(read[0].mode, c.ddrawMode ? c.ddrawMode : "");

        WineOverridesUndo undo;
        const std::string set = SetWineOverridesInUserReg(c.text, undo);
        EXPECT_EQ(undo.previous.count("ddraw"), c.ddrawEntry ? 1u : 0u);
        if (c.ddrawEntry && undo.previous.count("ddraw")) {
            EXPECT_EQ(undo.previous.at("ddraw"), c.ddrawEntry);
        }
        for (const WineOverrideValue& value : WineOverridesInUserReg(set)) {
            EXPECT_TRUE(value.present) << value.dll;
            EXPECT_EQ(value.mode, WineOverrideMode) << value.dll;
        }
        EXPECT_EQ(RemoveWineOverridesFromUserReg(set, undo), c.text);
    }
}

}  // namespace
}  // namespace vt4
