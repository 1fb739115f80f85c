// Game folders inside a Wine prefix: the prefix found on disk with its drive
// links, the shortcut that starts the game inside it, and the per-game DLL
// overrides in its user.reg, with a running wineserver and a rollback.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/game_folder.h"
#include "core/install_record.h"
#include "install/install_run.h"
#include "gamecfg/wine_overrides.h"
#include "run/run_changes.h"
#include "gamecfg/shortcut.h"
#include "platform/common/shell_link.h"
#include "tests/support/fault_table.h"
#include "tests/support/link_reader.h"
#include "platform/whole_files.h"
#include "platform/wine.h"
#include "status/status_run.h"
#include "tests/support/shortcut_support.h"
#include "tests/support/note_list.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using test::Narrow;
using test::TempDir;

// A prefix as wineboot leaves it, as far as the program looks: drive_c, the
// dosdevices links (with a raw device and a port that are no drives), user.reg.
class FakePrefix : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Native(Prefix() + L"/drive_c/Games/VT4"));
        fs::create_directories(Native(Prefix() + L"/dosdevices"));
        fs::create_directories(Native(dir_ / "library"));
        fs::create_symlink("../drive_c", Native(Prefix() + L"/dosdevices/c:"));
        fs::create_symlink("/", Native(Prefix() + L"/dosdevices/z:"));
        fs::create_symlink(Native(dir_ / "library"), Native(Prefix() + L"/dosdevices/D:"));
        fs::create_symlink("/dev/sr0", Native(Prefix() + L"/dosdevices/d::"));
        fs::create_symlink("/dev/ttyS0", Native(Prefix() + L"/dosdevices/com1"));
        test::WriteText(UserReg(), kUserReg);
    }
    void TearDown() override { test::fault::Reset(); }

    static std::string Native(const std::wstring& path) { return Narrow(path); }
    std::wstring Prefix() const { return dir_ / "pfx"; }
    std::wstring Game() const { return Prefix() + L"/drive_c/Games/VT4"; }
    std::wstring UserReg() const { return Prefix() + L"/user.reg"; }

    static constexpr char kUserReg[] =
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
        "#arch=win64\n\n"
        "[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides] 1702737601\n"
        "#time=1da2f9b3c4d5e6f\n"
        "\"ddraw\"=\"builtin\"\n\n"
        "[Software\\\\Wine\\\\Direct3D] 1702737602\n"
        "#time=1da2f9b3c4d5e70\n"
        "\"renderer\"=\"gl\"\n";

    TempDir dir_;
};

TEST_F(FakePrefix, FoundFromAFolderInsideWithItsDriveLinks) {
    platform::WinePrefix prefix;
    ASSERT_TRUE(platform::FindWinePrefix(Game(), prefix));
    EXPECT_EQ(Narrow(prefix.root), Narrow(Prefix()));
    std::map<wchar_t, std::string> drives;
    for (const platform::DriveLink& drive : prefix.drives) drives[drive.letter] = Narrow(drive.target);
    EXPECT_EQ(drives,
              (std::map<wchar_t, std::string>{
                  {L'c', Native(Prefix()) + "/dosdevices/../drive_c"}, {L'd', Native(dir_ / "library")}, {L'z', "/"}}));
    // Drive letters map as Wine maps them, for folders on the linked drive too.
    EXPECT_EQ(Narrow(platform::WindowsPathInPrefix(Game(), prefix)), "C:\\Games\\VT4");
    EXPECT_EQ(Narrow(platform::WindowsPathInPrefix(dir_ / "library/VT4", prefix)), "D:\\VT4");

    EXPECT_FALSE(platform::FindWinePrefix(dir_ / "library", prefix));
    EXPECT_FALSE(platform::FindWinePrefix(dir_.path(), prefix));
}

TEST_F(FakePrefix, ShortcutStartsTheGameThroughTheDriveLetters) {
    test::WriteText(Game() + L"/VT4Hire.exe", "MZ");
    // Spelled in other letter cases, as a Windows path would be; the shortcut
    // holds the names as they are on disk.
    const std::wstring spelled = Prefix() + L"/Drive_C/games/vt4";
    std::wstring error;
    ASSERT_TRUE(test::CreateShortcutIn(spelled, WindowedShortcutName, error)) << Narrow(error);

    platform::Bytes expected;
    ASSERT_TRUE(platform::BuildShellLink({L"C:\\Games\\VT4\\VT4Hire.exe", L"-window", L"C:\\Games\\VT4",
                                          L"C:\\Games\\VT4\\VT4Hire.exe", 0, L"Vanteon 4: Hirelings (windowed)", L""},
                                         expected));
    EXPECT_EQ(test::ReadBytes(Game() + L"/" + WindowedShortcutName), expected);
}

