/*
 * Puts a layer in front of the platform's table of operations that can count calls and make chosen
 * ones go wrong. A test calls Reset, arms a fault through the functions at the end and runs the
 * code under test; each wrapper then asks an On... hook whether to fail, and otherwise forwards to
 * the table that was in use before. Mutating calls go through OnMutation, which advances one
 * shared counter, so a first unarmed run gives the number of points that later runs can fail one
 * by one. Counters and armed faults are process-wide, so they carry over from one run to the next
 * until Reset.
 */
#include "tests/support/fault_table.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/append_only_file.h"
#include "platform/held_folder.h"
#include "platform/lzms.h"
#include "platform/new_files.h"
#include "platform/operations.h"
#include "platform/shortcuts.h"
#include "platform/streams.h"
#include "tests/support/child_process.h"

namespace vt4::test::fault {
namespace {

using platform::AppendOnlyFile;
using platform::NewFile;
using platform::Operations;
using platform::OutputFile;

// Guards the counters, the armed faults and gBrokenFiles. It is not recursive: CountOnPath relies
// on its caller holding it, and the hooks let go of it before a wrapper forwards, so real file
// work on several threads is not serialised.
std::mutex gLock;
long gCount = 0;
// The ...At values are absolute positions on their counter, not distances, and 0 means not armed.
// Counters are raised before they are compared, so the first event is number 1 and 0 can never
// match.
long gFailAt = 0;
long gThrowAt = 0;
long gEndAt = 0;
int gEndCode = 0;
long gMoves = 0;
long gFailFlushAt = 0;
std::vector<std::wstring> gPaths;
std::vector<std::wstring> gFlushPaths;
std::map<std::wstring, long> gFlushedFolders;
std::vector<std::wstring> gOpenPaths;
std::set<int> gHidden;
// Operations per path as given, and the one to fail on a path.
std::map<std::wstring, long> gPerPath;
std::map<std::wstring, long> gFailOnPath;
// New files whose creation was made to fail: each of their writes breaks off
// half way.
std::set<const NewFile*> gBrokenFiles;
// Atomic because the wrappers that read these three do so without taking gLock.
std::atomic<bool> gLzmsFailing{false};
std::atomic<bool> gFreeBytesSet{false};
std::atomic<std::uint64_t> gFreeBytes{0};
long gThreadStarts = 0;
long gFailThreadStartsAt = 0;

// Brings separators and ASCII case to one form, so "Data/Map.PAK" and "data\map.pak" compare
// equal. Letters outside A to Z are left alone and still have to match exactly.
std::wstring Normalise(const std::wstring& path) {
    std::wstring out = path;
    for (wchar_t& c : out) {
        if (c == L'/') c = L'\\';
        else if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

// An empty suffix matches nothing; otherwise one empty entry would fail every path. The match is
// on characters, not on whole path components: "options.ini" also matches "myoptions.ini".
bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Counts the operation on one of its paths; true when it is the one to fail there.
bool CountOnPath(const std::wstring& path) {
    // Operations with a single path pass an empty second one, which must not be counted as a path
    // of its own.
    if (path.empty()) return false;
    const long seen = ++gPerPath[path];
    const auto it = gFailOnPath.find(path);
    return it != gFailOnPath.end() && it->second == seen;
}

// Decides the fate of one mutating operation before it is forwarded. The order matters: the count
// goes up first, ending the process comes before any other fault, and a fault armed on a path wins
// over a throw due at the same operation.
bool OnMutation(const std::wstring& path, const std::wstring& otherPath) {
    std::lock_guard<std::mutex> lock(gLock);
    ++gCount;
    if (gEndAt != 0 && gCount == gEndAt) EndProcessNow(gEndCode);
    // Both paths are counted before either result is looked at. Joining the two calls with ||
    // would skip the second count whenever the first path fails, and later positions on that other
    // path would shift.
    const bool onPath = CountOnPath(path);
    const bool onOther = CountOnPath(otherPath);
    if (onPath || onOther) return true;
    // Thrown before the operation changes anything, as an allocation inside
    // it would; the lock is released on the way out.
    if (gThrowAt != 0 && gCount == gThrowAt) throw std::bad_alloc();
    if (gFailAt != 0 && gCount == gFailAt) return true;
    const std::wstring a = Normalise(path), b = Normalise(otherPath);
    return std::any_of(gPaths.begin(), gPaths.end(),
                       [&](const std::wstring& p) { return EndsWith(a, p) || EndsWith(b, p); });
}

bool OnMoved(const std::wstring&, const std::wstring&) {
    std::lock_guard<std::mutex> lock(gLock);
    // Counts only moves that succeeded, since callers ask after the real move. True makes the
    // caller report failure although the file is already at its new name.
    return ++gMoves == gFailFlushAt;
}

bool OnThreadStart() {
    std::lock_guard<std::mutex> lock(gLock);
    ++gThreadStarts;
    // At or past the mark, not just on it: with 2 starts seen, FailThreadStartsFrom(1) sets the
    // mark to 3, and the third start and all later ones fail until Reset.
    return gFailThreadStartsAt != 0 && gThreadStarts >= gFailThreadStartsAt;
}

bool OnFlush(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(gLock);
    const std::wstring a = Normalise(path);
    const auto it =
        std::find_if(gFlushPaths.begin(), gFlushPaths.end(), [&](const std::wstring& p) { return EndsWith(a, p); });
    if (it == gFlushPaths.end()) return false;
    gFlushPaths.erase(it);  // once: the rollback may write the same name again
    return true;
}

bool OnOpen(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(gLock);
    const std::wstring a = Normalise(path);
    // Unlike a flush fault, the entry stays, so every open of a matching path fails until Reset.
    // Opens for reading are not counted as operations.
    return std::any_of(gOpenPaths.begin(), gOpenPaths.end(), [&](const std::wstring& p) { return EndsWith(a, p); });
}

bool OnPayload(int id) {
    std::lock_guard<std::mutex> lock(gLock);
    return gHidden.count(id) != 0;
}

// The table that was in use before this one: every call that is not made to
// fail goes on to it.
const Operations* gNext = nullptr;

// Valid only once gInstalled has been initialised, which is what sets gNext.
const Operations& Next() { return *gNext; }

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    if (OnMutation(path, std::wstring())) {
        // A write that breaks off half way: the truncated file stays behind.
        Next().writeWholeFile(path, data, size / 2);
        return false;
    }
    return Next().writeWholeFile(path, data, size);
}

bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    // The short circuit keeps the real operation from running at all when a fault is due, so the
    // target is untouched. The other wrappers of this form rely on the same.
    return !OnMutation(from, to) && Next().copyFileTo(from, to, overwrite);
}

bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    if (OnMutation(from, to) || !Next().moveFileTo(from, to, replace)) return false;
    return !OnMoved(from, to);
}

bool RemoveFile(const std::wstring& path) { return !OnMutation(path, std::wstring()) && Next().removeFile(path); }

bool MakeDirectory(const std::wstring& path) { return !OnMutation(path, std::wstring()) && Next().makeDirectory(path); }

bool RemoveEmptyDirectory(const std::wstring& path) {
    return !OnMutation(path, std::wstring()) && Next().removeEmptyDirectory(path);
}

bool FlushFolder(const std::wstring& path) {
    {
        std::lock_guard<std::mutex> lock(gLock);
        // Counts the request, whether or not the flush then succeeds. The inner block ends the
        // lock before the real flush starts.
        ++gFlushedFolders[path];
    }
    return Next().flushFolder(path);
}

bool IsBroken(const NewFile& file) {
    std::lock_guard<std::mutex> lock(gLock);
    return gBrokenFiles.count(&file) != 0;
}

void SetBroken(const NewFile& file, bool broken) {
    std::lock_guard<std::mutex> lock(gLock);
    if (broken) gBrokenFiles.insert(&file);
    else gBrokenFiles.erase(&file);
}

bool CreateNewFile(NewFile& file, const std::wstring& path) {
    // Files are known by address, so a mark left by an earlier object at the same address has to
    // go first. It is done before OnMutation, which may throw.
    SetBroken(file, false);
    // The file is still created; its writes then break off.
    const bool broken = OnMutation(path, std::wstring());
    const bool created = Next().createNewFile(file, path);
    if (created && broken) SetBroken(file, true);
    // Reports success even for a broken file: the fault shows at the first write. A file that is
    // created and never written to therefore shows no failure at this point.
    return created;
}

bool WriteNewFile(NewFile& file, const void* data, std::size_t size) {
    // Writes are not counted as operations; the fault was chosen at creation. Half is rounded
    // down, so 5 bytes leave 2 in the file and 1 byte leaves none.
    if (file.IsOpen() && IsBroken(file)) {
        // A write that breaks off half way: the truncated file stays behind.
        Next().writeNewFile(file, data, size / 2);
        return false;
    }
    return Next().writeNewFile(file, data, size);
}

bool FlushNewFile(NewFile& file) {
    // The open check comes first so that flushing a file that is not open does not use up an armed
    // flush fault, which works only once.
    if (file.IsOpen() && OnFlush(file.Path())) return false;
    return Next().flushNewFile(file);
}

bool CloseNewFile(NewFile& file) {
    SetBroken(file, false);
    return Next().closeNewFile(file);
}

bool OpenInputFile(platform::InputFile& file, const std::wstring& path, bool othersWrite) {
    return !OnOpen(path) && Next().openInputFile(file, path, othersWrite);
}

bool CreateOutputFile(OutputFile& file, const std::wstring& path) {
    return !OnMutation(path, std::wstring()) && Next().createOutputFile(file, path);
}

// Writing, flushing and closing an OutputFile are passed on uncounted, so its creation is the only
// point at which a fault can be injected.
bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
    return Next().writeOutputFile(file, data, size);
}

