// The machine-readable answers of `status --json` and `find --json`: one JSON
// object each, on one line (the fields are listed in the man page).
#pragma once

#include <string>
#include <vector>

#include "discovery/game_discovery.h"
#include "status/status_run.h"

namespace vt4::cli {

// A JSON string literal, quotes included: '"', '\' and control characters
// escaped, everything else as it is (the console writes it as UTF-8).
std::wstring JsonString(const std::wstring& text);

std::wstring StatusJson(const StatusReport& report);

// What `find` says of one game folder's patch.
struct PatchState {
    const wchar_t* state = L"not installed";  // "installed", "not installed" or "record unreadable"
    std::string version;                      // when installed ("unknown" when the record has none)
};
PatchState ReadPatchState(const std::wstring& folder);

std::wstring FindJson(const std::vector<FoundGame>& games, const std::vector<PatchState>& states);

}  // namespace vt4::cli
