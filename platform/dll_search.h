// Where the Windows programs let the system look for the libraries it loads
// for them while they run (the folder picker, the shell, themes, COM).
#pragma once

namespace vt4::platform {

// How far the search could be restricted.
enum class DllSearch {
    SystemFolderOnly,      // only the system folder is searched
    WithoutCurrentFolder,  // an old Windows: the current folder is left out, the program's own folder stays
    Unchanged,             // the system refused both
};

// Restricts the library search of this process to the system folder, so that
// a library dropped beside the program (a Downloads folder) or into the
// current folder never runs inside it. The Windows programs call it first,
// before anything loads a library. Windows builds only.
DllSearch RestrictDllSearch();

}  // namespace vt4::platform
