#include "gamecfg/override_state.h"

#include <optional>
#include <string_view>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/text.h"
#include "gamecfg/overrides_backend.h"
#include "gamecfg/user_reg_text.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "gamecfg/wine_overrides.h"

namespace vt4 {
WineOverrideValue OverrideValue(const std::string& dll, bool present, const std::string& mode) {
    WineOverrideValue value;
    value.dll = dll;
    value.present = present;
    value.mode = mode;
    value.loadsNative = present && LoadsNativeFirst(mode);
    return value;
}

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
        values.push_back(
            OverrideValue(dll, entry.has_value(), entry ? user_reg::ValueData(lines, *entry) : std::string()));
    }
    return values;
}

WineOverrideState ReadWineOverrideState(const std::wstring& gameDir, const std::wstring& prefixRoot) {
    WineOverrideState state;
    const WineOverridesPlan plan = PlanWineOverrides(gameDir, prefixRoot);
    const OverridesBackend* backend = OverridesBackendFor(plan.where);
    if (!backend) return state;
    const OverridesPlace place = backend->placeOf(plan);
    state.needed = true;
    state.inUserReg = plan.where == WineOverridesPlan::Where::UserReg;
    state.place = place.shown;
    state.prefix = plan.prefix;
    state.readable = backend->readValues(place, state.values);
    return state;
}

}  // namespace vt4