// The prefix whose drive letters name the game: the one the run names (its
// DLL overrides go there), else the one around the folder, else none, where
// Wine's default drive Z: stands for /. Read back by the tests' own reader.
TEST_F(FakePrefix, ShortcutNamesTheGameByThePrefixTheRunUses) {
    // A prefix Wine has not started in yet: no drive links so far.
    fs::create_directories(Native(dir_ / "fresh/drive_c/VT4"));
    const struct {
        const char* name;
        std::wstring game, prefix;
        std::string shown;
    } cases[] = {
        {"inside the prefix", Game(), L"", "C:\\Games\\VT4"},
        {"in no prefix", dir_ / "library/VT4", L"", "Z:" + Native(dir_ / "library/VT4")},
        {"named prefix, on its drive D:", dir_ / "library/VT4", Prefix(), "D:\\VT4"},
        {"named prefix, beside it", dir_ / "elsewhere/VT4", Prefix(), "Z:" + Native(dir_ / "elsewhere/VT4")},
        {"named prefix without drive links", dir_ / "fresh/drive_c/VT4", dir_ / "fresh", "C:\\VT4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteText(c.game + L"/VT4Hire.exe", "MZ");
        std::string shown = c.shown;
        for (char& ch : shown)
            if (ch == '/') ch = '\\';
        std::wstring error;
        ASSERT_TRUE(test::CreateShortcutIn(c.game, WindowedShortcutName, error, c.prefix)) << Narrow(error);
        test::LinkFields link;
        ASSERT_TRUE(test::ReadLinkFields(test::ReadBytes(c.game + L"/" + WindowedShortcutName), link));
        EXPECT_EQ(Narrow(link.target), shown + "\\VT4Hire.exe");
        EXPECT_EQ(Narrow(link.workingDirectory), shown);
        EXPECT_EQ(Narrow(link.iconPath), shown + "\\VT4Hire.exe");
        EXPECT_EQ(Narrow(link.arguments), "-window");
    }
}

// ---- The DLL overrides in user.reg ---------------------------------------------------

class PrefixRun : public FakePrefix {
protected:
    void SetUp() override {
        FakePrefix::SetUp();
        test::MakeSampleGame(Game());
    }
    RunResult Install() {
        capture_.Clear();
        const RunResult result = RunInstall(Game(), Components{}, test::Unasked());
        log_ = Narrow(capture_.text());
        return result;
    }
    RunResult Uninstall() {
        capture_.Clear();
        const RunResult result = RunUninstall(Game(), true);
        log_ = Narrow(capture_.text());
        return result;
    }
    InstallRecord Record() const {
        InstallRecord record;
        EXPECT_TRUE(ReadInstallRecord(Game() + L"/vt4patch-install.ini", record));
        return record;
    }
    bool Logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

    test::LogCapture capture_;
    std::string log_;
};

TEST_F(PrefixRun, InstallSetsTheOverridesAndUninstallPutsUserRegBack) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_TRUE(
        Logged("  - create Vanteon 4 Hirelings (Windowed).lnk\n"
               "  - set the Wine DLL overrides dinput, ddraw = native,builtin for VT4Hire.exe (" +
               Native(UserReg()) + ")\n"));
    EXPECT_TRUE(Logged("Set the Wine DLL overrides for VT4Hire.exe\n"));
    EXPECT_FALSE(Logged("warning:"));
    const std::string edited = test::ReadText(UserReg());
    EXPECT_NE(edited.find("#time=1da2f9b3c4d5e6f\n\"ddraw\"=\"native,builtin\"\n\"dinput\"=\"native,builtin\"\n\n"),
              std::string::npos)
        << edited;
    EXPECT_FALSE(test::Exists(UserReg() + L".vt4patch-new"));

    InstallRecord record = Record();
    EXPECT_EQ(record.at("wine.dll_overrides"), "set");
    EXPECT_EQ(record.at("wine.dll_overrides.in"), Native(UserReg()));
    EXPECT_EQ(record.at("wine.dll_overrides.previous.ddraw"), "\"ddraw\"=\"builtin\"");
    EXPECT_EQ(record.count("wine.dll_overrides.previous.dinput"), 0u);
    EXPECT_EQ(record.count("wine.dll_overrides.created_key"), 0u);

    // An update finds its own values and keeps what the first install found.
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), edited);
    EXPECT_EQ(Record().at("wine.dll_overrides.previous.ddraw"), "\"ddraw\"=\"builtin\"");

    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_TRUE(Logged("  - remove the Wine DLL overrides for VT4Hire.exe (" + Native(UserReg()) + ")\n"));
    EXPECT_TRUE(Logged("Removed the Wine DLL overrides for VT4Hire.exe\n"));
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
}

