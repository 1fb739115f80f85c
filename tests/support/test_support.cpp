/*
 * Gives tests throwaway folders, plain file reads and writes, comparable pictures of a folder's
 * contents and the text the run log prints. A test can fill a temporary folder, take a snapshot,
 * run a step, take a second snapshot and read the differences as text. Captured log messages go
 * into one buffer for the process, guarded by a mutex, so two captures alive at once share it, and
 * starting the second empties what the first had gathered. COM is initialised once around the test
 * run.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/digest.h"
#include "core/runlog.h"
#include "core/text.h"
#include "platform/shortcuts.h"
#include "platform/text.h"
#include "tools/sample/sample_release.h"

namespace fs = std::filesystem;

namespace vt4::test {
namespace {

fs::path ToFs(const std::wstring& path) { return fs::path(path); }

std::mutex gCaptureLock;
std::vector<std::wstring> gCaptured;

// A sink is handed the text alone and no object, so the messages have to go into globals rather
// than into the LogCapture that bound it.
int CaptureSink(const wchar_t* text) {
    std::lock_guard<std::mutex> lock(gCaptureLock);
    gCaptured.emplace_back(text);
    return 0;
}

// Snapshots hold a digest of each file rather than its bytes.
std::string DigestOf(const std::wstring& path) {
    const Bytes bytes = ReadBytes(path);
    std::string digest;
    Sha256Bytes(bytes.data(), bytes.size(), digest);
    // The size goes in front, so an entry starts with a digit and can never equal the "<dir>" of a
    // folder.
    return std::to_string(bytes.size()) + ":" + digest;
}

// Runs install their shortcut step through COM, which the program's worker
// thread initialises; the tests run on the main thread, so it does the same.
class ComEnvironment : public testing::Environment {
public:
    void SetUp() override { initialised_ = platform::ComInitialize(); }
    void TearDown() override {
        // Only a successful initialisation may be balanced by an uninitialise.
        if (initialised_) platform::ComUninitialize();
    }

private:
    bool initialised_ = false;
};

// Registered while statics are initialised, hence before main starts the tests; googletest owns
// the object and deletes it.
[[maybe_unused]] testing::Environment* const gComEnvironment = testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace

TempDir::TempDir() {
    // The counter is shared by all objects of the process and tells apart folders made within one
    // clock tick; the stamp keeps separate processes apart. The loop moves on to the next number
    // when a name is taken.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path base = fs::temp_directory_path() / "vt4tests";
    fs::path dir;
    do {
        dir = base / ("t" + std::to_string(stamp) + "-" + std::to_string(counter++));
    } while (fs::exists(dir));
    fs::create_directories(dir);
    path_ = fs::absolute(dir).wstring();
}

TempDir::~TempDir() {
    // Errors go to a code, since a destructor must not throw. A failed permission change does not
    // end the walk: the increment sets the code anew before the loop tests it.
    std::error_code ec;
    // Make read-only files removable first.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

std::wstring TempDir::operator/(const std::string& relative) const {
    return (fs::path(path_) / fs::path(Utf8ToWide(relative))).make_preferred().wstring();
}

RunControls Unasked(const std::wstring& bundleDir) {
    RunControls controls;
    controls.assumeYes = true;
    controls.bundleDir = bundleDir;
    return controls;
}

Components WithMovies(bool on) {
    Components components;
    components.hdMovies = on;
    return components;
}

void MakeSampleGame(const std::wstring& folder) {
    for (const auto& file : sample::GameFiles())
        WriteBytes((ToFs(folder) / fs::path(file.path)).make_preferred().wstring(), file.bytes);
}

Bytes ReadBytes(const std::wstring& path) {
    std::ifstream in(ToFs(path), std::ios::binary | std::ios::ate);
    if (!in) return Bytes();
    // The stream was opened at its end, so the position is the file's size. A file that cannot be
    // opened gives the same empty result as an empty one.
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string ReadText(const std::wstring& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

void WriteBytes(const std::wstring& path, const Bytes& bytes) {
    std::error_code ec;
    fs::create_directories(ToFs(path).parent_path(), ec);
    std::ofstream out(ToFs(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::wstring& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

bool Exists(const std::wstring& path) {
    std::error_code ec;
    return fs::exists(ToFs(path), ec);
}

void MakeReadOnly(const std::wstring& path) {
    fs::permissions(ToFs(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Gives back the owner's write permission only, so on POSIX a file that MakeReadOnly changed does
// not regain its group and other write bits.
void MakeWritable(const std::wstring& path) {
    fs::permissions(ToFs(path), fs::perms::owner_write, fs::perm_options::add);
}

// Names are relative to the folder, so two copies in different places compare equal. A folder that
// cannot be opened gives an empty snapshot.
Snapshot TakeSnapshot(const std::wstring& folder) {
    Snapshot snap;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(ToFs(folder), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = WideToUtf8(fs::relative(it->path(), ToFs(folder)).generic_wstring());
        if (it->is_directory()) snap[rel] = "<dir>";
        else snap[rel] = DigestOf(it->path().wstring());
    }
    return snap;
}

// The first pass finds what went or changed, the second only what is new. Before {a:1, b:2} and
// after {b:3, c:4} give "removed: a", "changed: b", "added: c".
std::string DiffSnapshots(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    for (const auto& [name, content] : before) {
        auto it = after.find(name);
        if (it == after.end()) out << "removed: " << name << "\n";
        else if (it->second != content) out << "changed: " << name << "\n";
    }
    for (const auto& [name, content] : after)
        if (!before.count(name)) out << "added: " << name << "\n";
    return out.str();
}

// The comma expression empties the shared buffer before the scope binds the events, so no message
// of an earlier capture shows up. The events member is declared before the scope that points to
// it, and so outlives it.
LogCapture::LogCapture() : events_(&CaptureSink), scope_((Clear(), &events_)) {}

LogCapture::~LogCapture() = default;

std::wstring LogCapture::text() const {
    std::lock_guard<std::mutex> lock(gCaptureLock);
    std::wstring all;
    for (const auto& m : gCaptured) all += m;
    return all;
}

std::vector<std::wstring> LogCapture::messages() const {
    std::lock_guard<std::mutex> lock(gCaptureLock);
    return gCaptured;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(gCaptureLock);
    gCaptured.clear();
}

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

}  // namespace vt4::test
