// The power-cut table: a table of platform operations (platform/operations.h)
// that the crash tests put in front of the one in use. It records in a
// PowerCutLog what the run writes, renames, deletes and flushes inside one
// folder, following what each operation promises to have on the disk when it
// returns, and at a chosen mutating operation cuts the power: before that
// operation does anything it turns the folder into one state a file system
// may show after the crash, and ends the process at once.
//
// Mutating operations, the ones it counts (as the fault table does):
// WriteWholeFile, CopyFileTo, MoveFileTo, RemoveFile, MakeDirectory,
// RemoveEmptyDirectory, WriteShortcut, creating a NewFile or an OutputFile,
// and creating, reopening and appending to an AppendOnlyFile.
#pragma once

#include <cstddef>
#include <string>

namespace vt4::test {

struct PowerCutPlan {
    std::wstring folder;     // the folder whose changes are recorded; all of it is on the disk at the start
    long cutAt = 0;          // the mutating operation to cut the power at (1 the first), 0 never
    std::string cutBefore;   // or the first one the report would name so ("RemoveFile vt4patch-journal.txt")
    unsigned seed = 1;       // chooses the states
    std::size_t states = 4;  // how many different states to choose from, at most
    std::size_t state = 0;   // the one to leave (counted from 0; the last one when fewer are there)
    std::wstring report;     // where the cut writes what it left, when not empty
    int exitCode = 99;       // the process's exit status after the cut
};

// Puts the power-cut table in use, reading the folder as it is now. The
// report, written at the cut, has three lines: how many states there were to
// choose from, the operation cut at, and what the state left keeps and drops.
void InstallPowerCut(const PowerCutPlan& plan);

// Mutating operations counted since InstallPowerCut.
long PowerCutOperations();

// Whether every change the table saw fitted the folder it recorded and the
// folder on the disk is now as the log has it (false when an operation failed
// or changed something the log could not follow).
bool PowerCutInStep();

}  // namespace vt4::test
