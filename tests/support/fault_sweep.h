// Sweeps over a run's failure points: every mutating operation of the run
// fails in turn (or throws, or has its move's flush or a new file's flush
// fail), each time on a
// fresh folder, and the folder afterwards is compared with the one the run
// found.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace vt4::test {

// How the chosen operation fails: it reports a failure, or an allocation
// inside it throws.
enum class Injection { Fail, Throw };

// The faults a sweep injects at each of its points in turn.
enum class Fault {
    Operation,       // a mutating operation fails before it starts
    FlushAfterMove,  // a move takes place, then the flush that makes it durable fails
    NewFileFlush,    // the flush of a new temporary file fails, each such file in turn
};

enum class SweptRun { Install, Uninstall };

struct Scenario {
    const char* name;
    std::function<void(const std::wstring&)> prepare;  // brings a fresh sample folder to the run's starting state
    Components components;
    // Names (prefixes, '/' separators) of what the run's plan removes: a failed
    // install may leave them removed, as when the movies are switched off.
    std::vector<std::string> plannedRemovals;
    Injection injection = Injection::Fail;
    std::wstring bundleDir{};  // where the install looks for texture bundles
    SweptRun run = SweptRun::Install;
};

// An install that fails must have rolled back: the folder is as it was but
// for backups it made, an options.ini it created and the planned removals,
// and no backup's bytes are lost. An uninstall goes on past a failed
// operation: it succeeds, or, when a file it had to remove stays, ends
// incomplete with a record of what stays (its only other file). Every name
// then holds what the run found or what a fresh sample folder holds, and
// every file of the fresh folder is still there, under its name or another
// (a backup, the set-aside library); after one that ended incomplete, the
// next uninstall (every file made writable first) leaves the same.
void RunEveryFailurePoint(const Scenario& scenario, Fault fault = Fault::Operation);

}  // namespace vt4::test
