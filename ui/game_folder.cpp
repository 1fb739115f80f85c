#include "ui/game_folder.h"

#include <windows.h>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/text.h"
#include "discovery/game_discovery.h"
#include "platform/locations.h"
#include "ui/setup_state.h"

namespace vt4::ui {
namespace {

// The classic path limit, NUL included: the window takes no longer path from
// the system, as the setup program always has.
constexpr std::size_t kPathChars = MAX_PATH;

bool Fits(const std::wstring& path) { return path.size() < kPathChars; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// An environment variable's value; false when it is not set, empty or too long.
bool ReadEnvironment(const wchar_t* name, std::wstring& value) {
    return platform::GetEnvVar(name, value) && !value.empty() && Fits(value);
}

std::wstring CurrentDirectory() {
    const std::wstring current = platform::CurrentDirectory();
    return Fits(current) ? current : std::wstring();
}

bool EndsWithExeName(const std::wstring& text) {
    static const wchar_t kTail[] = L"vt4hire.exe";
    constexpr std::size_t kTailLength = sizeof kTail / sizeof kTail[0] - 1;
    if (text.size() < kTailLength) return false;
    for (std::size_t i = 0; i < kTailLength; ++i) {
        if (AsciiLower(text[text.size() - kTailLength + i]) != kTail[i]) return false;
    }
    return true;
}

}  // namespace

std::wstring ModuleDirectory() {
    const std::wstring path = platform::ModulePath();
    if (path.empty() || !Fits(path)) return std::wstring();
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full;
    if (!platform::FullPath(path, full) || !Fits(full)) return path;
    while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
    return full;
}

std::vector<std::wstring> GameFolderCandidates(const DiscoveryInputs& inputs) {
    std::vector<std::wstring> candidates{inputs.moduleDirectory, inputs.currentDirectory};
    if (!inputs.moduleDirectory.empty())
        candidates.push_back(
            JoinPath(JoinPath(JoinPath(inputs.moduleDirectory, L".."), ReleaseGroupFolderName), ReleaseFolderName));
    if (inputs.haveProgramFilesX86) candidates.push_back(DefaultReleaseFolder(inputs.programFilesX86));
    if (inputs.haveProgramFiles) candidates.push_back(DefaultReleaseFolder(inputs.programFiles));
    return candidates;
}

std::wstring DiscoverGameFolder() {
    DiscoveryInputs inputs;
    inputs.moduleDirectory = ModuleDirectory();
    inputs.currentDirectory = CurrentDirectory();
    inputs.haveProgramFilesX86 = ReadEnvironment(L"ProgramFiles(x86)", inputs.programFilesX86);
    inputs.haveProgramFiles = ReadEnvironment(L"ProgramFiles", inputs.programFiles);
    for (const std::wstring& candidate : GameFolderCandidates(inputs)) {
        if (candidate.empty()) continue;
        if (HoldsGame(candidate)) return FullPath(candidate);
    }
    return std::wstring();
}

std::wstring NormalizeFolderText(std::wstring text) {
    auto stray = [](wchar_t c) { return c == L' ' || c == L'"'; };
    while (!text.empty() && stray(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && stray(text[start])) ++start;
    text.erase(0, start);
    if (EndsWithExeName(text)) {
        const std::size_t slash = text.find_last_of(L"\\/");
        // The executable at a drive root stands for the root itself: a bare
        // "D:" would mean the drive's current directory.
        const bool driveRoot = slash == 2 && text[1] == L':';
        text = slash == std::wstring::npos ? std::wstring() : text.substr(0, driveRoot ? slash + 1 : slash);
    }
    return text.empty() ? std::wstring() : FullPath(text);
}

std::wstring ReadFolderField() {
    wchar_t buffer[FolderFieldChars] = {};
    GetWindowTextW(Setup.folderField, buffer, FolderFieldChars);
    return NormalizeFolderText(buffer);
}

}  // namespace vt4::ui
