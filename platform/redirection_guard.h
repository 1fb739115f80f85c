// The system's guard against links planted by users without administrator
// rights: with it on, Windows refuses to follow a junction or a symbolic link
// that such a user made, wherever the program opens a path. Windows builds
// only.
#pragma once

namespace vt4::platform {

// Turns the guard on for this process where Windows has it (Windows 11 and
// Windows 10 22H2); true when it is on. Older systems and Wine go without:
// the program's own checks still refuse every link below the game folder.
bool TurnOnRedirectionGuard();

}  // namespace vt4::platform
