#include "uninstall/wine_overrides_left.h"

#include <vector>

#include "core/paths.h"
#include "core/record_keys.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "gamecfg/override_state.h"
#include "gamecfg/wine_overrides.h"
#include "platform/console.h"
#include "platform/display_path.h"
#include "platform/whole_files.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

// The earlier mode of a value the install replaced, from the undo; false
// when the install added the value.
bool EarlierMode(const WineOverridesUndo& undo, const std::string& dll, std::string& mode) {
    const auto it = undo.previous.find(dll);
    if (it == undo.previous.end()) return false;
    std::string key;
    for (const char c : std::string(WineOverridesKey)) key += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string block = "[" + key + "]\n" + it->second + "\n";
    for (const WineOverrideValue& value : WineOverridesInUserReg(block))
        if (value.dll == dll && value.present) {
            mode = value.mode;
            return true;
        }
    return false;
}

// What puts each value back through the running server: a delete for the
// values the install added, the earlier mode for the ones it replaced.
std::wstring Commands(const std::wstring& prefix, const WineOverridesUndo& undo,
                      const std::vector<WineOverrideValue>& values) {
    const std::wstring key = L"'HKCU\\" + std::wstring(WineOverridesKeyW) + L"'";
    std::wstring commands;
    for (const WineOverrideValue& value : values) {
        if (!value.present || !LoadsNativeFirst(value.mode)) continue;
        const std::wstring dll = Utf8ToWide(value.dll);
        std::string earlier;
        commands += L"  WINEPREFIX=" + platform::QuoteForShell(prefix) + L" wine reg ";
        if (EarlierMode(undo, value.dll, earlier))
            commands +=
                L"add " + key + L" /v " + dll + L" /d " + platform::QuoteForShell(Utf8ToWide(earlier)) + L" /f\n";
        else commands += L"delete " + key + L" /v " + dll + L" /f\n";
    }
    return commands;
}

}  // namespace

bool ReadOverridesLeft(const std::wstring& gameDir, InstallRecord& note) {
    return ReadInstallRecord(JoinPath(gameDir, WineOverridesLeftName), note);
}

bool LeaveOverridesToLaterRun(const GameFolder& folder, const InstallRecord& record,
                              const WineOverridesRemoval& removal, bool& noted) {
    noted = false;
    // Only a removal from a user.reg can meet the server; the file is the one
    // of the prefix that holds the game folder, whatever the record names.
    if (removal.action != WineOverridesRemoval::Action::Remove || removal.where != WineOverridesPlan::Where::UserReg)
        return false;
    const std::wstring& userReg = removal.userReg;
    const std::size_t sep = userReg.find_last_of(L"/\\");
    if (sep == std::wstring::npos) return false;
    const std::wstring prefix = userReg.substr(0, sep);
    std::vector<unsigned char> bytes;
    if (!platform::ReadWholeFile(userReg, bytes)) return false;
    const std::vector<WineOverrideValue> values = WineOverridesInUserReg(std::string(bytes.begin(), bytes.end()));
    bool set = false;
    for (const WineOverrideValue& value : values) set = set || (value.present && LoadsNativeFirst(value.mode));
    if (!set || !platform::IsWineServerRunning(prefix)) return false;

    InstallRecord note;
    for (const auto& [key, value] : record)
        if (key.rfind("wine.", 0) == 0 || key == record_key::ToolVersion || key == record_key::InstallPath)
            note[key] = value;
    // The next run edits this user.reg, the one the removal was decided for;
    // the folder installed and the prefix the install used go along, so that
    // a prefix that does not hold the game folder is still known as its own.
    note[record_key::WineOverridesIn] = WideToUtf8(userReg);
    const std::string text = InstallRecordText(note);
    noted = static_cast<bool>(folder.Replace(WineOverridesLeftName, text.data(), text.size()));
    const std::wstring notePath = folder.FullPath(WineOverridesLeftName);
    const std::wstring shown = platform::DisplayPath(notePath);
    if (!removal.foreignUserReg.empty())
        LogError(L"warning: %ls is not the user.reg of the Wine prefix that holds this game folder; left it alone\n",
                 removal.foreignUserReg.c_str());
    LogError(
        L"warning: a wineserver is running for the Wine prefix %ls, so the DLL overrides for VT4Hire.exe "
        L"stay in its user.reg; %ls\n"
        L"  Remove them now through the running server with:\n%ls",
        prefix.c_str(),
        noted ? (L"the next install or uninstall removes them (noted in " + shown + L")").c_str()
              : L"the install record stays, so that the next uninstall removes them",
        Commands(prefix, removal.undo, values).c_str());
    return true;
}

void ForgetOverridesLeft(const GameFolder& folder) {
    if (folder.IsFile(WineOverridesLeftName)) folder.Remove(WineOverridesLeftName);
}

}  // namespace vt4