bool FlushOutputFile(OutputFile& file) { return Next().flushOutputFile(file); }

void CloseOutputFile(OutputFile& file) { Next().closeOutputFile(file); }

bool CreateAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path) {
    return !OnMutation(path, std::wstring()) && Next().createAppendOnlyFile(file, path);
}

bool ReopenAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path, std::uint64_t keepBytes) {
    return !OnMutation(path, std::wstring()) && Next().reopenAppendOnlyFile(file, path, keepBytes);
}

bool AppendToFile(AppendOnlyFile& file, const void* data, std::size_t size) {
    // Each append to an open file is an operation of its own, unlike writes to a NewFile, so a
    // sweep can break off any single append.
    if (file.IsOpen() && OnMutation(file.Path(), std::wstring())) {
        // An append that breaks off half way: the first half is in the file.
        Next().appendToFile(file, data, size / 2);
        return false;
    }
    return Next().appendToFile(file, data, size);
}

void CloseAppendOnlyFile(AppendOnlyFile& file) { Next().closeAppendOnlyFile(file); }

platform::ShortcutError WriteShortcut(const std::wstring& path, const platform::ShortcutFields& fields) {
    if (OnMutation(path, std::wstring())) return platform::ShortcutError::Save;
    return Next().writeShortcut(path, fields);
}

