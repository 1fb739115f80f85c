/*
 * Checks the game folder against a list of SHA-256 digests and counts the outcome of each entry.
 * VerifyCoreManifest takes the list from the embedded payload and hands it to VerifyManifestText,
 * which hashes the files and logs each one that does not match.
 */
#include "core/manifest.h"

#include <vector>

#include "core/digest.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/runlog.h"
#include "core/text.h"
#include "platform/display_path.h"

namespace vt4 {

CoreManifestResult VerifyCoreManifest(const std::wstring& gameDir) {
    std::vector<unsigned char> bytes;
    if (!LoadPayload(PayloadCoreManifest, bytes)) {
        LogError(L"error: embedded core manifest is missing\n");
        CoreManifestResult result;
        // Counted as one mismatch, since an all-zero result would look like a check with nothing
        // wrong.
        result.mismatch = 1;
        return result;
    }
    return VerifyManifestText(gameDir, std::string(bytes.begin(), bytes.end()));
}

CoreManifestResult VerifyManifestText(const std::wstring& gameDir, const std::string& text) {
    CoreManifestResult result;
    int entries = 0;
    for (const std::string& raw : SplitAtLf(text)) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;

        // Lowered because the digests are compared as exact text below.
        const std::string expected = AsciiLower(line.substr(0, space));
        std::string relative = line.substr(space + 1);
        // Drops the rest of the separator: "ab12 *data/x.dll" leaves "data/x.dll", which becomes
        // "data\x.dll".
        relative.erase(0, relative.find_first_not_of(" *"));
        for (char& c : relative)
            if (c == '/') c = '\\';
        // Skipped lines never reach this, so entries equals verified plus missing plus mismatch.
        ++entries;

        const std::wstring path = JoinPath(gameDir, Utf8ToWide(relative));
        if (!IsFile(path)) {
            ++result.missing;
            LogPrint(L"  missing : %ls\n", platform::DisplayPath(path).c_str());
            continue;
        }
        std::string actual;
        if (!Sha256File(path, actual)) {
            // A file that is there but cannot be hashed counts as a mismatch, not as missing.
            ++result.mismatch;
            LogPrint(L"  hash err: %ls\n", platform::DisplayPath(path).c_str());
            continue;
        }
        if (actual == expected) {
            ++result.verified;
            continue;
        }
        ++result.mismatch;
        LogPrint(L"  mismatch: %ls\n            expected %hs\n            actual   %hs\n",
                 platform::DisplayPath(path).c_str(), expected.c_str(), actual.c_str());
    }
    LogPrint(L"Core manifest: %d verified, %d missing, %d mismatch (%d entries)\n", result.verified, result.missing,
             result.mismatch, entries);
    return result;
}

}  // namespace vt4
