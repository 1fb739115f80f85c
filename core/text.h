// Small helpers for the 8-bit text files of the game and the hook.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace vt4 {

// Removes spaces, tabs, CR and LF at both ends.
std::string Trim(std::string_view text);
// Lower-cases ASCII A to Z only (as Windows compares the names of the game's
// files); every other character stays as it is.
std::string AsciiLower(std::string_view text);
std::wstring AsciiLower(std::wstring_view text);
// One character the same way; equal, and begins with, in the same folding.
using platform::AsciiLower;
using platform::EqualsIgnoringCase;
using platform::StartsWithIgnoringCase;
// Splits at every LF; the text after the last LF is a piece too (empty when
// the text ends with LF).
std::vector<std::string> SplitAtLf(std::string_view text);

// UTF-8 <-> wide, with the system's conversion functions.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

}  // namespace vt4