// The record is a file anyone may edit: a NUL byte after the name of
// user.reg must not make the name of the edit's temporary file name user.reg.
// The name so spelt is not the user.reg of the prefix that holds the game
// folder, which is edited instead, back to what it was before the install.
TEST_F(PrefixRun, ARecordNamingUserRegWithANulByteAfterItDeletesNothing) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    const std::wstring recordPath = Game() + L"/vt4patch-install.ini";
    std::string text = test::ReadText(recordPath);
    const std::string in = "wine.dll_overrides.in=" + Native(UserReg());
    const std::size_t at = text.find(in);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + in.size(), std::string("\0\0", 2));
    test::WriteText(recordPath, text);

    Uninstall();
    ASSERT_TRUE(test::Exists(UserReg())) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg) << log_;
}

TEST_F(PrefixRun, AKeyTheInstallCreatedGoesOnUninstall) {
    const std::string original = "WINE REGISTRY Version 2\n\n#arch=win64\n";
    test::WriteText(UserReg(), original);
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_EQ(Record().at("wine.dll_overrides.created_key"), "Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides");
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), original);
}

TEST_F(PrefixRun, AFailureAfterTheEditPutsUserRegBack) {
    test::fault::FailPath(L"vt4patch-install.ini");
    ASSERT_EQ(Install(), RunResult::Failed) << log_;
    EXPECT_TRUE(Logged("Rolling back...\n"));
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
    EXPECT_FALSE(test::Exists(UserReg() + L".vt4patch-new"));
}

TEST_F(PrefixRun, WithoutUserRegNothingIsPlanned) {
    fs::remove(Native(UserReg()));
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_FALSE(Logged("DLL overrides"));
    EXPECT_EQ(Record().count("wine.dll_overrides"), 0u);
    EXPECT_FALSE(test::Exists(UserReg()));
}

// What other programs of the prefix write to the registry while a run is cut
// short or failing: a value changed, a key added.
std::string WrittenByOthers(std::string text) {
    const std::string renderer = "\"renderer\"=\"gl\"";
    const std::size_t at = text.find(renderer);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, renderer.size(), "\"renderer\"=\"vulkan\"");
    return text + "\n[Software\\\\Wine\\\\X11 Driver] 1702737700\n\"Decorated\"=\"N\"\n";
}

// The install's edit of user.reg is the run's edit outside the folder's
// files: noted in its change log while the file still holds what it held, and
// not made at all when the note cannot be made.
TEST_F(PrefixRun, TheEditIsNotedBeforeItIsMadeAndNotMadeWithoutItsNote) {
    struct Notes : test::NoteList {
        std::wstring userReg;
        std::vector<std::string> edits;  // "<kind> <file> <the file's text then>"
        bool RegistryEdit(const std::string& kind, const std::vector<std::string>& fields) override {
            if (refuse) return false;
            edits.push_back(kind + " " + (fields.empty() ? "" : fields[0]) + " " + test::ReadText(userReg));
            return true;
        }
    };
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "noted");
        test::WriteText(UserReg(), kUserReg);
        Notes notes;
        notes.refuse = refuse;
        notes.userReg = UserReg();
        GameFolder folder;
        ASSERT_TRUE(folder.Open(Game(), &notes));
        InstallRecord record;
        capture_.Clear();
        SetWineOverrides(PlanWineOverrides(Game()), InstallRecord{}, folder, record);
        if (refuse) {
            EXPECT_TRUE(notes.edits.empty());
            EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
            EXPECT_EQ(record.at("wine.dll_overrides"), "not set");
            EXPECT_NE(capture_.text().find(L"warning: could not set the Wine DLL overrides"), std::wstring::npos);
        } else {
            ASSERT_EQ(notes.edits.size(), 1u);
            EXPECT_EQ(notes.edits[0], "wine-user.reg " + Native(UserReg()) + " " + kUserReg);
            EXPECT_NE(test::ReadText(UserReg()), kUserReg);
            EXPECT_EQ(record.at("wine.dll_overrides"), "set");
        }
    }
}