bool FindPayload(int id, const unsigned char*& data, std::size_t& size) {
    return !OnPayload(id) && Next().findPayload(id, data, size);
}

bool FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes) {
    if (gFreeBytesSet) {
        bytes = gFreeBytes;
        return true;
    }
    return Next().freeBytesForUser(path, bytes);
}

// Must not let an exception out, so it asks OnThreadStart and not OnMutation, which may throw
// bad_alloc on purpose.
bool StartThread(std::thread& thread, std::function<void()> body) noexcept {
    return !OnThreadStart() && Next().startThread(thread, std::move(body));
}

platform::LzmsDecompressor* CreateLzmsDecompressor() {
    return gLzmsFailing ? nullptr : Next().createLzmsDecompressor();
}

// Builds the path under which an operation inside a held folder is counted. The separator is a
// backslash on every platform, and FailNthOn compares paths exactly, so its caller has to spell
// the path the same way.
std::wstring HeldPath(const platform::HeldFolder& folder, const std::wstring& name) {
    return folder.Path() + L'\\' + name;
}

bool CreateFileIn(NewFile& file, const platform::HeldFolder& folder, const std::wstring& name) {
    SetBroken(file, false);
    const bool broken = OnMutation(HeldPath(folder, name), std::wstring());
    const bool created = Next().createFileIn(file, folder, name);
    if (created && broken) SetBroken(file, true);
    return created;
}

