// The game's settings file options.ini.
#pragma once

#include <string>

namespace vt4 {

// Force mode (repair false) sets the display and quality keys; repair mode
// replaces only missing or invalid display values. A missing file is created
// from the embedded template. On failure `error` gets the reason.
bool UpdateOptionsIni(const std::wstring& gameDir, bool repair, std::wstring& error,
                      int* repairedCount = nullptr);

}  // namespace vt4
