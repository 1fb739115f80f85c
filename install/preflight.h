// The install run's preflight: the checks that must pass before anything is
// planned. Nothing here writes to the game folder.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace vt4 {

// The three payload files an install run writes.
struct HookPayload {
    std::vector<unsigned char> dinput;
    std::vector<unsigned char> ddraw;
    std::vector<unsigned char> hookTemplate;
};

// Prints the header (with `foundNote`, when not empty, as its last line), then checks the folder, the executable, the
// running game, the executable's digest, the core files and the payload. Returns true when all pass; otherwise `result`
// holds the run's result.
bool RunPreflight(const std::wstring& gameDir, HookPayload& payload, RunResult& result,
                  const std::wstring& foundNote = std::wstring());

}  // namespace vt4
