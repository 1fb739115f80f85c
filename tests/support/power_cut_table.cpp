/*
 * Stands between a run and the platform operations so that a test can end the run with its folder
 * as a power cut might leave it. A recording wrapper takes the lock, lets the next table do the
 * work, then repeats the effect in the log, with the flushes that operation makes. Mutating
 * wrappers call Count first, and at the planned operation Cut writes one state chosen from the log
 * into the folder and ends the process. Open files are tied to the log through gOpen, by object
 * address. InstallPowerCut has to come first, as it sets the plan, log and next table.
 */
#include "tests/support/power_cut_table.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "core/text.h"
#include "platform/append_only_file.h"
#include "platform/held_folder.h"
#include "platform/lzms.h"
#include "platform/new_files.h"
#include "platform/operations.h"
#include "platform/shortcuts.h"
#include "platform/streams.h"
#include "tests/support/child_process.h"
#include "tests/support/power_cut.h"

namespace vt4::test {
namespace {

namespace fs = std::filesystem;
using platform::AppendOnlyFile;
using platform::NewFile;
using platform::Operations;
using platform::OutputFile;
using Bytes = std::vector<unsigned char>;

// ---- The folder on the disk, read and written around the table ---------------

Bytes ReadFileBytes(const fs::path& path) {
    // A file that cannot be opened reads as no bytes, the same as an empty one.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works on the spelling alone, without asking the disk, and gives '/' between the parts: the form
// of name the log and DiskState use as keys.
std::string RelativeName(const fs::path& path, const fs::path& folder) {
    return path.lexically_relative(folder).generic_string();
}

// The folder itself gets no entry, just what is below it. An error while walking ends the walk and
// what was read so far is returned, so a missing folder gives an empty state.
DiskState ReadFolder(const fs::path& folder) {
    DiskState state;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        DiskNode node;
        node.folder = it->is_directory();
        if (!node.folder) node.bytes = ReadFileBytes(it->path());
        state[RelativeName(it->path(), folder)] = std::move(node);
    }
    return state;
}

// Makes the folder hold `state`: what it does not hold goes, what differs is
// written anew.
void WriteFolder(const fs::path& folder, const DiskState& state) {
    // Taken once, before anything is changed; both loops compare against it to leave alone what
    // already matches.
    const DiskState now = ReadFolder(folder);
    std::error_code ec;
    // Deepest first, so that a folder goes after what it held.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const auto wanted = state.find(it->first);
        // An entry of the same kind stays, even if its bytes differ, since the second loop
        // rewrites it. One that changed from file to folder or back has to go first, or the new
        // kind could not take its name.
        if (wanted != state.end() && wanted->second.folder == it->second.folder) continue;
        const fs::path path = folder / fs::path(it->first);
        // Windows refuses to delete a read-only file, so the write permission is added before the
        // removal.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    // In name order "a" comes before "a/b", so a folder is made before the files in it are opened
    // for writing.
    for (const auto& [name, node] : state) {
        const fs::path path = folder / fs::path(name);
        if (node.folder) {
            fs::create_directories(path, ec);
            continue;
        }
        const auto before = now.find(name);
        if (before != now.end() && before->second == node) continue;
        // A file that is already there may be read-only, which would keep the stream from opening
        // it. For a new file this just sets ec, which nothing reads.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(node.bytes.data()), static_cast<std::streamsize>(node.bytes.size()));
    }
}

// ---- The table -------------------------------------------------------------------

struct Open {
    // The log's number for the file, not its name, so that a rename while the file is open does
    // not lead later writes astray.
    std::size_t file;
    // Where the next write goes; Written moves it on by the size of each write.
    std::uint64_t offset;
};

// Held over the real operation and its record together, so that the log gets the changes in the
// order the disk got them. It is recursive, so a thread that already holds it can enter another
// wrapper without blocking itself.
std::recursive_mutex gLock;
PowerCutPlan gPlan;
std::unique_ptr<PowerCutLog> gLog;
long gCount = 0;
// Once false it stays false until the next InstallPowerCut: after one mismatch the log can no
// longer vouch for the folder.
bool gInStep = true;
std::map<const void*, Open> gOpen;  // open files inside the folder
// The table that does the real work, set by the first InstallPowerCut and kept from then on.
const Operations* gNext = nullptr;

const Operations& Next() { return *gNext; }

// The path relative to the folder, spelled as the folder spells it; false for
// a path outside it.
bool Inside(const std::wstring& path, std::string& relative) {
    // With the folder C:\g, the path C:\g\sub\a.txt gives "sub/a.txt", while C:\game\a.txt is
    // refused because no separator follows the prefix. The prefix is compared character by
    // character, so the run has to spell the folder as the plan does. The folder itself counts as
    // outside, which is why the folder flushes test for it separately.
    const std::wstring& folder = gPlan.folder;
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0) return false;
    const wchar_t separator = path[folder.size()];
    if (separator != L'/' && separator != L'\\') return false;
    std::string name = WideToUtf8(path.substr(folder.size() + 1));
    for (char& c : name)
        if (c == '\\') c = '/';
    relative = gLog->Spelled(name);
    return true;
}

// "a/b.txt" gives "a". A name with no slash gives the empty string, which is how the log is told
// of the recorded folder itself.
std::string ParentOf(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Where the file system has `relative` (the run's paths may use '\' and
// another letter case).
fs::path OnDisk(const std::string& relative) { return fs::path(gPlan.folder) / fs::path(relative); }

// The log call is made as the argument, before gInStep is looked at, so changes go on being
// recorded after a mismatch. In a chain joined by && the first step that does not fit stops the
// ones after it.
void Check(bool fitted) { gInStep = gInStep && fitted; }

// What the disk holds under `relative` now, recorded as written and not
// flushed: after an operation that failed half way.
void Follow(const std::string& relative) {
    const fs::path path = OnDisk(relative);
    std::error_code ec;
    const bool there = fs::is_regular_file(path, ec);
    const std::optional<std::size_t> file = gLog->FileAt(relative);
    if (!there) {
        // The log has a file that the disk no longer has, so the failed operation got as far as
        // taking it away.
        if (file) Check(gLog->Remove(relative));
        return;
    }
    const Bytes bytes = ReadFileBytes(path);
    // A failed operation that left the file as it was (a move refused by a
    // read-only target) wrote nothing that a cut could tear.
    if (file && gLog->Holds(*file, bytes)) return;
    if (!file) Check(gLog->CreateFile(relative));
    const std::optional<std::size_t> now = gLog->FileAt(relative);
    if (!now) return Check(false);
    // Emptied and written from the start with no flush after it, because a failed operation gives
    // no promise about what reached the disk.
    Check(gLog->Truncate(*now, 0) && gLog->Write(*now, 0, bytes));
}

// The power goes before the operation `what` does anything.
[[noreturn]] void Cut(const std::string& what) {
    // The list depends on the plan's seed and on what the log holds, so a test can repeat a run
    // with the same seed and another state number to see another outcome of the same cut.
    const std::vector<CutState> states = gLog->ChooseStates(gPlan.seed, gPlan.states);
    // With two states to choose from and state 3 asked for, the index becomes 1, the last one. The
    // list must hold at least one state for this to work.
    const CutState& state = states[std::min(gPlan.state, states.size() - 1)];
    // WriteFolder uses the standard library and not the table, so these changes are neither
    // counted nor recorded.
    WriteFolder(fs::path(gPlan.folder), gLog->AfterCut(state));
    if (!gPlan.report.empty()) {
        // The block closes the stream, and so writes out the report, before EndProcessNow, which
        // does not return and would leave the destructor unrun.
        std::ofstream out{fs::path(gPlan.report)};
        out << states.size() << "\n" << what << "\n" << gLog->Describe(state) << "\n";
    }
    EndProcessNow(gPlan.exitCode);
}

// Has to be called before the next table is asked to do anything, as Cut relies on the folder and
// the log still being as the previous operation left them. Operations outside the folder are
// counted too.
void Count(const char* operation, const std::wstring& path) {
    ++gCount;
    // Spares building the name when it cannot matter. The count starts at 1 for the first
    // operation, so a cutAt of 0 never matches.
    if (gCount != gPlan.cutAt && gPlan.cutBefore.empty()) return;
    std::string relative;
    // Inside the folder this reads like "RemoveFile sub/a.txt"; outside it the full path is used.
    // The same text goes into the report, so a name taken from one can serve as cutBefore.
    const std::string what = std::string(operation) + " " + (Inside(path, relative) ? relative : WideToUtf8(path));
    if (gCount == gPlan.cutAt || what == gPlan.cutBefore) Cut(what);
}

// The same bytes under a new file that replaces `relative` by a rename, all
// of it flushed: a copy or a shortcut saved beside its name and moved over it.
void ReplaceFlushed(const std::string& relative, const Bytes& bytes) {
    // The temporary name is used in the log alone, since the real operation has already finished
    // on the disk. The bytes are flushed before the rename, so the name never stands in the log
    // for contents still waiting to be flushed.
    const std::string temp = relative + ".power-cut-temp";
    Check(gLog->CreateFile(temp) && gLog->Write(temp, 0, bytes) && gLog->FlushFile(temp) &&
          gLog->Rename(temp, relative) && gLog->FlushFolder(ParentOf(relative)));
}

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("WriteWholeFile", path);
    const bool done = Next().writeWholeFile(path, data, size);
    std::string relative;
    if (!Inside(path, relative)) return done;
    if (!done) {
        // A write that failed may have left part of the data, so the disk is read to see what is
        // there.
        Follow(relative);
        return done;
    }
    // Created or cut to nothing, written and flushed; its name is not.
    if (!gLog->FileAt(relative)) Check(gLog->CreateFile(relative));
    const auto* bytes = static_cast<const unsigned char*>(data);
    Check(gLog->Truncate(relative, 0) && gLog->Write(relative, 0, Bytes(bytes, bytes + size)) &&
          gLog->FlushFile(relative));
    return done;
}

bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    // Named after the target, the side that changes.
    Count("CopyFileTo", to);
    const bool done = Next().copyFileTo(from, to, overwrite);
    std::string relative;
    if (!Inside(to, relative)) return done;
    if (!done) {
        Follow(relative);
        return done;
    }
    // Read back from the copy, because the source may lie outside the folder, where the log knows
    // nothing of it.
    const Bytes bytes = ReadFileBytes(OnDisk(relative));
    if (overwrite) {
        // Written beside the target, flushed, moved over it and the move flushed.
        ReplaceFlushed(relative, bytes);
    } else {
        // Created under its name and flushed; the name is not.
        Check(gLog->CreateFile(relative) && gLog->Write(relative, 0, bytes) && gLog->FlushFile(relative));
    }
    return done;
}

bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("MoveFileTo", from);
    const bool done = Next().moveFileTo(from, to, replace);
    std::string source, target;
    const bool fromInside = Inside(from, source), toInside = Inside(to, target);
    if (!fromInside && !toInside) return done;
    // A rename can be recorded just when both ends are in the folder. If a file comes in from
    // outside or leaves, or the move failed, each end inside is looked up on the disk and recorded
    // as it is found.
    if (!done || !fromInside || !toInside) {
        if (fromInside) Follow(source);
        if (toInside) Follow(target);
        return done;
    }
    // Renamed, the target's folder flushed, then the file.
    Check(gLog->Rename(source, target) && gLog->FlushFolder(ParentOf(target)));
    // A moved folder has no file under the target name, so there is nothing more to flush for it.
    if (gLog->FileAt(target)) Check(gLog->FlushFile(target));
    return done;
}

