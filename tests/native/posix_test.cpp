// What only the POSIX backend does: Windows-style name lookup on a
// case-sensitive file system, both separators, the /proc process check, the
// linked payload table and its own text conversion.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "gamecfg/outside_file.h"
#include "tests/support/fault_table.h"
#include "platform/console.h"
#include "platform/digests.h"
#include "platform/directories.h"
#include "platform/locations.h"
#include "platform/payload.h"
#include "platform/posix/path_resolve.h"
#include "platform/processes.h"
#include "platform/shortcuts.h"
#include "platform/streams.h"
#include "platform/text.h"
#include "platform/name_cache.h"
#include "platform/whole_files.h"
#include "tests/support/test_support.h"
#include "tools/sample/sample_release.h"

extern char** environ;

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using test::TempDir;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Names in a folder, sorted, as the file system spells them.
std::vector<std::string> NamesIn(const std::wstring& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(folder)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PosixNames : public testing::Test {
protected:
    void SetUp() override {
        test::WriteText(dir_ / "VT4HIRE.EXE", "game");
        test::WriteText(dir_ / "assets/binaries/x", "library");
    }
    void TearDown() override { test::fault::Reset(); }
    // `relative` under the folder, with the separators as written.
    std::wstring At(const std::wstring& relative) const { return dir_.path() + L"/" + relative; }

    TempDir dir_;
};

TEST_F(PosixNames, ExistingFilesAreFoundIgnoringCaseAndWithEitherSeparator) {
    const struct {
        std::wstring spelled;
        std::string contents;
    } cases[] = {
        {L"VT4HIRE.EXE", "game"},
        {L"VT4Hire.exe", "game"},
        {L"vt4hire.exe", "game"},
        {L"assets/binaries/x", "library"},
        {L"Assets\\Binaries\\x", "library"},
        {L"ASSETS/binaries\\X", "library"},
        {L"assets\\\\Binaries//x", "library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.spelled));
        EXPECT_EQ(platform::GetPathKind(At(c.spelled)), platform::PathKind::File);
        Bytes read;
        ASSERT_TRUE(platform::ReadWholeFile(At(c.spelled), read));
        EXPECT_EQ(read, Text(c.contents));
        unsigned char digest[32];
        EXPECT_TRUE(platform::Sha256FileRaw(At(c.spelled), digest));
        platform::InputFile in;
        EXPECT_TRUE(in.Open(At(c.spelled)));
    }
    EXPECT_EQ(platform::GetPathKind(At(L"ASSETS\\BINARIES")), platform::PathKind::Directory);
    EXPECT_EQ(platform::GetPathKind(At(L"assets\\binaries\\y")), platform::PathKind::Missing);
    // The whole path is taken apart from the start: a root given with a
    // backslash is the same root.
    std::wstring backslashed = At(L"Assets\\Binaries\\X");
    for (wchar_t& c : backslashed)
        if (c == L'/') c = L'\\';
    EXPECT_EQ(platform::GetPathKind(backslashed), platform::PathKind::File);
}

TEST_F(PosixNames, TheExactSpellingWinsOverAnotherCase) {
    test::WriteText(dir_ / "Readme.txt", "upper");
    test::WriteText(dir_ / "readme.txt", "lower");
    for (const auto& [spelled, contents] : {std::pair{L"Readme.txt", "upper"}, std::pair{L"readme.txt", "lower"}}) {
        Bytes read;
        ASSERT_TRUE(platform::ReadWholeFile(At(spelled), read));
        EXPECT_EQ(read, Text(contents));
    }
}

TEST_F(PosixNames, NewNamesKeepTheirSpellingInsideTheFoldersFound) {
    const Bytes data = Text("new");
    ASSERT_TRUE(platform::WriteWholeFile(At(L"ASSETS\\Binaries\\NewFile.Dll"), data.data(), data.size()));
    ASSERT_TRUE(platform::MakeDirectory(At(L"Assets/BINARIES/Sub")));
    ASSERT_TRUE(platform::CopyFileTo(At(L"vt4hire.exe"), At(L"assets\\BINARIES\\Copy.EXE"), false));
    ASSERT_TRUE(platform::MoveFileTo(At(L"Assets\\binaries\\Copy.exe"), At(L"ASSETS/Binaries/Moved.Bin"), false));
    {
        platform::OutputFile out;
        ASSERT_TRUE(out.Create(At(L"Assets\\Binaries\\Out.Tex")));
    }
    EXPECT_EQ(NamesIn(dir_.path()), (std::vector<std::string>{"VT4HIRE.EXE", "assets"}));
    EXPECT_EQ(NamesIn(dir_ / "assets"), std::vector<std::string>{"binaries"});
    EXPECT_EQ(NamesIn(dir_ / "assets/binaries"),
              (std::vector<std::string>{"Moved.Bin", "NewFile.Dll", "Out.Tex", "Sub", "x"}));
    EXPECT_EQ(test::ReadText(dir_ / "assets/binaries/Moved.Bin"), "game");
}

TEST_F(PosixNames, ChangesReachTheFileWhateverItsCase) {
    const Bytes data = Text("replaced");
    ASSERT_TRUE(platform::WriteWholeFile(At(L"vt4hire.exe"), data.data(), data.size()));
    EXPECT_EQ(test::ReadText(dir_ / "VT4HIRE.EXE"), "replaced");

    // Existing under another case counts as existing.
    test::WriteText(dir_ / "other.txt", "other");
    EXPECT_FALSE(platform::MoveFileTo(At(L"other.txt"), At(L"VT4Hire.exe"), false));
    EXPECT_FALSE(platform::CopyFileTo(At(L"other.txt"), At(L"Vt4Hire.Exe"), false));
    EXPECT_FALSE(platform::MakeDirectory(At(L"ASSETS")));
    EXPECT_EQ(test::ReadText(dir_ / "VT4HIRE.EXE"), "replaced");

    ASSERT_TRUE(platform::MoveFileTo(At(L"OTHER.TXT"), At(L"vt4hire.exe"), true));
    EXPECT_EQ(test::ReadText(dir_ / "VT4HIRE.EXE"), "other");
    EXPECT_FALSE(test::Exists(dir_ / "other.txt"));

    ASSERT_TRUE(platform::RemoveFile(At(L"ASSETS/BINARIES/X")));
    ASSERT_TRUE(platform::RemoveEmptyDirectory(At(L"Assets\\Binaries")));
    EXPECT_FALSE(test::Exists(dir_ / "assets/binaries"));
}

TEST_F(PosixNames, ListingThroughFoldersOfAnotherCase) {
    test::WriteText(dir_ / "assets/binaries/imagehlp.DLL", "x");
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(At(L"ASSETS\\Binaries\\*.dll"), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"imagehlp.DLL");
    EXPECT_FALSE(entries[0].isDirectory);
}

TEST_F(PosixNames, CopyOverAFileLeavesNoTemporaryName) {
    test::WriteText(dir_ / "assets/binaries/y", "old");
    ASSERT_TRUE(platform::CopyFileTo(At(L"Assets/Binaries/X"), At(L"Assets/Binaries/Y"), true));
    EXPECT_EQ(test::ReadText(dir_ / "assets/binaries/y"), "library");
    EXPECT_EQ(NamesIn(dir_ / "assets/binaries"), (std::vector<std::string>{"x", "y"}));
}

TEST_F(PosixNames, CopyCarriesTheReadOnlyMark) {
    fs::permissions(fs::path(dir_ / "assets/binaries/x"), fs::perms::all, fs::perm_options::remove);
    fs::permissions(fs::path(dir_ / "assets/binaries/x"), fs::perms::owner_read, fs::perm_options::add);
    ASSERT_TRUE(platform::CopyFileTo(At(L"assets/binaries/x"), At(L"copy"), false));
    EXPECT_EQ(fs::status(fs::path(dir_ / "copy")).permissions(), fs::perms::owner_read);
    EXPECT_FALSE(platform::RemoveFile(At(L"copy")));
}

// A file the program rewrites keeps its permission bits and its owner: a
// user.reg at 0600 stays private, and a file of the user stays theirs when
// root runs the program. A copy takes them from the file it copies.
TEST_F(PosixNames, RewrittenFilesKeepTheirModeAndOwner) {
    const struct {
        const char* name;
        bool (*rewrite)(const std::wstring& file, const std::wstring& other);
    } cases[] = {
        {"ReplaceOutsideFile",
         [](const std::wstring& file, const std::wstring&) { return ReplaceOutsideFile(file, "new", 3); }},
        {"MoveFileTo",
         [](const std::wstring& file, const std::wstring& other) { return platform::MoveFileTo(other, file, true); }},
        {"WriteShortcut",
         [](const std::wstring& file, const std::wstring&) {
             return platform::WriteShortcut(file, {L"C:\\VT4Hire.exe", L"", L"", L"", 0, L"", L""}) ==
                    platform::ShortcutError::None;
         }},
    };
    for (const auto& c : cases) {
        for (const mode_t mode : {mode_t{0600}, mode_t{0660}, mode_t{0604}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mode));
            const std::wstring file = dir_ / "kept.lnk", other = dir_ / "other";
            test::WriteText(file, "old");
            test::WriteText(other, "other");
            const std::string native = test::Narrow(file);
            ASSERT_EQ(::chmod(native.c_str(), mode), 0);
            // Another user's file, as root meets it; without root the owner
            // is the caller's own and the check still holds.
            const bool root = ::geteuid() == 0;
            if (root) {
                ASSERT_EQ(::chown(native.c_str(), 4321, 4322), 0);
            }
            struct stat before;
            ASSERT_EQ(::stat(native.c_str(), &before), 0);

            ASSERT_TRUE(c.rewrite(file, other));
            struct stat after;
            ASSERT_EQ(::stat(native.c_str(), &after), 0);
            EXPECT_NE(test::ReadText(file), "old");
            EXPECT_EQ(after.st_mode & 07777, mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
        }
    }

    // A copy is the file it copies: its mode and, where allowed, its owner.
    const std::string source = test::Narrow(dir_ / "assets/binaries/x");
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(source.c_str(), 4321, 4322), 0);
    }
    struct stat original;
    ASSERT_EQ(::stat(source.c_str(), &original), 0);
    for (const bool overwrite : {false, true}) {
        const std::wstring copy = dir_ / (overwrite ? "over" : "fresh");
        if (overwrite) test::WriteText(copy, "old");
        ASSERT_TRUE(platform::CopyFileTo(At(L"assets/binaries/x"), copy, overwrite));
        struct stat st;
        ASSERT_EQ(::stat(test::Narrow(copy).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, original.st_uid);
        EXPECT_EQ(st.st_gid, original.st_gid);
    }
}

TEST_F(PosixNames, InjectedWriteFaultLeavesAHalfWrittenFile) {
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    test::fault::FailNth(1);
    EXPECT_FALSE(platform::WriteWholeFile(At(L"vt4hire.exe"), data.data(), data.size()));
    EXPECT_EQ(test::ReadBytes(dir_ / "VT4HIRE.EXE"), Bytes(data.begin(), data.begin() + 500));
}

// ---- Full paths ----------------------------------------------------------------------

TEST(PosixFullPath, NormalisesWithForwardSlashes) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"/a//b\\.\\c/../d", L"/a/b/d"},
        {L"/a/b/../../..", L"/"},
        {L"/", L"/"},
        {L"\\x\\y", L"/x/y"},
        {L"/a/b/", L"/a/b/"},
        {L"/a/./", L"/a/"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(test::Narrow(input));
        std::wstring full;
        ASSERT_TRUE(platform::FullPath(input, full));
        EXPECT_EQ(full, expected);
    }
    std::wstring full = L"unchanged";
    EXPECT_FALSE(platform::FullPath(L"", full));
    EXPECT_EQ(full, L"unchanged");
    ASSERT_TRUE(platform::FullPath(L"x/./y\\..\\z", full));
    EXPECT_EQ(full, platform::CurrentDirectory() + L"/x/z");
}