// The undo of the edit, after a failed run or a run cut short, takes away
// the values the run set and puts back the earlier ones in the file as it is
// now: what others wrote since stays.
TEST_F(PrefixRun, TheUndoOfTheEditKeepsWhatOthersWroteSince) {
    const std::string withoutOurKey =
        "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
        "[Software\\\\Wine\\\\Direct3D] 1702737602\n\"renderer\"=\"gl\"\n";
    for (const std::string& start : {std::string(kUserReg), withoutOurKey}) {
        for (const bool cutShort : {false, true}) {
            SCOPED_TRACE(start + (cutShort ? " cut short" : " failed"));
            test::WriteText(UserReg(), start);
            fs::remove(Native(Game() + L"/vt4patch-journal.txt"));
            auto changes = std::make_unique<RunChanges>();
            ASSERT_TRUE(changes->Begin(Game()));
            GameFolder folder;
            ASSERT_TRUE(folder.Open(Game(), changes.get()));
            InstallRecord record;
            SetWineOverrides(PlanWineOverrides(Game()), InstallRecord{}, folder, record);
            ASSERT_EQ(record.at("wine.dll_overrides"), "set");
            const std::string set = test::ReadText(UserReg());
            ASSERT_NE(set, start);
            test::WriteText(UserReg(), WrittenByOthers(set));

            if (cutShort) {
                // The journal stays as the run left it, and so does the
                // temporary file of an edit it had begun; the next run undoes
                // the one and removes the other.
                changes.reset();
                test::WriteText(UserReg() + L".vt4patch-new", "WINE REGISTRY Version 2\n");
                ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
                EXPECT_TRUE(Logged("Undid an interrupted run: 1 change(s) reverted\n")) << log_;
            } else {
                EXPECT_TRUE(changes->RollBack());
            }
            EXPECT_EQ(test::ReadText(UserReg()), WrittenByOthers(start));
            EXPECT_FALSE(test::Exists(UserReg() + L".vt4patch-new"));
            EXPECT_FALSE(test::Exists(Game() + L"/vt4patch-journal.txt"));
        }
    }
}

TEST_F(PrefixRun, UserRegKeepsItsModeAndOwnerAndOptionsIniItsModeWhileInstalled) {
    const std::string reg = Native(UserReg()), options = Native(Game() + L"/options.ini");
    ASSERT_EQ(::chmod(reg.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(options.c_str(), 0660), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(reg.c_str(), 4321, 4322), 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(reg.c_str(), &before), 0);
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        struct stat now, opts;
        ASSERT_EQ(::stat(reg.c_str(), &now), 0);
        ASSERT_EQ(::stat(options.c_str(), &opts), 0);
        EXPECT_EQ(now.st_mode & 07777, 0600u);
        EXPECT_EQ(now.st_uid, before.st_uid);
        EXPECT_EQ(now.st_gid, before.st_gid);
        EXPECT_EQ(opts.st_mode & 07777, 0660u);
    };
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    ASSERT_NE(test::ReadText(UserReg()), kUserReg);
    same("installed");
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
    same("uninstalled");
}

// A user.reg that is a link stays one: the file it names is edited, and
// replaced in its own folder.
TEST_F(PrefixRun, AUserRegLinkStaysALinkAndTheFileItNamesIsEdited) {
    const std::wstring real = dir_ / "registry/user.reg";
    test::WriteText(real, kUserReg);
    fs::remove(Native(UserReg()));
    fs::create_symlink(Native(real), Native(UserReg()));
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_TRUE(fs::is_symlink(Native(UserReg())));
    EXPECT_NE(test::ReadText(real).find("\"dinput\"=\"native,builtin\""), std::string::npos);
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_TRUE(fs::is_symlink(Native(UserReg())));
    EXPECT_EQ(fs::read_symlink(Native(UserReg())), Native(real));
    EXPECT_EQ(test::ReadText(real), kUserReg);
    EXPECT_FALSE(test::Exists(real + L".vt4patch-new"));
    EXPECT_FALSE(test::Exists(UserReg() + L".vt4patch-new"));
}

TEST_F(PrefixRun, AUserRegWithoutAFinalLineEndComesBackByteForByte) {
    const std::string original = std::string(kUserReg).substr(0, std::string(kUserReg).size() - 1);
    const std::string withoutOurKey =
        "WINE REGISTRY Version 2\n\n#arch=win64\n\n[Software\\\\Wine\\\\Direct3D] 1702737602\n\"renderer\"=\"gl\"";
    for (const std::string& text : {original, withoutOurKey}) {
        SCOPED_TRACE(text);
        test::WriteText(UserReg(), text);
        ASSERT_EQ(Install(), RunResult::Success) << log_;
        EXPECT_NE(test::ReadText(UserReg()), text);
        ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
        EXPECT_EQ(test::ReadText(UserReg()), text);
    }
}

TEST_F(PrefixRun, AUtf16UserRegIsLeftAloneWithAWarning) {
    std::string utf16("\xFF\xFE", 2);
    for (const char c : std::string(kUserReg)) utf16 += std::string{c, '\0'};
    test::WriteText(UserReg(), utf16);
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_TRUE(Logged("warning: " + Native(UserReg()) +
                       " is not in the text form Wine writes (UTF-16); the DLL overrides for VT4Hire.exe were not "
                       "set: start the game with WINEDLLOVERRIDES=\"dinput,ddraw=n,b\"\n"))
        << log_;
    EXPECT_EQ(test::ReadText(UserReg()), utf16);
    EXPECT_EQ(Record().at("wine.dll_overrides"), "not set");
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), utf16);
}

