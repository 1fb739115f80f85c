// The hook configuration: a key set in any text, and a new configuration
// built over whatever vt4hook.ini the game folder holds. An edit never loses
// a line other than the edited key's.
//   input: mode byte, then
//     mode even: section line, key line, value line, then the text edited
//     mode odd:  the existing vt4hook.ini
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/payload.h"
#include "core/text.h"
#include "fuzz_support.h"
#include "gamecfg/hook_config.h"

using namespace vt4;

namespace {

// What a caller can hand over: names and values of one line, names without
// brackets, and keys without '='.
std::string Without(std::string text, const char* forbidden) {
    text.erase(std::remove_if(text.begin(), text.end(),
                              [&](char c) { return std::string_view(forbidden).find(c) != std::string_view::npos; }),
               text.end());
    return text;
}

bool IsEditedLine(const std::string& line, const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& key) { return line.compare(0, key.size() + 1, key + "=") == 0; });
}

// Every line of `before` that is not a line of one of `keys` is still in
// `after`, in the same order.
void RequireLinesKept(const std::string& before, const std::string& after, const std::vector<std::string>& keys) {
    std::vector<std::string> kept;
    for (std::string& line : fuzz::LinesOf(before))
        if (!IsEditedLine(line, keys)) kept.push_back(std::move(line));
    VT4_FUZZ_REQUIRE(fuzz::IsSubsequence(kept, fuzz::LinesOf(after)));
}

void EditText(fuzz::FuzzInput& in) {
    const std::string section = Without(in.Line(), "\r\n[]");
    const std::string key = Without(in.Line(), "\r\n[]=");
    const std::string value = Without(in.Line(), "\r\n");
    if (key.empty()) return;
    const std::string before = in.Rest();
    std::string text = before;
    SetIniValue(text, section, key, value);
    RequireLinesKept(before, text, {key});
    VT4_FUZZ_REQUIRE(text.find(key + "=" + value) != std::string::npos);
}

void BuildOverExisting(fuzz::FuzzInput& in, std::uint8_t mode) {
    static const std::string templateText = [] {
        std::vector<unsigned char> bytes;
        LoadPayload(PayloadHookTemplate, bytes);
        return std::string(bytes.begin(), bytes.end());
    }();
    static const std::string name = WideToUtf8(HookIniName);
    fuzz::ClearScratch();
    fuzz::WriteScratchFile("game/" + name, in.Rest());
    const std::wstring gameDir = fuzz::ScratchPath("game");

    IsPatchHookConfig(gameDir, templateText);
    ReadHookSetting(gameDir, L"controls", L"vt5");
    const HookConfig config = BuildHookConfig(gameDir, templateText, mode & 2, mode & 4, mode & 8);
    RequireLinesKept(templateText, config.text,
                     {"vt5", "decay", "track_pointer", "full_company", "backend", "hd_textures", "sensitivity",
                      "marker", "gyro", "gyro_carry", "auto_center"});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    if (mode & 1) BuildOverExisting(in, mode);
    else EditText(in);
    return 0;
}
