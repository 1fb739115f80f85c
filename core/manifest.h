// The check of the game's core files against the embedded core manifest.
#pragma once

#include <string>

namespace vt4 {

struct CoreManifestResult {
    int verified = 0;
    int missing = 0;
    int mismatch = 0;
};

// Checks the game folder against the embedded core manifest. Prints a line
// for each missing or differing file and a summary line.
CoreManifestResult VerifyCoreManifest(const std::wstring& gameDir);

// The same check against the manifest `text`.
CoreManifestResult VerifyManifestText(const std::wstring& gameDir, const std::string& text);

}  // namespace vt4