bool MakeDirectoryIn(const platform::HeldFolder& folder, const std::wstring& name) {
    return !OnMutation(HeldPath(folder, name), std::wstring()) && Next().makeDirectoryIn(folder, name);
}

bool MoveIn(const platform::HeldFolder& from, const std::wstring& fromName, const platform::HeldFolder& to,
            const std::wstring& toName, bool replace) {
    const std::wstring source = HeldPath(from, fromName), target = HeldPath(to, toName);
    if (OnMutation(source, target) || !Next().moveIn(from, fromName, to, toName, replace)) return false;
    return !OnMoved(source, target);
}

// Counted as an operation on both paths, but not passed to OnMoved: it does not show in Moves, and
// FailFlushAfterMove cannot hit it.
bool RenameIn(const platform::HeldFolder& from, const std::wstring& fromName, const platform::HeldFolder& to,
              const std::wstring& toName) {
    return !OnMutation(HeldPath(from, fromName), HeldPath(to, toName)) && Next().renameIn(from, fromName, to, toName);
}

bool RemoveFileIn(const platform::HeldFolder& folder, const std::wstring& name) {
    return !OnMutation(HeldPath(folder, name), std::wstring()) && Next().removeFileIn(folder, name);
}

bool RemoveEmptyDirectoryIn(const platform::HeldFolder& folder, const std::wstring& name) {
    return !OnMutation(HeldPath(folder, name), std::wstring()) && Next().removeEmptyDirectoryIn(folder, name);
}

bool FlushHeldFolder(const platform::HeldFolder& folder) {
    {
        std::lock_guard<std::mutex> lock(gLock);
        ++gFlushedFolders[folder.Path()];
    }
    return Next().flushHeldFolder(folder);
}

// The entries are matched to the fields of platform::Operations by position. Several neighbours,
// such as RemoveFile, MakeDirectory and FlushFolder, have the same signature, so the compiler
// would not notice if two of them were swapped.
constexpr Operations kFaultTable = {
    &WriteWholeFile,
    &CopyFileTo,
    &MoveFileTo,
    &RemoveFile,
    &MakeDirectory,
    &RemoveEmptyDirectory,
    &FlushFolder,
    &CreateNewFile,
    &WriteNewFile,
    &FlushNewFile,
    &CloseNewFile,
    &OpenInputFile,
    &CreateOutputFile,
    &WriteOutputFile,
    &FlushOutputFile,
    &CloseOutputFile,
    &CreateAppendOnlyFile,
    &ReopenAppendOnlyFile,
    &AppendToFile,
    &CloseAppendOnlyFile,
    &WriteShortcut,
    &FindPayload,
    &FreeBytesForUser,
    &StartThread,
    &CreateLzmsDecompressor,
    &CreateFileIn,
    &MakeDirectoryIn,
    &MoveIn,
    &RemoveFileIn,
    &RemoveEmptyDirectoryIn,
    &FlushHeldFolder,
    &RenameIn,
};

// The table stands in front of the real one as soon as the tests start.
[[maybe_unused]] const bool gInstalled = (gNext = &platform::InstallOperations(kFaultTable), true);

}  // namespace