bool RemoveFile(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("RemoveFile", path);
    const bool done = Next().removeFile(path);
    std::string relative;
    // No folder flush is recorded with the removal, so until one follows the log holds it as a
    // change that has not been flushed.
    if (done && Inside(path, relative)) Check(gLog->Remove(relative));
    return done;
}

bool MakeDirectory(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("MakeDirectory", path);
    const bool done = Next().makeDirectory(path);
    std::string relative;
    if (done && Inside(path, relative)) Check(gLog->MakeFolder(relative));
    return done;
}

bool RemoveEmptyDirectory(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("RemoveEmptyDirectory", path);
    const bool done = Next().removeEmptyDirectory(path);
    std::string relative;
    if (done && Inside(path, relative)) Check(gLog->Remove(relative));
    return done;
}

// Not counted, as it changes nothing in the folder's contents. Its effect shows at a later cut, in
// which changes the log may still lose.
bool FlushFolder(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const bool done = Next().flushFolder(path);
    std::string relative;
    if (!done) return done;
    // Inside refuses the folder itself, so it is compared here and passed on as the empty name.
    if (path == gPlan.folder) Check(gLog->FlushFolder(""));
    else if (Inside(path, relative)) Check(gLog->FlushFolder(relative));
    return done;
}

// Opened files: what is written to them goes to the file they were opened as,
// whatever its name is by then.
void Opened(const void* object, const std::wstring& path, bool created, bool truncate) {
    std::string relative;
    if (!Inside(path, relative)) return;
    if (created && gLog->FileAt(relative)) Check(gLog->Remove(relative));  // a leftover unlinked first
    if (!gLog->FileAt(relative)) Check(gLog->CreateFile(relative));
    const std::optional<std::size_t> file = gLog->FileAt(relative);
    if (!file) return Check(false);
    if (truncate) Check(gLog->Truncate(*file, 0));
    // Writing starts at the end of what is recorded: at 0 for a new or emptied file, at 10 for one
    // that keeps 10 bytes.
    gOpen[object] = Open{*file, gLog->SizeOf(*file)};
}