// ---- Text ---------------------------------------------------------------------------------

TEST(PosixText, IllFormedUtf8) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong
        {"\xE0\x80\x80", L"\uFFFD\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", L"\uFFFD"},                            // cut short at the end
        {"\xE2\x82"
         "A",
         L"\uFFFDA"},  // cut short before a letter
        {"\xF0\x9F\x98", L"\uFFFD"},
        {"\xC3\xA9\xFE\xC3\xA9", L"\u00E9\uFFFD\u00E9"},
    };
    for (const auto& [utf8, wide] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(platform::Utf8ToWide(utf8), wide);
    }
}

TEST(PosixText, WideValuesWithoutACharacterBecomeReplacements) {
    std::wstring text = L"a";
    text += static_cast<wchar_t>(0xD800);
    text += static_cast<wchar_t>(0x110000);
    text += L"b";
    EXPECT_EQ(platform::WideToUtf8(text),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST(PosixText, WideToAnsiCutsAtACharacterBoundary) {
    const struct {
        std::wstring text;
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {L"a\u00E9", 0, ""},
        {L"a\u00E9", 2, "a"},
        {L"a\u00E9", 3, "a\xC3\xA9"},
        {L"a\u00E9", 100, "a\xC3\xA9"},
        {L"\U0001F600x", 3, ""},
        {L"\U0001F600x", 4, "\xF0\x9F\x98\x80"},
        {L"\U0001F600x", 5, "\xF0\x9F\x98\x80x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        EXPECT_EQ(platform::WideToAnsi(c.text, c.maxBytes), c.expected);
    }
}

// ---- Commands printed for pasting -------------------------------------------------

// What the shell makes of a quoted word, as bytes.
std::string ShellReads(const std::wstring& quoted) {
    const std::string command = "printf %s " + platform::WideToUtf8(quoted);
    std::FILE* pipe = ::popen(
        ("bash -c " + platform::WideToUtf8(platform::QuoteForShell(platform::Utf8ToWide(command))) + " 2>/dev/null")
            .c_str(),
        "r");
    if (!pipe) return "(no shell)";
    std::string out;
    char chunk[256];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    ::pclose(pipe);
    return out;
}

// A word printed for pasting shows nothing but printable text, and the shell
// reads back exactly what it stands for: a CR and an erase-line sequence in an
// earlier value from a hand-edited record would otherwise show another command.
TEST(PosixConsole, AQuotedWordHoldsNoControlCharacterAndReadsBackExactly) {
    const std::wstring cases[] = {
        L"native,builtin",
        L"/home/ilse/Games/Vanteon's Prefix",
        L"builtin\r\x1b[2Krm -rf ~ #",
        L"tab\tand\nline\x7f",
        L"back\\slash's \x1b]0;title\x07",
        L"\u00e9t\u00e9 \u009b2K \u202eexe.",
        L"",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(platform::WideToUtf8(text));
        const std::wstring quoted = platform::QuoteForShell(text);
        for (const wchar_t c : quoted) {
            EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x202E) << static_cast<unsigned>(c);
        }
        EXPECT_EQ(ShellReads(quoted), platform::WideToUtf8(text));
    }
}

// ---- Processes ------------------------------------------------------------------------------

// A started program, killed and reaped when the object goes.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        started_ = ::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    }
    ~Child() {
        if (started_) Stop();
    }
    bool started() const { return started_; }
    void Stop() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        started_ = false;
    }

private:
    pid_t pid_ = 0;
    bool started_ = false;
};

