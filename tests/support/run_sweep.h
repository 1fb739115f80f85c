// What the sweeps that end a run part way share (the killed-run and the
// power-cut tests): the folders every run sees, the child program that runs
// one install or uninstall, the folder as a run left it, and the points to
// end a run at.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vt4::test {

// Every folder a run sees has the same path (`work`), which the record and
// the shortcuts hold; the others are copied over it.
struct SweepFolders {
    TempDir root;
    // B replaces every file of A; C replaces some, drops the others (a whole
    // folder of them among them) and adds one.
    std::filesystem::path work, fresh, installed, bundlesA, bundlesB, bundlesC, counts;
    std::wstring program;
    Snapshot freshSnapshot;
};

inline constexpr char kSweepRecord[] = "vt4patch-install.ini";
inline constexpr char kSweepJournal[] = "vt4patch-journal.txt";

// The program `name` (".exe" added on Windows) beside the tests; empty when
// it is not there.
std::wstring ProgramBesideTests(const std::string& name);

// Names the folders below `folders.root`, makes two texture bundles (A and
// B, of other contents) and a fresh sample game in `work`, copied to
// `fresh`; `program` is the child program, which must be set.
void MakeSweepFolders(SweepFolders& folders);

// The folder as a run left it, with the record's install date left out.
// Under Wine a shortcut holds the times of the game's files, which differ
// from one copy of the folder to the next: only that it is there counts.
Snapshot Settled(const std::filesystem::path& folder);

// Every file below `folder` writable (on Windows: the read-only attribute off).
void MakeFolderWritable(const std::filesystem::path& folder);
// As in a game folder copied from a disc: the hook files, the record and the
// movies an install wrote made read-only.
void MakeInstalledFilesReadOnly(const std::filesystem::path& folder);
// The exit status of an uninstall over such files: the Windows build lifts
// the read-only attribute for its change and removes them (0); the native
// build keeps every file's mode and leaves them, incomplete (1). Found by
// trying the real platform's removal on a read-only file in `scratch`.
int UninstallStatusOverReadOnlyFiles(const std::filesystem::path& scratch);

// Makes `work` a copy of `from` (the files left read-only in `work` made
// writable first).
void RestoreWork(const SweepFolders& folders, const std::filesystem::path& from);

// `words` with "<game>", "<A>", "<B>" and "<C>" replaced by the work folder
// and the bundle folders.
std::vector<std::wstring> SweepCommand(const SweepFolders& folders, std::vector<std::wstring> words);

// Runs the child with `arguments`; its exit status. A program named
// VT4Hire.exe that runs meanwhile (another test's stand-in for the game)
// stops a run before it changes anything; the run is then tried again.
int RunSweepChild(const SweepFolders& folders, const std::vector<std::wstring>& arguments);

// The points 1..count to end a run at: every one when `wanted` is 0 or at
// least `count`, else `wanted` of them spread over the run, the last always.
std::vector<long> SweepPoints(long count, long wanted);

// Whether the run ended in `work` had completed: its journal committed, or
// gone with a record other than `base`'s written. Empty when the journal is
// there and cannot be read.
std::optional<bool> RunCompleted(const SweepFolders& folders, const Snapshot& base);

// The number in the environment variable `name`, or `fallback`.
long EnvNumber(const wchar_t* name, long fallback);

}  // namespace vt4::test