void Written(const void* object, const void* data, std::size_t size) {
    const auto open = gOpen.find(object);
    // An object that is not in the map stands for a file outside the folder, so its writes are not
    // recorded.
    if (open == gOpen.end()) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Two writes of 4 and 6 bytes to a new file land at offsets 0 and 4 and leave the offset at
    // 10.
    Check(gLog->Write(open->second.file, open->second.offset, Bytes(bytes, bytes + size)));
    open->second.offset += size;
}

void Flushed(const void* object) {
    const auto open = gOpen.find(object);
    if (open != gOpen.end()) Check(gLog->FlushFile(open->second.file));
}

bool CreateNewFile(NewFile& file, const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("NewFile::Create", path);
    // The key is an address, which the same or another object may use again. The old entry goes
    // before the attempt, so that if it fails no later write is put down to the earlier file.
    gOpen.erase(&file);
    const bool done = Next().createNewFile(file, path);
    if (done) Opened(&file, path, true, false);
    return done;
}

// Writes to an open file are not counted, so no cut falls on them. They stay unflushed in the log
// until FlushNewFile, and a cut at a later counted operation finds them so.
bool WriteNewFile(NewFile& file, const void* data, std::size_t size) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const bool done = Next().writeNewFile(file, data, size);
    if (done) Written(&file, data, size);
    return done;
}

