// What a power cut can leave of a folder: a log of the changes a run made to
// it since it was last all on the disk, and the states a file system may show
// after the power goes at the end of that log.
//
// The rules are those POSIX promises and the journalling file systems keep
// (ext4, XFS, NTFS):
//  - A file's bytes are on the disk once the file was flushed. What was
//    written to it since may be gone (the bytes it had at its last flush), all
//    there, or there in part: the file has the length as written, and from
//    some point on holds zeros or its earlier bytes (a torn write).
//  - A folder's entries (a new name, a rename, a delete, a new folder) are on
//    the disk once the folder was flushed. Of the changes made since, each
//    folder keeps some first ones, in the order they were made; folders keep
//    theirs independently of one another. A rename from one folder into
//    another is kept in both or in neither.
//  - A file's bytes and its name are apart: a file renamed before its bytes
//    were flushed may show up under the new name with none of them.
//
// The log works on paths relative to the folder, with '/' between names, and
// on files and folders as the file system does (a rename carries the file's
// bytes with it, a file deleted keeps its bytes for a rename that is undone).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vt4::test {

// What one name of a folder holds.
struct DiskNode {
    bool folder = false;
    std::vector<unsigned char> bytes;  // a file's
    auto operator<=>(const DiskNode&) const = default;
};

// Everything below a folder: relative path ('/') to what it holds, the
// folder itself not included.
using DiskState = std::map<std::string, DiskNode>;

// What becomes of a file's bytes written since its last flush.
enum class DataFate {
    Dropped,    // the bytes of the last flush, at that length
    Kept,       // all that was written
    TornZeros,  // the length as written; the bytes written up to the tear, zeros after it
    TornOld,    // the length as written; the bytes written up to the tear, the earlier bytes after it
};

// One state a power cut may leave: for each folder with changes not flushed,
// how many of them reached the disk, and for each file with bytes not
// flushed, what became of them. A folder or file not named keeps nothing
// unflushed (everything dropped, no change kept).
struct CutState {
    std::map<std::string, std::size_t> keptChanges;  // by the folder's path when the log ended ("" the top)
    struct Data {
        DataFate fate = DataFate::Dropped;
        std::size_t tear = 0;  // for a torn write: how many bytes from the start are as written
    };
    std::map<std::string, Data> data;  // by the file's path when the log ended
};

class PowerCutLog {
public:
    // Starts from `start`, all of it on the disk.
    explicit PowerCutLog(const DiskState& start);

    // Each records one change as it was made; false when the path does not
    // lead where the change needs it to (the log and the disk went apart).
    //
    // A new empty file under `path`, which must be free.
    bool CreateFile(const std::string& path);
    // A new empty folder under `path`, which must be free.
    bool MakeFolder(const std::string& path);
    // Writes `data` at `offset` of the file, which grows as needed.
    bool Write(const std::string& path, std::uint64_t offset, const std::vector<unsigned char>& data);
    // Cuts or extends (with zeros) the file to `size` bytes.
    bool Truncate(const std::string& path, std::uint64_t size);
    // The file's bytes (and length) are on the disk.
    bool FlushFile(const std::string& path);
    // Renames a file or a folder; an existing file at `to` is replaced.
    bool Rename(const std::string& from, const std::string& to);
    // Deletes a file or an empty folder.
    bool Remove(const std::string& path);
    // The entries of the folder at `path` ("" the top) are on the disk.
    bool FlushFolder(const std::string& path);

    // A file as the run sees it now, to write to it after a rename as an open
    // file allows; none when `path` is no file. The id stays the file's.
    std::optional<std::size_t> FileAt(const std::string& path) const;
    bool Write(std::size_t file, std::uint64_t offset, const std::vector<unsigned char>& data);
    bool Truncate(std::size_t file, std::uint64_t size);
    bool FlushFile(std::size_t file);
    std::uint64_t SizeOf(std::size_t file) const;
    // Whether the file holds `bytes` now.
    bool Holds(std::size_t file, const std::vector<unsigned char>& bytes) const;
    // `path` spelled as the folder spells its names where they exist, the
    // names matched without regard to ASCII case; a new last name as given.
    std::string Spelled(const std::string& path) const;

    // The folder as the run sees it now.
    DiskState Current() const;
    // The folder after a power cut now, as `state` chooses.
    DiskState AfterCut(const CutState& state) const;
    // `count` different states (fewer when fewer exist), chosen from `seed`:
    // first everything not flushed lost, then everything kept, then the
    // folders' changes kept and the bytes lost, the other way round, and then
    // random mixes with torn writes.
    std::vector<CutState> ChooseStates(unsigned seed, std::size_t count) const;
    // A line that says what `state` keeps and drops.
    std::string Describe(const CutState& state) const;

    // The folders with changes not flushed, with how many; the files with
    // bytes not flushed.
    std::map<std::string, std::size_t> UnflushedChanges() const;
    std::vector<std::string> UnflushedFiles() const;

private:
    struct Change {
        std::string name;                 // the name that changes
        std::optional<std::size_t> node;  // what it then holds; none: the name goes
        std::string gone;                 // a rename inside the folder: the name that goes with it
        long link = -1;                   // both halves of a rename between folders share it
    };
    struct Node {
        bool folder = false;
        std::vector<unsigned char> durable, current;  // a file's bytes at its last flush, and now
        bool dirty = false;
        std::map<std::string, std::size_t> durableEntries, entries;  // a folder's
        std::vector<Change> pending;  // a folder's changes since its last flush, in order
    };

    std::optional<std::size_t> Find(const std::string& path) const;
    // The folder that holds `path` and the last name of it.
    bool Parent(const std::string& path, std::size_t& folder, std::string& name) const;
    std::size_t NewNode(bool folder);
    void Change(std::size_t folder, const std::string& name, std::optional<std::size_t> node, long link = -1);
    // Each folder's and file's path now, for naming them in a CutState.
    std::map<std::size_t, std::string> Paths() const;
    void Collect(std::size_t folder, const std::string& prefix, const std::map<std::size_t, std::size_t>& kept,
                 const CutState& state, const std::map<std::size_t, std::string>& paths, DiskState& out,
                 int depth) const;

    std::vector<Node> nodes_;  // node 0 is the top folder
    long links_ = 0;
};

}  // namespace vt4::test