// Two patched copies of the game in one prefix share the overrides: the
// uninstall of one leaves them while the other still needs them, and the
// uninstall of the last takes them away.
TEST_F(PrefixRun, TheOverridesStayWhileAnotherPatchedCopyInThePrefixNeedsThem) {
    const std::wstring other = Prefix() + L"/drive_c/Program Files/Brasswick Releases/VT4 copy";
    test::MakeSampleGame(other);
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    ASSERT_EQ(RunInstall(other, Components{}, test::Unasked()), RunResult::Success);
    const std::string both = test::ReadText(UserReg());

    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_TRUE(Logged("Kept the Wine DLL overrides for VT4Hire.exe: the patched game folder " + Native(other) +
                       " in the same Wine prefix needs them\n"))
        << log_;
    EXPECT_EQ(test::ReadText(UserReg()), both);

    // Patched again, then the other copy goes first: this one still needs them.
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    capture_.Clear();
    ASSERT_EQ(RunUninstall(other, true), RunResult::Success);
    EXPECT_NE(test::ReadText(UserReg()).find("\"dinput\"=\"native,builtin\""), std::string::npos);

    // The last patched copy takes them away.
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_TRUE(Logged("Removed the Wine DLL overrides for VT4Hire.exe\n")) << log_;
    EXPECT_EQ(test::ReadText(UserReg()).find("native,builtin"), std::string::npos);
}

// ---- Special files in the prefix ------------------------------------------------------

// A FIFO where the program looks for a file of the prefix: opening it for
// reading would wait for a writer for ever. The watcher opens the other end
// without waiting, which succeeds only while someone has it open for reading
// (and then lets that reader go on).
class FifoWatch {
public:
    explicit FifoWatch(const std::string& path) : path_(path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        thread_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~FifoWatch() { Stop(); }
    bool Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return opened_;
    }

private:
    std::string path_;
    std::atomic<bool> stop_{false}, opened_{false};
    std::thread thread_;
};

TEST_F(PrefixRun, AFifoInThePrefixIsNeverOpened) {
    FifoWatch noted(Native(Prefix()) + "/wineserver");
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_FALSE(noted.Stop());
}

// A FIFO in place of the server's lock file beside a socket: never opened,
// and a server in doubt counts as running.
TEST_F(FakePrefix, AFifoAsTheServersLockIsNeverOpened) {
    struct stat st;
    ASSERT_EQ(::stat(Native(Prefix()).c_str(), &st), 0);
    const std::string noted = "wine-vt4fifo" + std::to_string(::getpid());
    test::WriteText(Prefix() + L"/wineserver", noted);
    const char* tmp = std::getenv("TMPDIR");
    const std::string top = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + noted;
    char name[64];
    std::snprintf(name, sizeof name, "/server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const std::string folder = top + name;
    fs::create_directories(folder);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder + "/socket").c_str(), sizeof address.sun_path - 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << address.sun_path;
    {
        FifoWatch lock(folder + "/lock");
        EXPECT_TRUE(platform::IsWineServerRunning(Prefix()));
        EXPECT_FALSE(lock.Stop());
    }
    ::close(s);
    std::error_code ec;
    fs::remove_all(top, ec);
}

// ---- A running wineserver --------------------------------------------------------------