// Clears counts as well as faults, so read Count, Moves or Operations before calling it. gEndCode
// and gFreeBytes may keep their values, as neither is read until its fault is armed again.
void Reset() {
    std::lock_guard<std::mutex> lock(gLock);
    gCount = 0;
    gFailAt = 0;
    gThrowAt = 0;
    gEndAt = 0;
    gMoves = 0;
    gFailFlushAt = 0;
    gPaths.clear();
    gFlushPaths.clear();
    gFlushedFolders.clear();
    gOpenPaths.clear();
    gHidden.clear();
    gPerPath.clear();
    gFailOnPath.clear();
    gThreadStarts = 0;
    gFailThreadStartsAt = 0;
    gLzmsFailing = false;
    gFreeBytesSet = false;
}

void FailNth(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    // Counts from now: with 7 operations done, FailNth(3) sets the mark to 10. Only that one
    // operation fails, as the count then moves past the mark. Zero or less disarms.
    gFailAt = n > 0 ? gCount + n : 0;
}

void FailNthOn(const std::wstring& path, long n) {
    std::lock_guard<std::mutex> lock(gLock);
    // Relative to what this exact path has seen: after 2 operations, n = 1 stores 3. Looking the
    // path up also adds it to gPerPath, so Operations may list it with a count of 0. Zero or less
    // changes nothing here and leaves an earlier fault armed.
    if (n > 0) gFailOnPath[path] = gPerPath[path] + n;
}

void ThrowNth(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gThrowAt = n > 0 ? gCount + n : 0;
}

void EndProcessAtNth(long n, int exitCode) {
    std::lock_guard<std::mutex> lock(gLock);
    gEndAt = n > 0 ? gCount + n : 0;
    gEndCode = exitCode;
}

void FailFlushAfterMove(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailFlushAt = n > 0 ? gMoves + n : 0;
}

long Moves() {
    std::lock_guard<std::mutex> lock(gLock);
    return gMoves;
}

void FailPath(const std::wstring& suffix) {
    std::lock_guard<std::mutex> lock(gLock);
    // Has no position: every mutating operation whose source or target ends in the suffix fails
    // until Reset, and each still counts.
    gPaths.push_back(Normalise(suffix));
}

void FailFlushOf(const std::wstring& suffix) {
    std::lock_guard<std::mutex> lock(gLock);
    // Each entry fails one flush, so adding the same suffix twice fails two.
    gFlushPaths.push_back(Normalise(suffix));
}

void FailOpenOf(const std::wstring& suffix) {
    std::lock_guard<std::mutex> lock(gLock);
    gOpenPaths.push_back(Normalise(suffix));
}

long Count() {
    std::lock_guard<std::mutex> lock(gLock);
    // Includes operations that were made to fail and those that failed by themselves, since
    // counting comes before forwarding.
    return gCount;
}

std::map<std::wstring, long> FlushedFolders() {
    std::lock_guard<std::mutex> lock(gLock);
    return gFlushedFolders;
}

std::vector<std::pair<std::wstring, long>> Operations() {
    std::lock_guard<std::mutex> lock(gLock);
    return {gPerPath.begin(), gPerPath.end()};
}

void HidePayload(int id) {
    std::lock_guard<std::mutex> lock(gLock);
    gHidden.insert(id);
}

void FailLzmsDecompressor() { gLzmsFailing = true; }

void FailThreadStartsFrom(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailThreadStartsAt = n > 0 ? gThreadStarts + n : 0;
}

long ThreadStarts() {
    std::lock_guard<std::mutex> lock(gLock);
    return gThreadStarts;
}

void SetFreeBytes(std::uint64_t bytes) {
    // The value is stored before the flag, so a thread that sees the flag set also sees this
    // number and not an earlier one.
    gFreeBytes = bytes;
    gFreeBytesSet = true;
}

}  // namespace vt4::test::fault
