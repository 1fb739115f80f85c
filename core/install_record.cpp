#include "core/install_record.h"

#include "core/paths.h"
#include "core/settings_file.h"
#include "core/text.h"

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
        record[Trim(std::string_view(line).substr(0, eq))] = Trim(std::string_view(line).substr(eq + 1));
    }
    return true;
}

bool WriteInstallRecord(const std::wstring& path, const InstallRecord& record, bool* moved) {
    std::string text;
    for (const auto& [key, value] : record) {
        text += key;
        text += '=';
        text += value;
        text += "\r\n";
    }
    // Through a temporary name: a failed write leaves the previous record whole,
    // so a rollback still finds it.
    return ReplaceFileContents(path, text.data(), text.size(), moved);
}

int ReadRecordSwitch(const std::wstring& gameDir, const std::string& key) {
    InstallRecord record;
    if (!ReadInstallRecord(JoinPath(gameDir, InstallRecordName), record)) return -1;
    const auto it = record.find(key);
    if (it == record.end()) return -1;
    return it->second == "1" ? 1 : 0;
}

}  // namespace vt4
