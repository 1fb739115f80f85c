/*
 * Fills two scratch prefixes with fixed registry text and puts real paths into an input, which
 * cannot hold them itself because the scratch folder's name is drawn at random in each process.
 */
#include "fuzz_prefix.h"

#include "fuzz_support.h"

namespace vt4::fuzz {
namespace {

void Replace(std::string& text, const std::string& from, const std::string& to) {
    // Searching on behind the inserted text keeps a replacement from being replaced again; `from`
    // must not be empty, or the loop would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string PatchedUserReg() {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win32\n\n"
           "[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides] 1704067200\n"
           "#time=1da3e5f1c2b4a00\n\"ddraw\"=\"native,builtin\"\n\"dinput\"=\"native,builtin\"\n\n"
           "[Software\\\\Wine\\\\DllOverrides] 1704067200\n\"ddraw\"=\"builtin\"\n";
}

void MakePrefixes() {
    for (const char* prefix : {"prefix", "other"}) {
        WriteScratchFile(std::string(prefix) + "/user.reg", PatchedUserReg());
        WriteScratchFile(std::string(prefix) + "/system.reg", "WINE REGISTRY Version 2\n");
        // The empty file brings the dosdevices folder into being, since WriteScratchFile makes
        // parent folders.
        WriteScratchFile(std::string(prefix) + "/dosdevices/.keep", "");
        WriteScratchFile(std::string(prefix) + "/drive_c/VT4/VT4Hire.exe", "MZ VT4Hire");
    }
}

std::string WithPrefixPaths(std::string text) {
    Replace(text, "@PREFIX@", ScratchRoot() + "/prefix");
    Replace(text, "@OTHER@", ScratchRoot() + "/other");
    return text;
}

}  // namespace vt4::fuzz
