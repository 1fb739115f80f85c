#include "core/run_header.h"

#include "core/runlog.h"
#include "core/types.h"

namespace vt4 {

void PrintRunHeader(const wchar_t* run, const std::wstring& gameDir, const std::wstring& foundNote) {
    LogPrint(L"vt4patch %ls - %ls\n", ToolVersion, run);
    if (foundNote.empty()) LogPrint(L"Install: %ls\n\n", gameDir.c_str());
    else LogPrint(L"Install: %ls\n%ls\n\n", gameDir.c_str(), foundNote.c_str());
}

}  // namespace vt4
