/*
 * Converts the install record between key=value text and a sorted map, and decides from it which
 * Wine prefix a run may edit. Reading goes through ReadSettingsFile and writing through
 * GameFolder::Replace, so what InstallRecordText produces has to parse again in ReadInstallRecord.
 * The prefix checks build on one another: RecordedWinePrefix first matches the noted install path
 * to the folder, then leaves the prefix itself to IsNotedPrefixOf.
 */
#include "core/install_record.h"

#include "core/game_folder.h"
#include "core/paths.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "platform/real_path.h"
#include "platform/wine.h"

namespace vt4 {

bool ReadInstallRecord(const std::wstring& path, InstallRecord& record, bool* tooLarge) {
    std::string text;
    const SettingsRead read = ReadSettingsFile(path, text);
    if (tooLarge) *tooLarge = read == SettingsRead::TooLarge;
    if (read != SettingsRead::Read) return false;
    // Lenient on purpose: a record edited by hand (comments, section lines,
    // blank lines, LF-only line ends) still reads.
    for (const std::string& raw : SplitAtLf(text)) {
        const std::string line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == '[') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c". A repeated key
        // takes its last value, and entries already in `record` stay unless the file names them.
        record[Trim(std::string_view(line).substr(0, eq))] = Trim(std::string_view(line).substr(eq + 1));
    }
    return true;
}

std::string InstallRecordText(const InstallRecord& record) {
    std::string text;
    for (const auto& [key, value] : record) {
        text += key;
        text += '=';
        text += value;
        text += "\r\n";
    }
    return text;
}

bool WriteInstallRecord(const GameFolder& folder, const InstallRecord& record, bool* moved) {
    const std::string text = InstallRecordText(record);
    return static_cast<bool>(folder.Replace(InstallRecordName, text.data(), text.size(), std::string(), moved));
}

int ReadRecordSwitch(const std::wstring& gameDir, const std::string& key) {
    InstallRecord record;
    if (!ReadInstallRecord(JoinPath(gameDir, InstallRecordName), record)) return -1;
    const auto it = record.find(key);
    if (it == record.end()) return -1;
    // Values such as "true" or "01" count as 0.
    return it->second == "1" ? 1 : 0;
}

namespace {

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    std::wstring realA, realB;
    // A path that cannot be resolved matches nothing, so doubt here refuses a prefix.
    return platform::RealPath(a, realA) && platform::RealPath(b, realB) && realA == realB;
}

}  // namespace

bool IsWinePrefixRoot(const std::wstring& folder) {
    return !folder.empty() && IsDirectory(JoinPath(folder, L"drive_c")) && IsFile(JoinPath(folder, WineUserRegName));
}

bool IsNotedPrefixOf(const std::wstring& prefix, const std::wstring& gameDir) {
    if (!IsWinePrefixRoot(prefix)) return false;
    platform::WinePrefix around;
    // A folder outside any prefix passes; one inside a prefix passes only when that prefix is the
    // noted one.
    return !platform::FindWinePrefix(gameDir, around) || SameFolder(around.root, prefix);
}

std::wstring RecordedWinePrefix(const InstallRecord& record, const std::wstring& gameDir) {
    const auto it = record.find(record_key::WinePrefix);
    const auto installed = record.find(record_key::InstallPath);
    if (it == record.end() || it->second.empty() || installed == record.end()) return std::wstring();
    std::wstring prefix = Utf8ToWide(it->second);
    if (!SameFolder(Utf8ToWide(installed->second), gameDir) || !IsNotedPrefixOf(prefix, gameDir)) return std::wstring();
    return prefix;
}

}  // namespace vt4