bool FlushNewFile(NewFile& file) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const bool done = Next().flushNewFile(file);
    if (done) Flushed(&file);
    return done;
}

bool CloseNewFile(NewFile& file) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    // Closing records no flush: what was written and not flushed stays that way in the log.
    gOpen.erase(&file);
    return Next().closeNewFile(file);
}

bool CreateOutputFile(OutputFile& file, const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("OutputFile::Create", path);
    gOpen.erase(&file);
    const bool done = Next().createOutputFile(file, path);
    // Unlike a NewFile, which is recorded as a fresh file even when a leftover had its name, an
    // OutputFile keeps the file already there and empties it.
    if (done) Opened(&file, path, false, true);
    return done;
}

bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const bool done = Next().writeOutputFile(file, data, size);
    if (done) Written(&file, data, size);
    return done;
}

bool FlushOutputFile(OutputFile& file) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const bool done = Next().flushOutputFile(file);
    if (done) Flushed(&file);
    return done;
}

void CloseOutputFile(OutputFile& file) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    gOpen.erase(&file);
    Next().closeOutputFile(file);
}

bool CreateAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("AppendOnlyFile::Create", path);
    gOpen.erase(&file);
    const bool done = Next().createAppendOnlyFile(file, path);
    std::string relative;
    if (!done || !Inside(path, relative)) return done;
    // Created, flushed, and its name flushed.
    Opened(&file, path, false, false);
    Check(gLog->FlushFile(relative) && gLog->FlushFolder(ParentOf(relative)));
    return done;
}