// A process that holds the prefix's server socket and lock as a live wineserver
// does, in Wine's own server folder or in a folder named in the prefix as
// Debian's Wine makes it. Stop() ends it the way a crash would, leaving both
// files behind.
class FakeWineServer {
public:
    enum class Layout { Wine, Debian };
    FakeWineServer(const std::string& prefix, Layout layout) {
        struct stat st;
        EXPECT_EQ(::stat(prefix.c_str(), &st), 0);
        std::string top = "/tmp/.wine-" + std::to_string(::getuid());
        if (layout == Layout::Debian) {
            const std::string noted = "wine-vt4test" + std::to_string(::getpid());
            const char* tmp = std::getenv("TMPDIR");
            top = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + noted;
            test::WriteText(fs::path(prefix + "/wineserver").wstring(), noted);
            created_ = top;
        }
        ::mkdir(top.c_str(), 0700);
        char name[64];
        std::snprintf(name, sizeof name, "/server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        folder_ = top + name;
        EXPECT_EQ(::mkdir(folder_.c_str(), 0700), 0) << folder_;
        const std::string lock = folder_ + "/lock", socketPath = folder_ + "/socket";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here on.
            const int fd = ::open(lock.c_str(), O_CREAT | O_WRONLY, 0600);
            struct flock hold {};
            hold.l_type = F_WRLCK;
            hold.l_whence = SEEK_SET;
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::fcntl(fd, F_SETLK, &hold) != 0 || s < 0 ||
                ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 1) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the fake server did not start";
        ::close(ready[0]);
    }
    ~FakeWineServer() {
        Stop();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        if (!created_.empty()) fs::remove_all(created_, ec);
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string folder_, created_;
    pid_t pid_ = -1;
};

TEST_F(PrefixRun, RunningWineserverLeavesUserRegAloneWarnsAndSucceeds) {
    FakeWineServer server(Native(Prefix()), FakeWineServer::Layout::Wine);
    EXPECT_TRUE(platform::IsWineServerRunning(Prefix()));
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
    EXPECT_TRUE(Logged("warning: a wineserver is running for the Wine prefix " + Native(Prefix()) +
                       " and would undo a change to its user.reg: the DLL overrides for VT4Hire.exe were not set.\n"
                       "  Close the programs in that prefix and run the install again,\n"
                       "  or start the game with WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" (in Steam, the launch "
                       "options WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %command%).\n"))
        << log_;
    EXPECT_EQ(Record().at("wine.dll_overrides"), "not set");

    // A server that died leaves its socket behind, but no longer holds the
    // lock: the next install sets the overrides.
    server.Stop();
    EXPECT_FALSE(platform::IsWineServerRunning(Prefix()));
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_EQ(Record().at("wine.dll_overrides"), "set");
    EXPECT_NE(test::ReadText(UserReg()), kUserReg);
}

// The uninstall leaves the overrides to the server, says how to remove them
// through it, and keeps what the next run needs to remove them itself.
TEST_F(PrefixRun, UninstallWhileAWineserverRunsKeepsWhatRemovesTheOverridesLater) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    const std::string installed = test::ReadText(UserReg());
    FakeWineServer server(Native(Prefix()), FakeWineServer::Layout::Debian);
    EXPECT_TRUE(platform::IsWineServerRunning(Prefix()));
    ASSERT_EQ(Uninstall(), RunResult::WineOverridesKept) << log_;
    EXPECT_TRUE(Logged("warning: a wineserver is running for the Wine prefix " + Native(Prefix()))) << log_;
    // The install replaced ddraw's "builtin" and added dinput.
    const std::string key = " 'HKCU\\Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides' /v ";
    EXPECT_TRUE(Logged("  WINEPREFIX='" + Native(Prefix()) + "' wine reg add" + key + "ddraw /d 'builtin' /f\n"));
    EXPECT_TRUE(Logged("  WINEPREFIX='" + Native(Prefix()) + "' wine reg delete" + key + "dinput /f\n"));
    EXPECT_TRUE(Logged("\nUninstall complete, except the Wine DLL overrides (see the warning on standard error).\n"));
    EXPECT_EQ(test::ReadText(UserReg()), installed);
    // The patch's files are gone; the note is all that is left of it.
    EXPECT_FALSE(test::Exists(Game() + L"/vt4patch-install.ini"));
    EXPECT_FALSE(test::Exists(Game() + L"/dinput.dll"));
    ASSERT_TRUE(test::Exists(Game() + L"/vt4patch-wine-overrides.ini"));
    capture_.Clear();
    EXPECT_EQ(RunStatus(Game()), StatusResult::AsRecorded);
    log_ = Narrow(capture_.text());
    EXPECT_TRUE(
        Logged("Patch: not installed\nWine DLL overrides: left by an uninstall while a wineserver ran; the "
               "next install or uninstall removes them (vt4patch-wine-overrides.ini)\n"))
        << log_;

    // Still running: the next uninstall keeps them again.
    ASSERT_EQ(Uninstall(), RunResult::WineOverridesKept) << log_;
    EXPECT_TRUE(test::Exists(Game() + L"/vt4patch-wine-overrides.ini"));

    server.Stop();
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_TRUE(Logged("  - remove the Wine DLL overrides for VT4Hire.exe (" + Native(UserReg()) + ")\n")) << log_;
    EXPECT_TRUE(Logged("Removed the Wine DLL overrides for VT4Hire.exe\n")) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
    EXPECT_FALSE(test::Exists(Game() + L"/vt4patch-wine-overrides.ini"));
}

// Two patched copies in one prefix while its server runs: the uninstall of
// one has nothing to leave for later, prints no command that would remove
// what the other copy needs, and keeps no note.
TEST_F(PrefixRun, WhileAWineserverRunsTheOverridesAnotherCopyNeedsStayWithoutCommands) {
    const std::wstring other = Prefix() + L"/drive_c/Games/Second";
    test::MakeSampleGame(other);
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    ASSERT_EQ(RunInstall(other, Components{}, test::Unasked()), RunResult::Success);
    const std::string both = test::ReadText(UserReg());
    FakeWineServer server(Native(Prefix()), FakeWineServer::Layout::Wine);

    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_FALSE(Logged("wine reg")) << log_;
    EXPECT_TRUE(Logged("Kept the Wine DLL overrides for VT4Hire.exe: the patched game folder " + Native(other) +
                       " in the same Wine prefix needs them\n"))
        << log_;
    EXPECT_TRUE(Logged("\nUninstall complete.\n")) << log_;
    EXPECT_FALSE(test::Exists(Game() + L"/vt4patch-wine-overrides.ini"));
    EXPECT_EQ(test::ReadText(UserReg()), both);
}

// An earlier value edited by hand to hold a CR and an erase-line sequence:
// the command printed for it shows only printable text, which the shell
// reads back as the value.
TEST_F(PrefixRun, ACommandPrintedForPastingCarriesNoControlCharacter) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    InstallRecord record = Record();
    record["wine.dll_overrides.previous.ddraw"] = "\"ddraw\"=\"builtin%0D%1B[2Kecho%20harmless\"";
    test::WriteText(Game() + L"/vt4patch-install.ini", InstallRecordText(record));
    FakeWineServer server(Native(Prefix()), FakeWineServer::Layout::Wine);

