// The Wine DLL overrides in a prefix's user.reg while a wineserver of that
// prefix runs: the server keeps the registry in memory and writes it back over
// the file, so an edit would be undone. The uninstall then leaves them, notes
// what removes them in a file of its own (the install record goes), and says
// how to remove them at once through the server.
#pragma once

#include <string>

#include "core/game_folder.h"
#include "core/install_record.h"
#include "gamecfg/wine_overrides.h"

namespace vt4 {

// The overrides an earlier uninstall left, as its note names them; false when
// there is no note.
bool ReadOverridesLeft(const std::wstring& gameDir, InstallRecord& note);

// Whether the overrides the record names are still set in a user.reg whose
// prefix has a running wineserver. Then it notes them for the next run, warns
// with the `wine reg delete` command for that prefix, and returns true; the
// uninstall must not touch user.reg. `noted` says whether the note was
// written (otherwise the install record must stay); it is written below the
// held game folder, so a link planted under its name is never followed.
// `removal` is the uninstall's decision for the record's overrides: while
// another patched copy needs them there is nothing to leave.
bool LeaveOverridesToLaterRun(const GameFolder& folder, const InstallRecord& record,
                              const WineOverridesRemoval& removal, bool& noted);

// Deletes the note once its overrides are gone, through the run's game folder.
void ForgetOverridesLeft(const GameFolder& folder);

}  // namespace vt4
