#include "gamecfg/options_ini.h"

#include "core/file_names.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths.h"
#include "core/payload.h"
#include "core/text.h"
#include "platform/files.h"

namespace vt4 {
namespace {

constexpr char kSectionName[] = "graphics options";

struct ManagedKey {
    const char* key;
    const char* value;
};

// The display keys come first and are managed in both modes; the quality keys
// after them only when forcing.
constexpr ManagedKey kManaged[] = {
    {"videodriverindex", "0"},
    {"screenwidth", "1024"},
    {"screenheight", "768"},
    {"bitdepth", "32"},
    {"windowed", "true"},
    {"detailtexture", "true"},
    {"multitexture", "true"},
    {"lightmaps", "true"},
    {"culturals", "true"},
    {"noblend", "false"},
    {"antialias", "true"},
    {"vertexlighting", "true"},
    {"simplelighting", "false"},
    {"mipbias", "0"},
    {"shadowmode", "2"},
    {"fancywater", "true"},
    {"movietextures", "true"},
    {"maxlights", "8"},
    {"compositing", "3"},
    {"effectlod", "0.000000"},
    {"lod", "-25000.000000"},
    {"loadradius", "4"},
    {"useextendedvisibility", "1"},
};
constexpr std::size_t kDisplayKeyCount = 5;
constexpr std::size_t kAllKeyCount = sizeof(kManaged) / sizeof(kManaged[0]);

constexpr const char* kPlaceholders[][2] = {
    {"{{VIDEODRIVERINDEX}}", "0"},
    {"{{WIDTH}}", "1024"},
    {"{{HEIGHT}}", "768"},
    {"{{BITDEPTH}}", "32"},
};

std::string ManagedLine(const ManagedKey& managed) { return std::string(managed.key) + "=" + managed.value; }

// A header is "[name]" once trimmed; a header followed by anything else on its
// line is not one.
bool IsSectionHeader(const std::string& line, std::string* name = nullptr) {
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
    if (name) *name = AsciiLower(Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2)));
    return true;
}

// `value` is already trimmed. `windowed` is never tested.
bool IsValidDisplayValue(std::string_view key, const std::string& value) {
    if (value.empty() || value.size() > 6) return false;
    long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (key == "videodriverindex") return number <= 15;
    if (key == "screenwidth" || key == "screenheight") return number >= 480 && number <= 16384;
    if (key == "bitdepth") return number == 16 || number == 32;
    return true;
}

bool CreateFromTemplate(const std::wstring& path, std::wstring& error) {
    std::vector<unsigned char> bytes;
    if (!LoadPayload(PayloadOptionsTemplate, bytes)) {
        error = L"embedded options.ini template is missing";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    for (const auto& [placeholder, replacement] : kPlaceholders) {
        const std::string_view from(placeholder), to(replacement);
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    if (!ReplaceFileContents(path, text.data(), text.size())) {
        error = L"could not create options.ini";
        return false;
    }
    return true;
}

// Applies the managed keys to the lines; returns how many display values it
// repaired (in force mode the number only matters for a missing section).
int EditLines(std::vector<std::string>& lines, bool repair) {
    const std::size_t keyCount = repair ? kDisplayKeyCount : kAllKeyCount;
    int repaired = 0;

    std::size_t header = 0;
    std::string name;
    while (header < lines.size() && !(IsSectionHeader(lines[header], &name) && name == kSectionName)) ++header;

    if (header == lines.size()) {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.emplace_back(std::string("[") + kSectionName + "]");
        for (std::size_t k = 0; k < keyCount; ++k) lines.push_back(ManagedLine(kManaged[k]));
        return static_cast<int>(keyCount) - 1;
    }

    std::size_t end = header + 1;
    while (end < lines.size() && !IsSectionHeader(lines[end])) ++end;

    std::vector<bool> found(keyCount, false);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::string trimmed = Trim(lines[i]);
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = AsciiLower(Trim(std::string_view(trimmed).substr(0, eq)));
        const std::string value = AsciiLower(Trim(std::string_view(trimmed).substr(eq + 1)));
        std::size_t k = 0;
        while (k < keyCount && key != kManaged[k].key) ++k;
        if (k == keyCount) continue;
        found[k] = true;
        if (!repair) {
            lines[i] = ManagedLine(kManaged[k]);
        } else if (key != "windowed" && !IsValidDisplayValue(key, value)) {
            ++repaired;
            lines[i] = ManagedLine(kManaged[k]);
        }
    }

    std::vector<std::string> missing;
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (found[k]) continue;
        missing.push_back(ManagedLine(kManaged[k]));
        if (repair && std::string_view(kManaged[k].key) != "windowed") ++repaired;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), missing.begin(), missing.end());
    return repaired;
}

bool EditExisting(const std::wstring& path, bool repair, std::wstring& error, int* repairedCount) {
    platform::Bytes bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        error = L"could not read options.ini";
        return false;
    }
    std::vector<std::string> lines = SplitAtLf(std::string(bytes.begin(), bytes.end()));
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();

    const int repaired = EditLines(lines, repair);
    if (repairedCount) *repairedCount = repaired;
    if (repair && repairedCount && repaired == 0) return true;

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    if (!ReplaceFileContents(path, text.data(), text.size())) {
        error = L"could not write options.ini";
        return false;
    }
    return true;
}

}  // namespace

bool UpdateOptionsIni(const std::wstring& gameDir, bool repair, std::wstring& error, int* repairedCount) {
    if (repairedCount) *repairedCount = 0;
    const std::wstring path = JoinPath(gameDir, OptionsIniName);
    if (!IsFile(path)) return CreateFromTemplate(path, error);
    return EditExisting(path, repair, error, repairedCount);
}

}  // namespace vt4
