#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <iostream>

#include "install/install_run.h"
#include "tests/support/fault_table.h"
#include "platform/locations.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4::test {
namespace {

bool IsBackupName(const std::string& name) { return name.find(".vt4patch-backup") != std::string::npos; }

bool StartsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// What a failed install may leave changed: backups it made (a stale backup
// moved to a numbered name to make room, so long as every earlier backup's
// bytes are still there), an options.ini it created from the template, and
// removals its plan announced.
std::string UnexpectedChanges(const Snapshot& before, const Snapshot& after,
                              const std::vector<std::string>& plannedRemovals) {
    Snapshot expected = before;
    for (const auto& [name, content] : after) {
        if (IsBackupName(name) || (name == "options.ini" && !before.count(name))) expected[name] = content;
    }
    for (const auto& [name, content] : before)
        if (StartsWithAny(name, plannedRemovals) && !after.count(name)) expected.erase(name);
    std::string lost;
    for (const auto& [name, content] : before) {
        if (!IsBackupName(name)) continue;
        if (!after.count(name)) expected.erase(name);  // moved to a numbered name, checked below
        bool kept = false;
        for (const auto& [otherName, otherContent] : after)
            kept = kept || (IsBackupName(otherName) && otherContent == content);
        if (!kept) lost += "lost: the bytes of " + name + "\n";
    }
    return lost + DiffSnapshots(expected, after);
}

// What an uninstall that went on past a failed operation may leave: each name
// as the run found it or as in a fresh folder, and every fresh file's bytes
// somewhere.
// An uninstall that ended incomplete may also leave a record of its own,
// naming what stays.
std::string UnexpectedAfterUninstall(const Snapshot& fresh, const Snapshot& before, const Snapshot& after,
                                     bool incomplete = false) {
    const std::string absent = "<absent>";
    auto at = [&](const Snapshot& snapshot, const std::string& name) {
        const auto it = snapshot.find(name);
        return it == snapshot.end() ? absent : it->second;
    };
    Snapshot names = fresh;
    names.insert(before.begin(), before.end());
    names.insert(after.begin(), after.end());
    std::string problems;
    for (const auto& [name, unused] : names) {
        const std::string now = at(after, name);
        // The record of what stays, and its temporary file when the
        // removal of that failed too: the next run removes that first.
        if (incomplete && name.rfind("vt4patch-install.ini", 0) == 0) continue;
        if (now != at(fresh, name) && now != at(before, name))
            problems += "changed: " + name + " is " + now + ", neither fresh nor as found\n";
    }
    for (const auto& [name, content] : fresh) {
        if (at(after, name) == content) continue;
        bool kept = false;
        for (const auto& [otherName, otherContent] : after) kept = kept || otherContent == content;
        if (!kept) problems += "lost: the bytes of " + name + "\n";
    }
    return problems;
}

// Every file below `folder` writable again (the read-only attribute off).
void MakeFolderWritable(const std::wstring& folder) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(folder)))
        if (entry.is_regular_file()) MakeWritable(entry.path().wstring());
}

bool IsNewFileName(const std::wstring& path) {
    const std::wstring suffix = L".vt4patch-new";
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::Operation: return ": failing mutating operation ";
        case Fault::FlushAfterMove: return ": failing the flush of move ";
        case Fault::NewFileFlush: return ": failing the flush of new file ";
    }
    return "";
}

struct Folder {
    Snapshot fresh;   // the sample folder as made
    Snapshot before;  // once prepared, as the run finds it
};

Folder Prepare(const std::wstring& folder, const std::function<void(const std::wstring&)>& prepare) {
    MakeSampleGame(folder);
    Folder snapshots;
    snapshots.fresh = TakeSnapshot(folder);
    if (prepare) {
        LogCapture quiet;
        prepare(folder);
    }
    snapshots.before = TakeSnapshot(folder);
    return snapshots;
}

// The points a sweep tries: every one, or with VT4_SWEEP_EVERY=k every kth
// from the first, and the last. Under Wine each run of the program costs
// about a second, and the Windows backend's failure paths are reached by a
// sample as well as by every point; natively every point is tried.
std::vector<long> PointsToTry(long points) {
    long step = 1;
    std::wstring text;
    if (platform::GetEnvVar(L"VT4_SWEEP_EVERY", text)) step = std::max(1L, std::wcstol(text.c_str(), nullptr, 10));
    std::vector<long> chosen;
    for (long n = 1; n <= points; n += step) chosen.push_back(n);
    if (chosen.back() != points) chosen.push_back(points);
    return chosen;
}

RunResult Run(const Scenario& scenario, const std::wstring& folder) {
    if (scenario.run == SweptRun::Uninstall) return RunUninstall(folder, true);
    return RunInstall(folder, scenario.components, test::Unasked(scenario.bundleDir));
}

}  // namespace