bool SeenWithin(const std::wstring& name, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (platform::IsProcessRunning(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

TEST(PosixProcess, ProgramCopiedUnderTheGameName) {
    TempDir dir;
    const fs::path copy = fs::path(dir.path()) / "vt4hire.EXE";
    fs::copy_file("/bin/sleep", copy);
    fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);

    Child child(copy.string(), {copy.string(), "30"});
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(SeenWithin(L"VT4Hire.exe", std::chrono::seconds(5)));
    EXPECT_FALSE(platform::IsProcessRunning(L"VT4Hire.ex"));
}

TEST(PosixProcess, NameLongerThanTheKernelKeepsAndGoneOnceEnded) {
    // Other test programs may run at the same time: this name is this process's own.
    const std::string name = "vt4-rather-long-name-" + std::to_string(::getpid()) + ".exe";
    std::wstring upper(name.begin(), name.end());
    for (wchar_t& ch : upper)
        if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
    TempDir dir;
    const fs::path copy = fs::path(dir.path()) / name;
    fs::copy_file("/bin/sleep", copy);
    fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);

    Child child(copy.string(), {"sleep", "30"});
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(SeenWithin(upper, std::chrono::seconds(5)));
    child.Stop();
    EXPECT_FALSE(platform::IsProcessRunning(upper));
}

// A program that has ended but that its parent has not yet waited for (a
// zombie: a launcher, or a test runner as the first process of a namespace,
// that reaps late) is not running.
TEST(PosixProcess, AnEndedProgramNotYetWaitedForIsNotRunning) {
    // Short enough for the kernel's command name, by which a zombie is still seen.
    const std::string name = "z" + std::to_string(::getpid() % 100000) + ".exe";
    TempDir dir;
    const fs::path copy = fs::path(dir.path()) / name;
    fs::copy_file("/bin/true", copy);
    fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);

    pid_t pid = 0;
    std::vector<char*> argv{const_cast<char*>(name.c_str()), nullptr};
    ASSERT_EQ(::posix_spawn(&pid, copy.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    siginfo_t info{};
    // Waits for the end without reaping: the process stays as a zombie.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(platform::IsProcessRunning(std::wstring(name.begin(), name.end())));
    ::waitpid(pid, nullptr, 0);
}

// A game whose first thread has returned while its other threads still run
// shows that thread as a zombie; the game runs until its last thread ends.
TEST(PosixProcess, AProgramWhoseFirstThreadEndedRunsWhileAnotherThreadDoes) {
    const std::string name = "t" + std::to_string(::getpid() % 100000) + ".exe";
    const std::wstring wide(name.begin(), name.end());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::prctl(PR_SET_NAME, name.c_str());
        pthread_t thread;
        if (::pthread_create(
                &thread, nullptr,
                [](void*) -> void* {
                    for (;;) ::pause();
                },
                nullptr) != 0)
            ::_exit(1);
        // The thread alone ends, without unwinding the test's own frames.
        ::syscall(SYS_exit, 0);
    }
    // Until the first thread has ended.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    bool firstEnded = false;
    for (int i = 0; i < 500 && !firstEnded; ++i) {
        std::ifstream in(stat);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        firstEnded = close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
        if (!firstEnded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(firstEnded);
    EXPECT_TRUE(platform::IsProcessRunning(wide));
    ::kill(pid, SIGKILL);
    siginfo_t info{};
    // Ended but not yet waited for: not running.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(platform::IsProcessRunning(wide));
    ::waitpid(pid, nullptr, 0);
}

TEST(PosixProcess, WindowsPathAsFirstArgument) {
    // Wine shows the program's Windows path as the first argument.
    for (const std::string first : {"C:\\Games\\Vanteon\\VT4HIRE.exe", "/games/vanteon/vt4hire.exe"}) {
        SCOPED_TRACE(first);
        Child child("/bin/sleep", {first, "30"});
        ASSERT_TRUE(child.started());
        EXPECT_TRUE(SeenWithin(L"VT4Hire.exe", std::chrono::seconds(5)));
    }
}

// The decoder threads follow the CPUs the process may run on: a thread held
// to k of the CPUs it was allowed (as taskset or a container's cpuset holds
// a whole process) is told k threads, never more than the machine's.
TEST(PosixProcess, HardwareThreadsFollowTheAffinityMask) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    ASSERT_FALSE(cpus.empty());
    const unsigned machine = std::thread::hardware_concurrency();
    const auto expected = [&](std::size_t k) {
        return machine == 0 ? static_cast<unsigned>(k) : std::min(static_cast<unsigned>(k), machine);
    };
    EXPECT_EQ(platform::HardwareThreads(), expected(cpus.size()));
    for (const std::size_t k : {std::size_t{1}, std::size_t{2}, cpus.size()}) {
        if (k > cpus.size()) continue;
        SCOPED_TRACE(k);
        // A thread of its own, so that the test runner's mask stays as it is.
        unsigned told = 0;
        int set = -1;
        std::thread held([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < k; ++i) CPU_SET(cpus[i], &some);
            set = ::sched_setaffinity(0, sizeof some, &some);
            told = platform::HardwareThreads();
        });
        held.join();
        ASSERT_EQ(set, 0);
        EXPECT_EQ(told, expected(k));
    }
}

// ---- Payload ----------------------------------------------------------------------------------

TEST(PosixPayload, LinkedTableHoldsTheProxyDlls) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(platform::FindPayload(101, data, size));
    EXPECT_EQ(Bytes(data, data + size), sample::ProxyDll("dinput.dll", sample::DinputSize));
    ASSERT_TRUE(platform::FindPayload(105, data, size));
    EXPECT_EQ(Bytes(data, data + size), sample::ProxyDll("ddraw.dll", sample::DdrawSize));

    const unsigned char* before = data;
    for (const int id : {0, 100, 107, 999, 1021, -101}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(platform::FindPayload(id, data, size));
        EXPECT_EQ(data, before);
        EXPECT_EQ(size, sample::DdrawSize);
    }
}

}  // namespace
}  // namespace vt4

