// Two Wine prefixes in the scratch folder for the targets of files that name
// a user.reg: "prefix", which holds the game folder prefix/drive_c/VT4, and
// "other", which does not. In an input, "@PREFIX@" and "@OTHER@" stand for
// their full paths, so that the fuzzer can name them.
#pragma once

#include <string>

namespace vt4::fuzz {

inline constexpr char GameFolder[] = "prefix/drive_c/VT4";

// Makes both prefixes, each with a user.reg whose overrides the patch set
// (key created, ddraw replaced), and the game's executable.
void MakePrefixes();
// `text` with the stand-ins replaced.
std::string WithPrefixPaths(std::string text);
// user.reg as an install that found ddraw set to "builtin" and no key of the
// game's own leaves it.
std::string PatchedUserReg();

}  // namespace vt4::fuzz
