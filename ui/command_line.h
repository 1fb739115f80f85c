// The setup program's command line: the folder and the component choices an
// elevated relaunch hands to the new instance, also usable by hand.
#pragma once

#include <string>
#include <vector>

namespace vt4::ui {

enum class Choice { Unset, Off, On };

struct CommandLineChoices {
    std::wstring folder;  // empty: no usable --dir
    bool vt5Controls = false;
    bool fullCompany = false;
    Choice hdMovies = Choice::Unset;
    Choice hdTextures = Choice::Unset;
};

// `args` as the system splits the command line, the program path first (it
// is skipped). Switches ignore letter case; of two opposite switches the later
// wins; everything else is ignored.
CommandLineChoices ParseCommandLine(const std::vector<std::wstring>& args);

// The process's own command line, split by the system's rules; the start
// values when it cannot be split.
CommandLineChoices ReadProcessCommandLine();

// The relaunch parameters: the quoted folder, then a switch for each choice.
// Backslashes ending the folder are doubled so that the closing quote stays a
// quote for the new instance's splitting.
std::wstring BuildRelaunchParameters(const std::wstring& folder, bool vt5Controls, bool fullCompany, bool hdMovies,
                                     bool hdTextures);

}  // namespace vt4::ui