    ASSERT_EQ(Uninstall(), RunResult::WineOverridesKept) << log_;
    EXPECT_EQ(log_.find('\r'), std::string::npos) << log_;
    EXPECT_EQ(log_.find('\x1b'), std::string::npos) << log_;
    EXPECT_TRUE(Logged(" /v ddraw /d $'builtin\\x0d\\x1b[2Kecho harmless' /f\n")) << log_;
}

// A prefix copied whole (cp -a A B) carries A's install record along: the
// uninstall in B must not edit A's user.reg, which another game folder's
// patch still needs, but takes the overrides out of B's own user.reg, which
// the copy took along, with the earlier values the record keeps.
TEST_F(PrefixRun, UninstallInACopiedPrefixRemovesTheCopysOverridesAndLeavesTheOriginals) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    const std::string installed = test::ReadText(UserReg());
    const std::wstring copy = dir_ / "copy";
    fs::copy(Native(Prefix()), Native(copy), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const test::Snapshot before = test::TakeSnapshot(Prefix());

    capture_.Clear();
    ASSERT_EQ(RunUninstall(copy + L"/drive_c/Games/VT4", true), RunResult::Success);
    log_ = Narrow(capture_.text());
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(Prefix())), "");
    EXPECT_EQ(test::ReadText(UserReg()), installed);
    EXPECT_TRUE(Logged("warning: " + Native(UserReg()) +
                       " is not the user.reg of the Wine prefix that holds this game folder; left it alone\n"))
        << log_;
    EXPECT_TRUE(Logged("  - remove the Wine DLL overrides for VT4Hire.exe (" + Native(copy) + "/user.reg)\n")) << log_;
    EXPECT_TRUE(Logged("Removed the Wine DLL overrides for VT4Hire.exe\n")) << log_;
    EXPECT_EQ(test::ReadText(copy + L"/user.reg"), kUserReg);

    // The same while the copy's server runs: the commands and the note are
    // for the copy's user.reg.
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    const std::wstring second = dir_ / "second";
    fs::copy(Native(Prefix()), Native(second), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    FakeWineServer server(Native(second), FakeWineServer::Layout::Wine);
    capture_.Clear();
    ASSERT_EQ(RunUninstall(second + L"/drive_c/Games/VT4", true), RunResult::WineOverridesKept);
    log_ = Narrow(capture_.text());
    EXPECT_TRUE(Logged("  WINEPREFIX='" + Native(second) + "' wine reg delete ")) << log_;
    EXPECT_FALSE(Logged("WINEPREFIX='" + Native(Prefix()) + "'")) << log_;
    InstallRecord note;
    ASSERT_TRUE(ReadInstallRecord(second + L"/drive_c/Games/VT4/vt4patch-wine-overrides.ini", note));
    EXPECT_EQ(note.at("wine.dll_overrides.in"), Native(second) + "/user.reg");
    server.Stop();
    capture_.Clear();
    ASSERT_EQ(RunUninstall(second + L"/drive_c/Games/VT4", true), RunResult::Success);
    EXPECT_EQ(test::ReadText(second + L"/user.reg"), kUserReg);
    EXPECT_NE(test::ReadText(UserReg()), kUserReg);
}

// A record edited to name any file outside: nothing there is touched, not
// even a temporary file of that name, and it is said before anything is done.
TEST_F(PrefixRun, ARecordNamingAFileOutsideThePrefixTouchesNothingThere) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    const std::wstring outside = dir_ / "elsewhere";
    fs::create_directories(Native(outside));
    test::WriteText(outside + L"/notes.txt", "mine\n");
    test::WriteText(outside + L"/notes.txt.vt4patch-new", "also mine\n");
    InstallRecord record = Record();
    record["wine.dll_overrides.in"] = Native(outside) + "/notes.txt";
    test::WriteText(Game() + L"/vt4patch-install.ini", InstallRecordText(record));
    const test::Snapshot before = test::TakeSnapshot(outside);

    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(outside)), "");
    EXPECT_TRUE(
        Logged("warning: " + Native(outside) +
               "/notes.txt is not the user.reg of the Wine prefix that holds this game folder; left it alone\n"))
        << log_;
    // This prefix's own overrides go, with the record's earlier values.
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
}