bool ReopenAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path, std::uint64_t keepBytes) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("AppendOnlyFile::Reopen", path);
    gOpen.erase(&file);
    const bool done = Next().reopenAppendOnlyFile(file, path, keepBytes);
    std::string relative;
    if (!done || !Inside(path, relative)) return done;
    const std::optional<std::size_t> id = gLog->FileAt(relative);
    // The disk had a file to reopen but the log has none, so the two no longer agree and nothing
    // can be tied to this object.
    if (!id) {
        Check(false);
        return done;
    }
    // Cut to its first bytes, and that flushed.
    if (gLog->SizeOf(*id) != keepBytes) Check(gLog->Truncate(*id, keepBytes) && gLog->FlushFile(*id));
    gOpen[&file] = Open{*id, keepBytes};
    return done;
}

bool AppendToFile(AppendOnlyFile& file, const void* data, std::size_t size) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    // Counted just while the file is open; an append to a closed one still goes on to the next
    // table, which decides its result.
    if (file.IsOpen()) Count("AppendOnlyFile::Append", file.Path());
    const bool done = Next().appendToFile(file, data, size);
    // Each append is flushed before it returns.
    if (done) {
        Written(&file, data, size);
        Flushed(&file);
    }
    return done;
}

void CloseAppendOnlyFile(AppendOnlyFile& file) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    gOpen.erase(&file);
    Next().closeAppendOnlyFile(file);
}

// The bytes of a shortcut are made by the real operation and cannot be told from the fields, so
// they are read back from the disk for the log.
platform::ShortcutError WriteShortcut(const std::wstring& path, const platform::ShortcutFields& fields) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Count("WriteShortcut", path);
    const platform::ShortcutError error = Next().writeShortcut(path, fields);
    std::string relative;
    if (!Inside(path, relative)) return error;
    if (error != platform::ShortcutError::None) {
        Follow(relative);
        return error;
    }
    // Saved beside its name, flushed and moved over it; the folder flushed.
    ReplaceFlushed(relative, ReadFileBytes(OnDisk(relative)));
    return error;
}

// Nothing in the folder changes here, so the call passes straight through without lock, count or
// record. The same holds for the four functions that follow.
bool OpenInputFile(platform::InputFile& file, const std::wstring& path, bool othersWrite) {
    return Next().openInputFile(file, path, othersWrite);
}

bool FindPayload(int id, const unsigned char*& data, std::size_t& size) { return Next().findPayload(id, data, size); }

bool FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes) { return Next().freeBytesForUser(path, bytes); }

bool StartThread(std::thread& thread, std::function<void()> body) noexcept {
    return Next().startThread(thread, std::move(body));
}

platform::LzmsDecompressor* CreateLzmsDecompressor() { return Next().createLzmsDecompressor(); }

// The changes relative to a held folder are recorded as their path-based
// counterparts, under the same names: the folder's path joined with the name.
std::wstring HeldPath(const platform::HeldFolder& folder, const std::wstring& name) {
    return folder.Path() + L'\\' + name;
}

bool CreateFileIn(NewFile& file, const platform::HeldFolder& folder, const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const std::wstring path = HeldPath(folder, name);
    // Counted under the name the path-based wrapper uses, so a cutBefore text matches whichever
    // way the run makes the file.
    Count("NewFile::Create", path);
    gOpen.erase(&file);
    const bool done = Next().createFileIn(file, folder, name);
    if (done) Opened(&file, path, true, false);
    return done;
}

bool MakeDirectoryIn(const platform::HeldFolder& folder, const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const std::wstring path = HeldPath(folder, name);
    Count("MakeDirectory", path);
    const bool done = Next().makeDirectoryIn(folder, name);
    std::string relative;
    if (done && Inside(path, relative)) Check(gLog->MakeFolder(relative));
    return done;
}

