// Test-only switch that makes chosen mutating operations of the platform layer
// fail, so that every failure path of a run can be reached. Off unless a test
// turns it on. Mutating operations: WriteWholeFile, CopyFileTo, MoveFileTo,
// RemoveFile, MakeDirectory, RemoveEmptyDirectory, WriteShortcut and opening an
// OutputFile.
#pragma once

#include <string>

namespace vt4::platform::fault {

// Stops failing, forgets the named paths, hidden payloads and the count.
void Reset();
// Makes the nth mutating operation from now fail (1 = the next one).
void FailNth(long n);
// Makes every mutating operation whose path (either path of a copy or move)
// ends with `suffix`, compared without regard to ASCII case and with '/' and
// '\' alike, fail.
void FailPath(const std::wstring& suffix);
// Mutating operations seen since the last Reset.
long Count();
// Makes FindPayload report `id` as missing.
void HidePayload(int id);

// Called by the backends: counts one mutating operation and says whether it is
// to fail.
bool ShouldFail(const std::wstring& path, const std::wstring& otherPath = std::wstring());
bool IsPayloadHidden(int id);

}  // namespace vt4::platform::fault
