// Game folders that need administrator rights: the write test before a run,
// and the relaunch with rights and the same choices.
#pragma once

#include <string>

namespace vt4::ui {

inline constexpr wchar_t WriteTestName[] = L"vt4patch-write-test.tmp";

// True when a file can be created in `folder` (it is deleted again at once).
bool CanWriteToFolder(const std::wstring& folder);

// The write test; when it fails, offers the relaunch with administrator
// rights and ends this window once the new instance started. True only when
// the folder is writable and the run may go on.
bool EnsureWritableFolder(const std::wstring& folder);

// Starts the program again with the verb "runas", the folder and the ticked
// choices on its command line. True when the system started it.
bool RelaunchElevated(const std::wstring& folder);

}  // namespace vt4::ui
