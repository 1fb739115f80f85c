// The install record "vt4patch-install.ini" in the game folder.
#pragma once

#include <map>
#include <string>

#include "core/file_names.h"
#include "core/record_keys.h"

namespace vt4 {

class GameFolder;

// Keys and values are UTF-8; keys in byte order.
using InstallRecord = std::map<std::string, std::string>;

// False, with `record` untouched, when the file cannot be read or is larger
// than the settings limit; `tooLarge`, when given, says which.
bool ReadInstallRecord(const std::wstring& path, InstallRecord& record, bool* tooLarge = nullptr);
// The record's text: key=value CR LF lines in key order.
std::string InstallRecordText(const InstallRecord& record);
// Writes the record of the game folder through it (noted as replaced first
// when the folder notes its changes), through a temporary name, so a failed
// write leaves an existing record as it was, unless only the flush after the
// move failed: `moved` (when given) says whether the new record is in place.
bool WriteInstallRecord(const GameFolder& folder, const InstallRecord& record, bool* moved = nullptr);
// -1 when the folder's record cannot be read or lacks the key, 1 when the value
// is exactly "1", else 0.
int ReadRecordSwitch(const std::wstring& gameDir, const std::string& key);
// A folder the program takes for a Wine prefix: it holds a drive_c folder and
// a user.reg file.
bool IsWinePrefixRoot(const std::wstring& folder);
// Whether `prefix`, noted by a file in `gameDir` (the install record, the run
// journal), is one a run of this folder may edit: it still is a Wine prefix,
// and no other prefix holds the folder. A file that came along with a copy of
// the folder's prefix names the original's prefix, which is not this copy's.
bool IsNotedPrefixOf(const std::wstring& prefix, const std::wstring& gameDir);
// The Wine prefix the record of `gameDir` notes, while it still is one (a
// folder with drive_c and user.reg) and the record is this folder's own: it
// names this folder as the one installed, and no other prefix holds the
// folder. A record that came along with a copy of the folder or of its prefix
// names the original's prefix, which is not this copy's to edit. Empty
// otherwise.
std::wstring RecordedWinePrefix(const InstallRecord& record, const std::wstring& gameDir);

}  // namespace vt4