void RunEveryFailurePoint(const Scenario& scenario, Fault fault) {
    long points = 0;
    std::vector<std::wstring> newFiles;  // the temporary files the run writes
    {
        TempDir dir;
        Prepare(dir.path(), scenario.prepare);
        LogCapture quiet;
        test::fault::Reset();
        const RunResult result = Run(scenario, dir.path());
        // An uninstall over files it cannot remove ends incomplete.
        if (scenario.run != SweptRun::Uninstall || result != RunResult::Failed) {
            ASSERT_EQ(result, RunResult::Success) << Narrow(quiet.text());
        }
        if (fault == Fault::Operation) points = test::fault::Count();
        else if (fault == Fault::FlushAfterMove) points = test::fault::Moves();
        for (const auto& [path, count] : test::fault::Operations())
            if (IsNewFileName(path) && path.compare(0, dir.path().size(), dir.path()) == 0)
                newFiles.push_back(path.substr(dir.path().size()));  // each point has a folder of its own
        if (fault == Fault::NewFileFlush) points = static_cast<long>(newFiles.size());
        test::fault::Reset();
    }
    ASSERT_GT(points, 0);
    const std::vector<long> tried = PointsToTry(points);
    const long runs = static_cast<long>(tried.size());
    long failedRuns = 0, warnedRuns = 0, incompleteRuns = 0;
    for (const long n : tried) {
        SCOPED_TRACE(std::string(scenario.name) + FaultName(fault) + std::to_string(n));
        TempDir dir;
        const Folder folder = Prepare(dir.path(), scenario.prepare);

        LogCapture capture;
        test::fault::Reset();
        if (scenario.injection == Injection::Throw) test::fault::ThrowNth(n);
        else if (fault == Fault::Operation) test::fault::FailNth(n);
        else if (fault == Fault::FlushAfterMove) test::fault::FailFlushAfterMove(n);
        else test::fault::FailFlushOf(newFiles[static_cast<std::size_t>(n - 1)]);
        const RunResult result = Run(scenario, dir.path());
        // With several decoder threads the number of operations may vary from
        // run to run: the nth may not have come.
        const bool reached = fault != Fault::Operation || test::fault::Count() >= n;
        test::fault::Reset();
        const std::wstring log = capture.text();
        const Snapshot after = TakeSnapshot(dir.path());

        if (scenario.run == SweptRun::Uninstall) {
            if (scenario.injection == Injection::Throw && result == RunResult::Failed) {
                ++failedRuns;
                EXPECT_NE(log.find(L"error: not enough memory\n"), std::wstring::npos) << Narrow(log);
            } else if (result == RunResult::Failed) {
                // A file it could not remove: named, kept in the record, and
                // the run ends incomplete; the next uninstall finishes.
                ++incompleteRuns;
                EXPECT_NE(log.find(L"\nUninstall incomplete"), std::wstring::npos) << Narrow(log);
                EXPECT_NE(log.find(L"warning: "), std::wstring::npos) << Narrow(log);
                EXPECT_EQ(log.find(L"Uninstall complete"), std::wstring::npos) << Narrow(log);
            } else {
                // A failed operation never stops an uninstall once confirmed.
                EXPECT_EQ(result, RunResult::Success) << Narrow(log);
                EXPECT_NE(log.find(L"\nUninstall complete.\n"), std::wstring::npos) << Narrow(log);
                if (after != folder.fresh) ++warnedRuns;
            }
            EXPECT_EQ(UnexpectedAfterUninstall(folder.fresh, folder.before, after, result == RunResult::Failed), "")
                << Narrow(log);
            if (result == RunResult::Failed) {
                // As a user would, once told which files stay.
                MakeFolderWritable(dir.path());
                LogCapture again;
                EXPECT_EQ(RunUninstall(dir.path(), true), RunResult::Success) << Narrow(again.text());
                EXPECT_EQ(UnexpectedAfterUninstall(folder.fresh, folder.before, TakeSnapshot(dir.path())), "")
                    << Narrow(again.text());
            }
            continue;
        }

        if (result == RunResult::Failed) {
            ++failedRuns;
            // Failing before anything changed: the journal not created, or a
            // backup copy (backups stay, and nothing else was changed).
            const bool beforeChanges =
                (log.find(L"error: could not back up ") != std::wstring::npos ||
                 log.find(L"error: could not create vt4patch-journal.txt") != std::wstring::npos) &&
                scenario.injection == Injection::Fail;
            if (!beforeChanges) {
                EXPECT_NE(log.find(L"Rolling back...\n"), std::wstring::npos) << Narrow(log);
                EXPECT_NE(log.find(L"Rollback complete. Backups were not deleted.\n"), std::wstring::npos);
            } else {
                EXPECT_EQ(log.find(L"Rolling back"), std::wstring::npos);
            }
            EXPECT_EQ(UnexpectedChanges(folder.before, after, scenario.plannedRemovals), "") << Narrow(log);
            if (scenario.injection == Injection::Throw) {
                EXPECT_NE(log.find(L"error: not enough memory\n"), std::wstring::npos) << Narrow(log);
            }
        } else {
            // No exception may end in an unfinished run, nor in a successful
            // one unless a warning tells of it.
            if (scenario.injection == Injection::Throw && reached) {
                EXPECT_NE(log.find(L"warning: "), std::wstring::npos) << Narrow(log);
            }
            ASSERT_EQ(result, RunResult::Success) << Narrow(log);
            EXPECT_NE(log.find(L"\nInstalled:\n"), std::wstring::npos);
            if (log.find(L"warning: ") != std::wstring::npos) ++warnedRuns;
        }
    }
    if (scenario.run == SweptRun::Uninstall) {
        std::cout << "[ points   ] " << scenario.name << ": " << runs << " of " << points << " failure points, "
                  << failedRuns << " failed, " << incompleteRuns << " ended incomplete, " << warnedRuns
                  << " left something behind, " << runs - failedRuns - incompleteRuns - warnedRuns
                  << " left a fresh folder\n";
        return;
    }
    std::cout << "[ points   ] " << scenario.name << ": " << runs << " of " << points << " failure points, "
              << failedRuns << " failed and rolled back, " << warnedRuns << " warned and went on, "
              << runs - failedRuns - warnedRuns << " ignored by design\n";
    EXPECT_GT(failedRuns, 0);
}

}  // namespace vt4::test