// An install after such an uninstall takes the overrides over with what they
// replaced: its uninstall gives user.reg back as it was before the first.
TEST_F(PrefixRun, AnInstallTakesOverTheOverridesAnUninstallLeft) {
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    {
        FakeWineServer server(Native(Prefix()), FakeWineServer::Layout::Wine);
        ASSERT_EQ(Uninstall(), RunResult::WineOverridesKept) << log_;
    }
    ASSERT_EQ(Install(), RunResult::Success) << log_;
    EXPECT_EQ(Record().at("wine.dll_overrides.previous.ddraw"), "\"ddraw\"=\"builtin\"");
    EXPECT_EQ(Record().count("wine.dll_overrides.previous.dinput"), 0u);
    ASSERT_EQ(Uninstall(), RunResult::Success) << log_;
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
    EXPECT_FALSE(test::Exists(Game() + L"/vt4patch-wine-overrides.ini"));
}

// ---- A wineserver seen only in /proc ---------------------------------------------------
// Flatpak Steam and Bottles run the server with a /tmp of its own, where its
// socket cannot be seen: the server's process is found instead.

struct ServerProcessCase {
    const char* name;
    const char* program;     // the name the process runs under
    bool cwdInServerFolder;  // works in the folder named after the prefix
    bool holdsPrefix;        // has the prefix folder open
    const char* prefixVar;   // WINEPREFIX: "self", "other" or none
    bool found;
};

class ServerProcess : public FakePrefix, public ::testing::WithParamInterface<ServerProcessCase> {
protected:
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        FakePrefix::TearDown();
    }
    pid_t pid_ = -1;
};

TEST_P(ServerProcess, IsFoundByWhatItWorksOn) {
    const ServerProcessCase& c = GetParam();
    const std::string prefix = Native(Prefix());
    struct stat st;
    ASSERT_EQ(::stat(prefix.c_str(), &st), 0);
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // Not in /tmp/.wine-<uid>: the folder stands in for one in a private /tmp.
    const std::string cwd = c.cwdInServerFolder ? Native(dir_ / "private") + "/" + name : Native(dir_.path());
    fs::create_directories(cwd);
    fs::create_directories(Native(dir_ / "other"));
    const std::string program = Native(dir_.path()) + "/" + c.program;
    fs::copy_file("/bin/sleep", program);
    const std::string variable =
        std::string("WINEPREFIX=") + (std::string(c.prefixVar) == "self" ? prefix : Native(dir_ / "other"));
    const char* argv[] = {program.c_str(), "60", nullptr};
    const char* envSet[] = {variable.c_str(), nullptr};
    const char* envNone[] = {nullptr};
    const char* const* envp = c.prefixVar[0] ? envSet : envNone;
    pid_ = ::fork();
    if (pid_ == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(1);
        if (c.holdsPrefix && ::open(prefix.c_str(), O_RDONLY | O_DIRECTORY) < 0) ::_exit(1);
        ::execve(program.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        ::_exit(1);
    }
    ASSERT_GT(pid_, 0);
    // Until the child runs the program: /proc shows its name, and then its
    // arguments and environment, which an exec sets up after the name.
    for (int i = 0; i < 500; ++i) {
        const std::string proc = "/proc/" + std::to_string(pid_);
        std::ifstream in(proc + "/comm");
        std::string comm;
        std::getline(in, comm);
        std::ifstream arguments(proc + "/cmdline", std::ios::binary);
        const std::string cmdline{std::istreambuf_iterator<char>(arguments), std::istreambuf_iterator<char>()};
        if (comm.rfind(c.program, 0) == 0 && cmdline.rfind(program + '\0' + "60", 0) == 0) break;
        ::usleep(10000);
    }
    EXPECT_EQ(platform::IsWineServerRunning(Prefix()), c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerProcess,
    ::testing::Values(ServerProcessCase{"InItsServerFolder", "wineserver", true, false, "", true},
                      ServerProcessCase{"HoldingThePrefix", "wineserver", false, true, "", true},
                      ServerProcessCase{"StartedForThePrefix", "wineserver64", false, false, "self", true},
                      ServerProcessCase{"AnotherProgram", "sleep", true, true, "self", false},
                      ServerProcessCase{"ForAnotherPrefix", "wineserver", false, false, "other", false}),
    [](const ::testing::TestParamInfo<ServerProcessCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vt4
