// Where the game is: the folder proposed at start-up, and the folder field's
// text made into an absolute folder.
#pragma once

#include <string>
#include <vector>

namespace vt4::ui {

// The directory of the running program, or empty.
std::wstring ModuleDirectory();

// The absolute form of `path` without trailing separators (a drive root keeps
// its backslash); `path` unchanged when the system cannot make it absolute.
std::wstring FullPath(const std::wstring& path);

// The places the game is looked for, in order. Empty strings stand for
// values that could not be read; a candidate left out is not listed.
struct DiscoveryInputs {
    std::wstring moduleDirectory;
    std::wstring currentDirectory;
    bool haveProgramFilesX86 = false;
    std::wstring programFilesX86;
    bool haveProgramFiles = false;
    std::wstring programFiles;
};
std::vector<std::wstring> GameFolderCandidates(const DiscoveryInputs& inputs);

// The first candidate of this process that holds VT4Hire.exe, made absolute;
// empty when none does.
std::wstring DiscoverGameFolder();

// The folder field's text made into a folder: blanks and double quotes around
// it go, a path to the executable itself stands for its folder, and the rest
// is made absolute. Empty when nothing is left.
std::wstring NormalizeFolderText(std::wstring text);

// The folder field is read into a buffer of this many characters: the
// longest folder the window works with has one less.
inline constexpr int FolderFieldChars = 520;

// The folder field's text, normalised.
std::wstring ReadFolderField();

}  // namespace vt4::ui
