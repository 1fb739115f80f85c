// A reader of user.reg for one key, kept apart from its editor: it only needs
// the key line "[name] stamp" and the value lines "\"name\"=\"data\"" of the
// key, with "\\\\" and "\\\"" escapes, names compared without regard to case.
#include "gamecfg/override_state.h"

#include <string_view>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/text.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "gamecfg/wine_overrides.h"
#include "platform/registry.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view s) {
    std::string out;
    for (const char c : s) out += Lower(c);
    return out;
}

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The quoted text that starts `s` (after its opening character), unescaped,
// and where it ends; false when it is not closed.
bool Unquote(std::string_view s, char close, std::string& text, std::size_t& after) {
    text.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == close) {
            after = i + 1;
            return true;
        }
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        text += s[i];
    }
    return false;
}

WineOverrideValue Value(const std::string& dll, bool present, const std::string& mode) {
    WineOverrideValue value;
    value.dll = dll;
    value.present = present;
    value.mode = mode;
    value.loadsNative = present && LoadsNativeFirst(mode);
    return value;
}

}  // namespace

bool LoadsNativeFirst(const std::string& mode) {
    std::string_view first = SkipBlanks(std::string_view(mode).substr(0, mode.find(',')));
    while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.remove_suffix(1);
    const std::string lower = LowerText(first);
    return lower == "native" || lower == "n";
}

std::vector<WineOverrideValue> WineOverridesInUserReg(const std::string& text) {
    const std::string key = LowerText(WineOverridesKey);
    std::vector<std::pair<std::string, std::string>> found;
    bool inKey = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = SkipBlanks(line);
        if (line.empty()) continue;
        std::string name;
        std::size_t after = 0;
        if (line.front() == '[') {
            inKey = Unquote(line.substr(1), ']', name, after) && LowerText(name) == key;
            continue;
        }
        if (!inKey || line.front() != '"' || !Unquote(line.substr(1), '"', name, after)) continue;
        std::string_view data = SkipBlanks(line.substr(1 + after));
        if (data.empty() || data.front() != '=') continue;
        data = SkipBlanks(data.substr(1));
        std::string mode;
        if (data.empty() || data.front() != '"' || !Unquote(data.substr(1), '"', mode, after)) mode = std::string(data);
        found.emplace_back(LowerText(name), mode);
    }
    std::vector<WineOverrideValue> values;
    for (const char* dll : OverriddenDlls) {
        bool present = false;
        std::string mode;
        // The last of two lines of one name counts, as when Wine loads the file.
        for (const auto& [name, value] : found)
            if (name == dll) present = true, mode = value;
        values.push_back(Value(dll, present, mode));
    }
    return values;
}

WineOverrideState ReadWineOverrideState(const std::wstring& gameDir, const std::wstring& prefixRoot) {
    WineOverrideState state;
    const WineOverridesPlan plan = PlanWineOverrides(gameDir, prefixRoot);
    if (plan.where == WineOverridesPlan::Where::Nowhere) return state;
    state.needed = true;
    if (plan.where == WineOverridesPlan::Where::UserReg) {
        state.inUserReg = true;
        state.place = plan.userReg;
        state.prefix = plan.prefix;
        std::vector<unsigned char> bytes;
        state.readable = platform::ReadWholeFile(plan.userReg, bytes);
        if (state.readable) state.values = WineOverridesInUserReg(std::string(bytes.begin(), bytes.end()));
        return state;
    }
    state.place = L"HKEY_CURRENT_USER\\" + std::wstring(WineOverridesKeyW);
    state.readable = true;
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue value;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, Utf8ToWide(dll), value);
        if (read == platform::RegistryRead::Failed) state.readable = false;
        std::wstring mode;
        if (read == platform::RegistryRead::Found && value.type == platform::kRegistryString)
            for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
                const wchar_t c = static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
                if (c == L'\0') break;
                mode += c;
            }
        state.values.push_back(Value(dll, read == platform::RegistryRead::Found, WideToUtf8(mode)));
    }
    return state;
}

}  // namespace vt4