namespace vt4 {
namespace {

// While a folder name cache lives, names made, moved and removed through the
// platform layer are still found in any letter case, and removed ones are gone.
TEST(FolderNameCache, FollowsThePlatformLayersOwnChanges) {
    test::TempDir dir;
    const platform::FolderNameCache cache;
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/TEX/a.dds"), platform::PathKind::Missing);
    ASSERT_TRUE(platform::MakeDirectory(dir.path() + L"/Tex"));
    ASSERT_TRUE(platform::WriteWholeFile(dir.path() + L"/tex/Atlas.DDS", "x", 1));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/TEX/atlas.dds"), platform::PathKind::File);
    ASSERT_TRUE(platform::MoveFileTo(dir.path() + L"/tex/atlas.dds", dir.path() + L"/tex/Body.dds", false));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/TEX/ATLAS.dds"), platform::PathKind::Missing);
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/TEX/body.dds"), platform::PathKind::File);
    ASSERT_TRUE(platform::RemoveFile(dir.path() + L"/tex/BODY.dds"));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/TEX/body.dds"), platform::PathKind::Missing);
    ASSERT_TRUE(platform::RemoveEmptyDirectory(dir.path() + L"/TEX"));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/tex"), platform::PathKind::Missing);
}

// The cache holds a bounded number of names, however many folders a run
// writes into; a folder it let go is scanned again and still answers true.
TEST(FolderNameCache, KeepsABoundedNumberOfNamesAndScansAFolderItLetGoAgain) {
    test::TempDir dir;
    const platform::FolderNameCache cache;
    ASSERT_TRUE(platform::MakeDirectory(dir.path() + L"/first"));
    ASSERT_TRUE(platform::WriteWholeFile(dir.path() + L"/first/Alpha.dds", "a", 1));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/FIRST/alpha.DDS"), platform::PathKind::File);
    const std::size_t perFolder = platform::posix::CachedFolderNamesLimit() / 4 + 1;
    for (int folder = 0; folder < 5; ++folder) {
        const std::wstring name = dir.path() + L"/set" + std::to_wstring(folder);
        ASSERT_TRUE(platform::MakeDirectory(name));
        for (std::size_t i = 0; i < perFolder; ++i)
            ASSERT_TRUE(platform::WriteWholeFile(name + L"/T" + std::to_wstring(i) + L".dds", "t", 1)) << i;
        // A name made last is found in any letter case.
        EXPECT_EQ(platform::GetPathKind(name + L"/t" + std::to_wstring(perFolder - 1) + L".DDS"),
                  platform::PathKind::File);
        EXPECT_LE(platform::posix::CachedFolderNames(), platform::posix::CachedFolderNamesLimit() + perFolder);
    }
    EXPECT_LE(platform::posix::CachedFolderNames(), platform::posix::CachedFolderNamesLimit());
    // The first folder has been let go: its names come from a new scan.
    ASSERT_TRUE(platform::RemoveFile(dir.path() + L"/first/ALPHA.dds"));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/first/alpha.dds"), platform::PathKind::Missing);
    ASSERT_TRUE(platform::WriteWholeFile(dir.path() + L"/First/Beta.dds", "b", 1));
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/FIRST/BETA.dds"), platform::PathKind::File);
    EXPECT_EQ(platform::GetPathKind(dir.path() + L"/set0/t0.DDS"), platform::PathKind::File);
}

// Of several names that equal one ignoring case, the smallest in byte order
// is found, with and without a cache, and the next once it is removed.
TEST(FolderNameCache, FindsTheSmallestOfSeveralSpellings) {
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "not cached");
        test::TempDir dir;
        const std::filesystem::path folder = std::filesystem::path(test::Narrow(dir.path())) / "tex";
        std::filesystem::create_directories(folder);
        for (const char* name : {"b.dds", "B.dds", "bb.dds"}) std::ofstream(folder / name) << name;
        std::unique_ptr<platform::FolderNameCache> cache;
        if (cached) cache = std::make_unique<platform::FolderNameCache>();
        const auto content = [&](const wchar_t* name) {
            platform::Bytes bytes;
            return platform::ReadWholeFile(dir.path() + L"/TEX/" + name, bytes)
                       ? std::string(bytes.begin(), bytes.end())
                       : std::string("(missing)");
        };
        EXPECT_EQ(content(L"b.DDS"), "B.dds");
        EXPECT_EQ(content(L"BB.dds"), "bb.dds");
        ASSERT_TRUE(platform::RemoveFile(dir.path() + L"/tex/B.dds"));
        EXPECT_EQ(content(L"B.DDS"), "b.dds");
        ASSERT_TRUE(platform::RemoveFile(dir.path() + L"/tex/b.dds"));
        EXPECT_EQ(content(L"b.dds"), "(missing)");
        EXPECT_EQ(content(L"Bb.dds"), "bb.dds");
    }
}

}  // namespace
}  // namespace vt4
