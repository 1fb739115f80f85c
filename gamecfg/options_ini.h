// The game's settings file options.ini.
#pragma once

#include <string>

namespace vt4 {

class GameFolder;

// Whether an existing options.ini can be edited: false, with the reason in
// `error`, when it cannot be read, is larger than the settings limit, or is
// UTF-16 text with an odd number of bytes. A missing file can be created.
bool CheckOptionsIni(const std::wstring& gameDir, std::wstring& error);

// The file is edited in its own encoding (ANSI, UTF-8 with a byte order mark,
// UTF-16 of either byte order after its mark), with lines ending at CR LF, LF
// or CR and section headers found as the game's reader finds them.
//
// Force mode (repair false) sets the display and quality keys; repair mode
// replaces only missing or invalid display values. A missing file is created
// from the embedded template. The file is rewritten through `folder`, noted
// there as replaced before it is. On failure `error` gets the reason.
bool UpdateOptionsIni(const GameFolder& folder, bool repair, std::wstring& error, int* repairedCount = nullptr);

}  // namespace vt4
