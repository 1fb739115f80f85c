#include "gamecfg/override_state.h"

#include <optional>
#include <string_view>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/text.h"
#include "gamecfg/user_reg_text.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "gamecfg/wine_overrides.h"
#include "platform/registry.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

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
    std::string_view first = user_reg::SkipBlanks(std::string_view(mode).substr(0, mode.find(',')));
    while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.remove_suffix(1);
    const std::string lower = AsciiLower(first);
    return lower == "native" || lower == "n";
}

std::vector<WineOverrideValue> WineOverridesInUserReg(const std::string& text) {
    // Read as the edit reads the file, so that status reports the value the
    // edit would replace.
    const std::vector<user_reg::Line> lines = user_reg::SplitLines(text);
    std::vector<WineOverrideValue> values;
    for (const char* dll : OverriddenDlls) {
        const std::optional<user_reg::Entry> entry = user_reg::FindValue(lines, dll);
        values.push_back(Value(dll, entry.has_value(), entry ? user_reg::ValueData(lines, *entry) : std::string()));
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
