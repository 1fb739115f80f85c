// Whether a game folder holds the supported release 3.1c: the executable's
// digest, then the core files. The install's preflight, the status check and
// the window's state refresh all ask here.
#pragma once

#include <string>

namespace vt4 {

enum class ReleaseCheck {
    Supported,
    ExeUnreadable,    // VT4Hire.exe could not be hashed
    WrongBuild,       // VT4Hire.exe is not the supported build
    CoreFilesDiffer,  // a core file is missing or differs
};

// The executable's digest alone, printing nothing: `digest` receives it when
// it could be computed.
ReleaseCheck CheckGameExe(const std::wstring& gameDir, std::string& digest);

// The executable, then the core files, as a run prints them: the digest line
// or the error, then the core manifest's lines. The core files are only
// looked at when the executable is the supported build; when they differ the
// run's own error line, `coreFilesError`, is printed.
ReleaseCheck VerifyRelease(const std::wstring& gameDir, std::string& digest, const wchar_t* coreFilesError);

}  // namespace vt4
