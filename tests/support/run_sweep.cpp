/*
 * Support for tests that run a program again and again over a sample game and stop it at different
 * operations. MakeSweepFolders builds the game, an untouched copy and three texture bundles, and
 * fills in the paths the other functions work on. RestoreWork puts the game folder back to a
 * chosen starting state, SweepCommand and RunSweepChild run the program on it, and RunCompleted
 * judges from the folder whether the run took effect. Folders are compared through Settled, which
 * evens out what differs between equal runs.
 */
#include "tests/support/run_sweep.h"

#include <chrono>
#include <cwchar>
#include <set>
#include <sstream>
#include <thread>

#include "run/interrupted_run.h"
#include "core/types.h"
#include "gamecfg/wine_overrides.h"
#include "platform/locations.h"
#include "platform/operations.h"
#include "platform/wine.h"
#include "tests/support/bundle_support.h"
#include "tests/support/child_process.h"

namespace vt4::test {

namespace fs = std::filesystem;

// The name with ".exe" is tried first, then the bare one; an empty string means neither is there.
std::wstring ProgramBesideTests(const std::string& name) {
    const fs::path dir(platform::ModuleDirectory());
    for (const std::string& file : {name + ".exe", name})
        if (fs::exists(dir / file)) return (dir / file).wstring();
    return std::wstring();
}

// The root has to exist already. The path for the installed copy is just set here; nothing is put
// there.
void MakeSweepFolders(SweepFolders& folders) {
    const fs::path root(folders.root.path());
    folders.work = root / "game";
    folders.fresh = root / "fresh";
    folders.installed = root / "installed";
    folders.bundlesA = root / "bundles-a";
    folders.bundlesB = root / "bundles-b";
    folders.bundlesC = root / "bundles-c";
    folders.counts = root / "operations.txt";
    BundleSpec a, b;
    a.compress = b.compress = CanCompress();
    a.idByte = 0x11;
    b.idByte = 0x22;
    fs::create_directories(folders.bundlesA);
    fs::create_directories(folders.bundlesB);
    MakeBundle(folders.bundlesA.wstring(), SampleTextures(1), a);
    MakeBundle(folders.bundlesB.wstring(), SampleTextures(2), b);
    BundleSpec c = b;
    c.idByte = 0x33;
    std::vector<TextureFile> someOfThem;
    // Bundle C leaves out some of the sample paths and adds one of its own, so going from another
    // bundle to C means files to drop as well as files to add.
    for (TextureFile& file : SampleTextures(3))
        if (file.path.find("atlas_legs") == std::string::npos && file.path.find("-normals/") == std::string::npos)
            someOfThem.push_back(std::move(file));
    someOfThem.push_back({"vt4patch-hd-textures/terrain/rock.dds", TextureBytes(7, 9000)});
    fs::create_directories(folders.bundlesC);
    MakeBundle(folders.bundlesC.wstring(), someOfThem, c);

    MakeSampleGame(folders.work.wstring());
    folders.freshSnapshot = Settled(folders.work);
    fs::copy(folders.work, folders.fresh, fs::copy_options::recursive);
}

// A snapshot in which two equal runs compare equal: the line with the install time is taken out of
// the record, and under Wine the contents of shortcuts are replaced by a fixed word, so that just
// their presence counts.
Snapshot Settled(const fs::path& folder) {
    Snapshot snapshot = TakeSnapshot(folder.wstring());
    if (platform::RunningUnderWine())
        for (auto& [name, content] : snapshot)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lnk") == 0) content = "shortcut";
    if (!snapshot.count(kSweepRecord)) return snapshot;
    std::istringstream lines(ReadText((folder / kSweepRecord).wstring()));
    std::string text, line;
    while (std::getline(lines, line))
        if (line.rfind("installed_utc=", 0) != 0) text += line + "\n";
    snapshot[kSweepRecord] = text;
    return snapshot;
}

void MakeFolderWritable(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) MakeWritable(entry.path().wstring());
}

