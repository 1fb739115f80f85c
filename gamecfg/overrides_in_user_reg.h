// The Wine DLL overrides kept in a prefix's user.reg, edited as text (the
// native build's backend, gamecfg/overrides_backend.h).
#pragma once

#include <string>

namespace vt4 {

// The user.reg named by a file (the record, the journal) is the one of the
// prefix that holds the game folder, or of the Proton prefix beside a Steam
// copy in the same library: only those are edited on the word of a file.
bool IsUserRegOfGameFolder(const std::wstring& gameDir, const std::string& userReg);

}  // namespace vt4
