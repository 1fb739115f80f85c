// Reading a shell link file back, for the tests of both builds' shortcuts.
// A reader of the parts of the Shell Link format the shortcuts use, written
// from the format's description and independent of the writer: the fields of a
// file that either build saved (with an item ID list or without, counted
// strings with or without a terminator) can be compared as values.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"

namespace vt4::test {

struct LinkFields {
    std::int32_t iconIndex = -1;
    std::wstring target, description, workingDirectory, arguments, iconPath;
};

// The fields of the shell link file `bytes`; false when it is not one.
bool ReadLinkFields(const Bytes& bytes, LinkFields& out);

// An absolute path of this build as the Windows programs that open a shortcut
// see it: on the native build, where no prefix is around, below Wine's drive
// Z: for / with backslashes; on the Windows build, as it is.
std::wstring SeenOnDriveZ(const std::wstring& path);

}  // namespace vt4::test
