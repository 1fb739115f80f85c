// The Shell Link (.lnk) binary format, built in memory from the fields a
// shortcut carries. No system calls: the POSIX backend writes these bytes to
// disk, and the Windows tests read them back through the shell.
#pragma once

#include "platform/shortcuts.h"
#include "platform/whole_files.h"

namespace vt4::platform {

// The file's bytes: a header (icon index, normal show command, no hot key),
// the target as link information (a local base path on a fixed volume, with a
// UTF-16 copy when the path is not plain ASCII), the description, working
// directory, arguments and icon path as UTF-16 strings, and an empty extra
// data section. Empty fields are left out. False, with `out` untouched, when a
// text is longer than the format can count (65,535 UTF-16 units).
bool BuildShellLink(const ShortcutFields& fields, Bytes& out);

}  // namespace vt4::platform