// Needs an installed game, since walking the texture folder throws when it is missing. Entries
// deeper than its first level are left as they are.
void MakeInstalledFilesReadOnly(const fs::path& folder) {
    for (const char* name : {"dinput.dll", "ddraw.dll", "vt4hook.ini", kSweepRecord})
        MakeReadOnly((folder / name).wstring());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "vt4patch-hd"))
        MakeReadOnly(entry.path().wstring());
}

// Tries it out instead of going by the platform: 0 when a read-only file can be removed, 1 when it
// is refused. The real operations are called directly, so a table a test has installed does not
// affect the answer.
int UninstallStatusOverReadOnlyFiles(const fs::path& scratch) {
    const fs::path probe = scratch / "read-only-probe.txt";
    test::WriteText(probe.wstring(), "probe");
    MakeReadOnly(probe.wstring());
    const bool removed = platform::RealOperations().removeFile(probe.wstring());
    if (!removed) {
        MakeWritable(probe.wstring());
        fs::remove(probe);
    }
    return removed ? 0 : 1;
}

void RestoreWork(const SweepFolders& folders, const fs::path& from) {
    // Files a run left read-only would keep Windows from removing them.
    MakeFolderWritable(folders.work);
    fs::remove_all(folders.work);
    fs::copy(from, folders.work, fs::copy_options::recursive);
}

// A word is replaced just when the whole of it is a placeholder; the others go through unchanged.
std::vector<std::wstring> SweepCommand(const SweepFolders& folders, std::vector<std::wstring> words) {
    for (std::wstring& word : words) {
        if (word == L"<game>") word = folders.work.wstring();
        if (word == L"<A>") word = folders.bundlesA.wstring();
        if (word == L"<B>") word = folders.bundlesB.wstring();
        if (word == L"<C>") word = folders.bundlesC.wstring();
    }
    return words;
}

int RunSweepChild(const SweepFolders& folders, const std::vector<std::wstring>& arguments) {
    int exitCode = -1;
    // Tries again while the program reports that the game is running, up to 600 times half a
    // second apart, about five minutes of waiting. After that the last exit code is returned as it
    // is; -1 means the program could not be started.
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (!RunChildProcess(folders.program, arguments, exitCode)) return -1;
        if (exitCode != static_cast<int>(RunResult::GameRunning)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return exitCode;
}

std::vector<long> SweepPoints(long count, long wanted) {
    std::set<long> points;
    if (wanted <= 0 || wanted >= count) {
        for (long n = 1; n <= count; ++n) points.insert(n);
    } else if (wanted == 1) {
        points.insert(count);
    } else {
        // Spreads the points evenly with the first and last included: 4 wanted out of 10 gives 1,
        // 4, 7 and 10, and 3 wanted gives 1, 5 and 10, as the division rounds down.
        for (long i = 0; i < wanted; ++i) points.insert(1 + i * (count - 1) / (wanted - 1));
    }
    return std::vector<long>(points.begin(), points.end());
}

// The base has to come from Settled too, or the install time alone would make the records differ.
// An empty result means the state found allows no answer.
std::optional<bool> RunCompleted(const SweepFolders& folders, const Snapshot& base) {
    switch (Inspect(folders.work.wstring()).state) {
        case RunCutShort::State::Pending: return false;
        case RunCutShort::State::CleanUpOnly: return true;
        case RunCutShort::State::None: {
            const Snapshot now = Settled(folders.work);
            const auto record = now.find(kSweepRecord);
            const auto before = base.find(kSweepRecord);
            // With nothing left over from a run, the record decides: it must be there and be new
            // or different from the base.
            return record != now.end() && (before == base.end() || before->second != record->second);
        }
        default: return std::nullopt;
    }
}

long EnvNumber(const wchar_t* name, long fallback) {
    std::wstring text;
    if (!platform::GetEnvVar(name, text) || text.empty()) return fallback;
    // Text that does not start with a number gives 0, not the fallback, which is for a variable
    // that is unset or empty.
    return std::wcstol(text.c_str(), nullptr, 10);
}

}  // namespace vt4::test