bool MoveIn(const platform::HeldFolder& fromFolder, const std::wstring& fromName, const platform::HeldFolder& toFolder,
            const std::wstring& toName, bool replace) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const std::wstring from = HeldPath(fromFolder, fromName), to = HeldPath(toFolder, toName);
    Count("MoveFileTo", from);
    const bool done = Next().moveIn(fromFolder, fromName, toFolder, toName, replace);
    std::string source, target;
    const bool fromInside = Inside(from, source), toInside = Inside(to, target);
    if (!fromInside && !toInside) return done;
    if (!done || !fromInside || !toInside) {
        if (fromInside) Follow(source);
        if (toInside) Follow(target);
        return done;
    }
    // Renamed, both folders flushed.
    Check(gLog->Rename(source, target) && gLog->FlushFolder(ParentOf(target)) && gLog->FlushFolder(ParentOf(source)));
    return done;
}

// Counted as MoveFileTo, like MoveIn, but it leaves the flushing to the caller: until
// FlushHeldFolder is called for the folders, the log has the rename as not flushed.
bool RenameIn(const platform::HeldFolder& fromFolder, const std::wstring& fromName,
              const platform::HeldFolder& toFolder, const std::wstring& toName) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const std::wstring from = HeldPath(fromFolder, fromName), to = HeldPath(toFolder, toName);
    Count("MoveFileTo", from);
    const bool done = Next().renameIn(fromFolder, fromName, toFolder, toName);
    std::string source, target;
    const bool fromInside = Inside(from, source), toInside = Inside(to, target);
    if (!fromInside && !toInside) return done;
    if (!done || !fromInside || !toInside) {
        if (fromInside) Follow(source);
        if (toInside) Follow(target);
        return done;
    }
    // Renamed; neither folder flushed yet.
    Check(gLog->Rename(source, target));
    return done;
}

bool RemoveFileIn(const platform::HeldFolder& folder, const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const std::wstring path = HeldPath(folder, name);
    Count("RemoveFile", path);
    const bool done = Next().removeFileIn(folder, name);
    std::string relative;
    if (done && Inside(path, relative)) Check(gLog->Remove(relative));
    return done;
}

bool RemoveEmptyDirectoryIn(const platform::HeldFolder& folder, const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const std::wstring path = HeldPath(folder, name);
    Count("RemoveEmptyDirectory", path);
    const bool done = Next().removeEmptyDirectoryIn(folder, name);
    std::string relative;
    if (done && Inside(path, relative)) Check(gLog->Remove(relative));
    return done;
}

// The held folder's counterpart of FlushFolder, likewise not counted.
bool FlushHeldFolder(const platform::HeldFolder& folder) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const bool done = Next().flushHeldFolder(folder);
    std::string relative;
    if (!done) return done;
    if (folder.Path() == gPlan.folder) Check(gLog->FlushFolder(""));
    else if (Inside(folder.Path(), relative)) Check(gLog->FlushFolder(relative));
    return done;
}

// Filled by position, so the order has to be that of the fields of Operations. RemoveFile,
// MakeDirectory, RemoveEmptyDirectory and FlushFolder have the same signature, and the compiler
// would not notice two of them swapped.
constexpr Operations kPowerCutTable = {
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

}  // namespace

void InstallPowerCut(const PowerCutPlan& plan) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    gPlan = plan;
    // Inside expects the separator right after the folder's last character, so "C:\g\" is cut to
    // "C:\g".
    while (!gPlan.folder.empty() && (gPlan.folder.back() == L'/' || gPlan.folder.back() == L'\\'))
        gPlan.folder.pop_back();
    // The log has to exist before the table is put in use, as the wrappers reach for it without a
    // test.
    gLog = std::make_unique<PowerCutLog>(ReadFolder(fs::path(gPlan.folder)));
    gCount = 0;
    gInStep = true;
    gOpen.clear();
    // Done once. A second install would get this same table back as the one in use, and each
    // wrapper would then call itself without end; later calls just reset the state above.
    if (!gNext) gNext = &platform::InstallOperations(kPowerCutTable);
}

long PowerCutOperations() {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    return gCount;
}

bool PowerCutInStep() {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    // False before the first install, when there is no log. Otherwise the whole folder is read
    // again, so a change made around the table shows up here too.
    return gInStep && gLog && gLog->Current() == ReadFolder(fs::path(gPlan.folder));
}

}  // namespace vt4::test
