#include "gamecfg/hook_config.h"

#include <algorithm>
#include <vector>

#include "core/paths.h"
#include "core/settings_file.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// Buffer of the carried-over [aim] values, in wide characters (63 + the end).
constexpr std::size_t kCarriedValueChars = 64;
constexpr std::size_t kCarriedKeyBytes = 31;
constexpr std::size_t kCarriedValueBytes = 63;

// The [aim] settings of an existing file that a new configuration keeps.
constexpr const wchar_t* kCarriedAimKeys[] = {L"sensitivity", L"marker", L"gyro", L"gyro_carry", L"auto_center"};

// The start of the line after the one holding `pos`, or the end of the text.
std::size_t NextLineStart(const std::string& text, std::size_t pos) {
    const std::size_t lf = text.find('\n', pos);
    return lf == std::string::npos ? text.size() : lf + 1;
}

// Appends a line break when the text's last line is not ended yet.
void EndLastLine(std::string& text) {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
}

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

int ReadHookSetting(const std::wstring& gameDir, const std::wstring& section, const std::wstring& key) {
    const std::wstring path = JoinPath(gameDir, HookIniName);
    // A file above the settings limit is never handed to the profile reader.
    if (!IsFile(path) || IsSettingsFileTooLarge(path)) return -1;
    return platform::ReadProfileInt(section, key, -1, path);
}

void SetIniValue(std::string& text, const std::string& section, const std::string& key, const std::string& value) {
    const std::string header = "[" + section + "]";
    const std::size_t headerPos = text.find(header);
    if (headerPos == std::string::npos) {
        EndLastLine(text);
        text += "\r\n" + header + "\r\n" + key + "=" + value + "\r\n";
        return;
    }

    const std::size_t bodyStart = NextLineStart(text, headerPos);
    std::size_t bodyEnd = bodyStart;
    while (bodyEnd < text.size() && text[bodyEnd] != '[') bodyEnd = NextLineStart(text, bodyEnd);

    const std::string prefix = key + "=";
    for (std::size_t line = bodyStart; line < bodyEnd; line = NextLineStart(text, line)) {
        if (text.compare(line, prefix.size(), prefix) != 0) continue;
        const std::size_t valueStart = line + prefix.size();
        std::size_t valueEnd = text.find('\n', line);
        if (valueEnd == std::string::npos) {
            valueEnd = text.size();
        } else if (valueEnd > valueStart && text[valueEnd - 1] == '\r') {
            --valueEnd;
        }
        text.replace(valueStart, valueEnd - valueStart, value);
        return;
    }

    const std::string newLine = prefix + value + "\r\n";
    if (bodyEnd == text.size()) {
        // The section is the text's last one: its last line may still lack
        // its line break, and the new key must not run into it.
        EndLastLine(text);
        text += newLine;
    } else {
        text.insert(bodyEnd, newLine);
    }
}

bool IsPatchHookConfig(const std::wstring& gameDir, const std::string& templateText) {
    const std::string firstLine = templateText.substr(0, templateText.find_first_of("\r\n"));
    // An empty first line would match every file, so it proves nothing.
    if (firstLine.empty()) return false;
    std::vector<unsigned char> bytes;
    if (!platform::ReadWholeFile(JoinPath(gameDir, HookIniName), bytes) || bytes.size() < firstLine.size())
        return false;
    return std::equal(firstLine.begin(), firstLine.end(), bytes.begin());
}

bool IsHookConfigAsWritten(const std::wstring& gameDir, const std::string& templateText) {
    std::vector<unsigned char> bytes;
    const std::wstring path = JoinPath(gameDir, HookIniName);
    if (!IsFile(path) || IsSettingsFileTooLarge(path) || !platform::ReadWholeFile(path, bytes)) return false;
    // A switch counts as on only when it is 1. A file with vt5=2 is therefore rebuilt with vt5=0
    // and fails the comparison, as does one with a missing switch.
    const HookConfig rebuilt =
        BuildHookConfig(gameDir, templateText, ReadHookSetting(gameDir, L"controls", L"vt5") == 1,
                        ReadHookSetting(gameDir, L"campaign", L"full_company") == 1,
                        ReadHookSetting(gameDir, L"graphics", L"hd_textures") == 1);
    return rebuilt.text.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), rebuilt.text.begin());
}

HookConfig BuildHookConfig(const std::wstring& gameDir, const std::string& templateText, bool vt5Controls,
                           bool fullCompany, bool texturesOn) {
    const std::wstring path = JoinPath(gameDir, HookIniName);
    const bool existing = IsFile(path) && !IsSettingsFileTooLarge(path);

    const int oldVt5 = ReadHookSetting(gameDir, L"controls", L"vt5");
    const int oldTrackPointer = ReadHookSetting(gameDir, L"aim", L"track_pointer");
    const bool decay = existing && platform::ReadProfileInt(L"controls", L"decay", 0, path) != 0;

    // The aim point follows the Vanteon 5 choice when that choice changed;
    // otherwise the user's own setting stays.
    bool trackPointer = vt5Controls;
    if (oldVt5 >= 0 && (oldVt5 == 1) != vt5Controls) {
        trackPointer = vt5Controls;
    } else if (oldTrackPointer >= 0) {
        trackPointer = oldTrackPointer != 0;
    }

    HookConfig config;
    config.text = templateText;
    config.vt5Controls = vt5Controls;
    config.trackPointer = trackPointer;
    config.fullCompany = fullCompany;

    SetIniValue(config.text, "controls", "vt5", Flag(vt5Controls));
    SetIniValue(config.text, "controls", "decay", Flag(decay));
    SetIniValue(config.text, "aim", "track_pointer", Flag(trackPointer));
    SetIniValue(config.text, "campaign", "full_company", Flag(fullCompany));
    SetIniValue(config.text, "graphics", "backend", "d3d11");
    SetIniValue(config.text, "graphics", "hd_textures", Flag(texturesOn));

    if (existing) {
        for (const wchar_t* key : kCarriedAimKeys) {
            const std::wstring value = platform::ReadProfileString(L"aim", key, L"", kCarriedValueChars, path);
            if (value.empty()) continue;
            SetIniValue(config.text, "aim", platform::WideToAnsi(key, kCarriedKeyBytes),
                        platform::WideToAnsi(value, kCarriedValueBytes));
        }
    }
    return config;
}

}  // namespace vt4
