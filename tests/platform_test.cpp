// The platform layer's file, listing, digest, text and fault-switch rules, which
// both backends must keep alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_table.h"
#include "platform/append_only_file.h"
#include "platform/clock.h"
#include "platform/digests.h"
#include "platform/directories.h"
#include "platform/locations.h"
#include "platform/new_files.h"
#include "platform/payload.h"
#include "platform/processes.h"
#include "platform/streams.h"
#include "platform/text.h"
#include "platform/whole_files.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using test::TempDir;

constexpr std::size_t kMiB = 1024 * 1024;

// Fills a buffer from a 32-bit generator that wraps on overflow, so the same size and seed give
// the same bytes on every platform. Only the top byte of the state is used, because the low bits
// of such a generator repeat after short periods. With seed 0 the state starts at 1, becomes
// 1015568748, and the first byte is 60. A shorter buffer with the same seed is a prefix of a
// longer one, so tests that must tell contents apart use different seeds.
Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

// Takes the characters alone, without a terminating zero, so "short" becomes five bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Clears all three write bits and leaves the others, since perm_options::remove takes away only
// what is named. This overload throws on failure, so a test cannot go on with a file that is still
// writable.
void MakeReadOnly(const std::wstring& path) {
    fs::permissions(fs::path(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Looks at the owner's write bit alone, which is one of those MakeReadOnly clears.
bool IsReadOnly(const std::wstring& path) {
    return (fs::status(fs::path(path)).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Writes the high half of each byte first and in lower case, so 0xAB becomes "ab" and a 32-byte
// digest becomes 64 characters. The reference digests below have the same form and can be compared
// as text.
std::string Hex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Fixed reference values for the empty message and for "abc". They do not come from the code under
// test, so a backend that hashes wrongly but consistently is still caught.
const char kEmptySha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char kAbcSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Googletest builds a new fixture for each test, so each one has its own TempDir. The fault
// switches are not part of the fixture and would carry over into the next test if they were not
// reset here.
class PlatformFiles : public testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so an armed fault does not outlive the
    // test that set it.
    void TearDown() override { test::fault::Reset(); }
    // Only joins the name to the folder and creates nothing. Tests also pass it names that must
    // stay missing, and wildcard patterns for ListDirectory.
    std::wstring At(const std::string& relative) const { return dir_ / relative; }

    TempDir dir_;
};

// ---- Whole-file reader and writer ---------------------------------------------------

TEST_F(PlatformFiles, WholeFileRoundTripAroundChunkSizes) {
    // 1 MiB pieces for the whole-file writer; large files (the movies) go in
    // 8 MiB pieces.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB, 3 * kMiB + 7,
                                   8 * kMiB - 1, 8 * kMiB, 17 * kMiB + 7}) {
        // The sizes grow from round to round and file.bin is kept, so each round after the first
        // also overwrites a smaller file. 17 MiB + 7 makes two full 8 MiB pieces and a shorter
        // rest.
        SCOPED_TRACE(size);
        // The size doubles as the seed, so a round's data does not simply begin with the bytes of
        // the round before.
        const Bytes data = Pattern(size, static_cast<unsigned>(size));
        const std::wstring path = At("file.bin");
        ASSERT_TRUE(platform::WriteWholeFile(path, data.data(), data.size()));
        // The test's own reader checks the file first, so an error in the writer cannot be hidden
        // by a matching one in ReadWholeFile.
        EXPECT_EQ(test::ReadBytes(path), data);
        // The two bytes already in the buffer must be replaced, not kept in front. In the round of
        // size 0 the buffer has to come back empty.
        Bytes read = {9, 9};
        ASSERT_TRUE(platform::ReadWholeFile(path, read));
        EXPECT_EQ(read, data);
    }
}

TEST_F(PlatformFiles, WriteWholeFileTruncatesALongerFile) {
    // The old file has 5000 bytes and the new text five, so a missing truncation would leave 4995
    // old bytes behind.
    test::WriteBytes(At("f.txt"), Pattern(5000, 1));
    const Bytes shorter = Text("short");
    ASSERT_TRUE(platform::WriteWholeFile(At("f.txt"), shorter.data(), shorter.size()));
    EXPECT_EQ(test::ReadBytes(At("f.txt")), shorter);
}

TEST_F(PlatformFiles, ReadWholeFileFailsOnMissingFileAndDirectory) {
    fs::create_directories(fs::path(At("folder")));
    for (const std::wstring& path : {At("missing.bin"), At("folder"), At("nowhere/missing.bin")}) {
        SCOPED_TRACE(test::Narrow(path));
        // The buffer is filled beforehand because a failed read must leave the caller's data as it
        // was, not cleared or partly overwritten.
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(platform::ReadWholeFile(path, out));
        EXPECT_EQ(out, (Bytes{1, 2, 3}));
    }
}

// What each backend does with a read-only file is its own: the POSIX backend
// refuses it (tests/native/read_only_test.cpp), the Windows backend lifts the
// attribute for the change (tests/win32/files_test.cpp).
TEST_F(PlatformFiles, WriteWholeFileRefusesDirectoryAndMissingFolder) {
    fs::create_directories(fs::path(At("folder")));
    const Bytes data = Text("new");

    EXPECT_FALSE(platform::WriteWholeFile(At("folder"), data.data(), data.size()));
    EXPECT_EQ(platform::GetPathKind(At("folder")), platform::PathKind::Directory);
    EXPECT_FALSE(platform::WriteWholeFile(At("nowhere/f.txt"), data.data(), data.size()));
    // A missing parent folder is an error and is not created on the way.
    EXPECT_FALSE(test::Exists(At("nowhere")));
}

TEST_F(PlatformFiles, WriteNewFileReplacesALeftoverButNeverAFolderOrReadOnlyFile) {
    const Bytes data = Text("new");
    ASSERT_TRUE(platform::WriteNewFile(At("fresh.tmp"), data.data(), data.size()));
    EXPECT_EQ(test::ReadBytes(At("fresh.tmp")), data);
    test::WriteBytes(At("left.tmp"), Pattern(5000, 2));
    // The leftover is longer than the new data, so this also shows that nothing of its tail
    // survives.
    ASSERT_TRUE(platform::WriteNewFile(At("left.tmp"), data.data(), data.size()));
    EXPECT_EQ(test::ReadBytes(At("left.tmp")), data);

    fs::create_directories(fs::path(At("folder")));
    EXPECT_FALSE(platform::WriteNewFile(At("folder"), data.data(), data.size()));
    EXPECT_EQ(platform::GetPathKind(At("folder")), platform::PathKind::Directory);
    const Bytes old = Text("old contents");
    // Unlike WriteWholeFile, whose handling of read-only files differs between the backends,
    // WriteNewFile has to refuse one on both and keep its contents.
    test::WriteBytes(At("ro.tmp"), old);
    MakeReadOnly(At("ro.tmp"));
    EXPECT_FALSE(platform::WriteNewFile(At("ro.tmp"), data.data(), data.size()));
    EXPECT_EQ(test::ReadBytes(At("ro.tmp")), old);
    // IsLink answers false for a plain file, for a folder and for a name that does not exist, so a
    // false result does not tell that the path exists.
    EXPECT_FALSE(platform::IsLink(At("left.tmp")));
    EXPECT_FALSE(platform::IsLink(At("folder")));
    EXPECT_FALSE(platform::IsLink(At("missing")));
}

TEST_F(PlatformFiles, NewFileIsFlushedAndClosedBesideTheCaller) {
    // Two writes append; the first is large enough to go in pieces.
    const Bytes head = Pattern(9 * kMiB + 5, 6), tail = Text("tail");
    test::WriteBytes(At("a.tmp"), Pattern(100, 7));  // a leftover goes
    // The order is create, write, then hand over: Add takes ownership of the item, and from then
    // on the test reaches the file only through the queue.
    auto a = std::make_unique<platform::QueuedFile>();
    ASSERT_TRUE(a->file.Create(At("a.tmp")));
    ASSERT_TRUE(a->file.Write(head.data(), head.size()));
    ASSERT_TRUE(a->file.Write(tail.data(), tail.size()));
    // The queue has room for two files: with one it is neither empty nor full, and with the
    // second, further down, it becomes full.
    platform::FlushQueue flushes(2);
    EXPECT_TRUE(flushes.Empty());
    flushes.Add(std::move(a));
    EXPECT_FALSE(flushes.Empty());
    EXPECT_FALSE(flushes.Full());
    // Waiting returns the result of the flush but does not remove the item. It stays the oldest,
    // with its file already closed, until TakeOldest gives the ownership back.
    EXPECT_TRUE(flushes.WaitOldest());
    EXPECT_FALSE(flushes.Oldest().file.IsOpen());
    const std::unique_ptr<platform::QueuedFile> back = flushes.TakeOldest();
    // The path is still known after the file has been closed, so a caller can tell which file came
    // back.
    EXPECT_EQ(back->file.Path(), At("a.tmp"));
    EXPECT_TRUE(flushes.Empty());
    Bytes expected = head;
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(test::ReadBytes(At("a.tmp")), expected);

    // A failing flush is reported for its own file, which is closed all the
    // same and stays the oldest until taken back; the next one is flushed.
    // The flush is no mutating operation, creating the file is one.
    test::fault::Reset();
    // The fault is tied to the name, so c.tmp in the same queue is not touched by it.
    test::fault::FailFlushOf(L"b.tmp");
    for (const char* name : {"b.tmp", "c.tmp"}) {
        auto item = std::make_unique<platform::QueuedFile>();
        ASSERT_TRUE(item->file.Create(At(name)));
        ASSERT_TRUE(item->file.Write(tail.data(), tail.size()));
        flushes.Add(std::move(item));
    }
    EXPECT_TRUE(flushes.Full());
    // The result belongs to b.tmp alone. Taking that item out frees its place, and the next wait
    // then reports on c.tmp.
    EXPECT_FALSE(flushes.WaitOldest());
    EXPECT_FALSE(flushes.Oldest().file.IsOpen());
    EXPECT_EQ(flushes.TakeOldest()->file.Path(), At("b.tmp"));
    EXPECT_FALSE(flushes.Full());
    EXPECT_TRUE(flushes.WaitOldest());
    EXPECT_EQ(flushes.TakeOldest()->file.Path(), At("c.tmp"));
    // Two creations since the Reset above make two. Neither the four calls that write or flush nor
    // the waiting add to the count.
    EXPECT_EQ(test::fault::Count(), 2);
    // WriteNewFile reports it too; the fault strikes once.
    test::fault::FailFlushOf(L"b.tmp");
    // The failed call uses up the fault, which is why the same call succeeds on the next line.
    EXPECT_FALSE(platform::WriteNewFile(At("b.tmp"), tail.data(), tail.size()));
    EXPECT_TRUE(platform::WriteNewFile(At("b.tmp"), tail.data(), tail.size()));

    // An injected failure of the creation breaks the write off halfway.
    test::fault::Reset();
    // Create is the first counted operation and so the one that is struck, yet it returns true.
    // The failure shows only in Write, which stores the first half: of 9437189 bytes, 4718594
    // arrive. Close still succeeds, so its result alone does not tell that the file is complete.
    test::fault::FailNth(1);
    platform::NewFile c;
    ASSERT_TRUE(c.Create(At("c.tmp")));
    EXPECT_FALSE(c.Write(head.data(), head.size()));
    EXPECT_TRUE(c.Close());
    EXPECT_EQ(test::ReadBytes(At("c.tmp")), Bytes(head.begin(), head.begin() + head.size() / 2));
}

// What a caller keeps beside each file comes back with it, and can be looked
// for while the flushes go on; a file not taken back is flushed and closed
// when the queue goes.
TEST_F(PlatformFiles, FlushQueueHandsBackWhatTheCallerKeepsBesideEachFile) {
    // The queue holds its items as QueuedFile pointers, so a caller can derive from that type to
    // carry its own data along. The casts below are valid because this test adds nothing but Named
    // items.
    struct Named : platform::QueuedFile {
        std::string name;
    };
    // Builds a predicate for Any. The name is captured by value, because the parameter is gone by
    // the time the queue calls the returned function.
    const auto named = [](std::string name) {
        return [name](const platform::QueuedFile& item) { return static_cast<const Named&>(item).name == name; };
    };
    const Bytes data = Pattern(3 * kMiB, 8);
    {
        platform::FlushQueue flushes(8);
        for (const char* name : {"x", "y"}) {
            auto item = std::make_unique<Named>();
            item->name = name;
            ASSERT_TRUE(item->file.Create(At(std::string(name) + ".tmp")));
            ASSERT_TRUE(item->file.Write(data.data(), data.size()));
            flushes.Add(std::move(item));
        }
        EXPECT_TRUE(flushes.Any(named("y")));
        EXPECT_FALSE(flushes.Any(named("z")));
        // Waits for both files but takes neither out, so x is still the oldest and both can still
        // be found by Any.
        flushes.WaitAll();
        EXPECT_FALSE(flushes.Empty());  // waited for, not taken back
        EXPECT_FALSE(flushes.Oldest().file.IsOpen());
        // Items come back in the order they were added. Only x is taken, and y is left for the
        // queue to let go of at the end of the block.
        const std::unique_ptr<platform::QueuedFile> x = flushes.TakeOldest();
        EXPECT_EQ(static_cast<const Named&>(*x).name, "x");
        EXPECT_FALSE(flushes.Any(named("x")));
        EXPECT_TRUE(flushes.Any(named("y")));
    }
    // Both files are read only after the block has ended, when the queue and the item taken from
    // it have been destroyed.
    EXPECT_EQ(test::ReadBytes(At("x.tmp")), data);
    EXPECT_EQ(test::ReadBytes(At("y.tmp")), data);
}

TEST_F(PlatformFiles, PathKinds) {
    test::WriteText(At("sub/file.txt"), "x");
    EXPECT_EQ(platform::GetPathKind(At("sub/file.txt")), platform::PathKind::File);
    EXPECT_EQ(platform::GetPathKind(At("sub")), platform::PathKind::Directory);
    EXPECT_EQ(platform::GetPathKind(At("sub/none.txt")), platform::PathKind::Missing);
    // A missing parent folder gives the same answer as a missing file, not a separate error.
    EXPECT_EQ(platform::GetPathKind(At("none/none.txt")), platform::PathKind::Missing);
}

// ---- Sequential files ---------------------------------------------------------------------

TEST_F(PlatformFiles, OutputThenInputFileInPieces) {
    test::WriteBytes(At("out.bin"), Pattern(9000, 3));  // replaced, not appended to
    // The first part is three bytes longer than 1 MiB and the second is short, so the second write
    // has to go on at an uneven position.
    const Bytes a = Pattern(kMiB + 3, 4), b = Pattern(17, 5);
    {
        platform::OutputFile out;
        ASSERT_TRUE(out.Create(At("out.bin")));
        ASSERT_TRUE(out.Write(a.data(), a.size()));
        ASSERT_TRUE(out.Write(b.data(), b.size()));
        // The output is closed before the same file is opened for reading.
        out.Close();
    }
    platform::InputFile in;
    ASSERT_TRUE(in.Open(At("out.bin")));
    std::uint64_t size = 0;
    // Asking for the size must not move the reading position: the read that follows still starts
    // at the first byte.
    ASSERT_TRUE(in.Size(size));
    EXPECT_EQ(size, a.size() + b.size());
    // The reads are cut where the writes were, so each part can be compared with its source and
    // the second read has to go on where the first one stopped.
    Bytes first(a.size()), second(b.size());
    ASSERT_TRUE(in.ReadExact(first.data(), first.size()));
    ASSERT_TRUE(in.ReadExact(second.data(), second.size()));
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    unsigned char extra = 0;
    EXPECT_FALSE(in.ReadExact(&extra, 1));  // the file has ended
    in.Close();
    EXPECT_FALSE(in.IsOpen());
}

TEST_F(PlatformFiles, InputFileOpenFailsOnMissingFileAndDirectory) {
    fs::create_directories(fs::path(At("folder")));
    platform::InputFile in;
    EXPECT_FALSE(in.Open(At("missing.bin")));
    EXPECT_FALSE(in.Open(At("folder")));
    // A failed opening leaves the object closed, and the same object can be tried again, as the
    // two calls above do.
    EXPECT_FALSE(in.IsOpen());
}

TEST_F(PlatformFiles, InputFileReportsAShortFile) {
    test::WriteBytes(At("short.bin"), Pattern(10, 6));
    platform::InputFile in;
    ASSERT_TRUE(in.Open(At("short.bin")));
    // One byte more than the file holds. ReadExact either delivers the full count or reports
    // failure, so ten of eleven bytes do not count as success.
    Bytes buffer(11);
    EXPECT_FALSE(in.ReadExact(buffer.data(), buffer.size()));
}

// A journal is read back while its writer still holds it open and appends:
// only an opening that lets the writer in gets at it, and it reads what was
// appended up to then.
TEST_F(PlatformFiles, InputFileReadsAnAppendOnlyFileWhileItIsWritten) {
    platform::AppendOnlyFile journal;
    ASSERT_TRUE(journal.Create(At("journal.txt")));
    ASSERT_TRUE(journal.Append("one\n", 4));
    platform::InputFile in;
    // Opened between the two appends on purpose: the second line is written after the opening and
    // must still be seen through the same object.
    ASSERT_TRUE(in.OpenWhileWritten(At("journal.txt")));
    ASSERT_TRUE(journal.Append("two\n", 4));
    std::uint64_t size = 0;
    // The size is that of this moment, four bytes from each append, and not the four bytes there
    // were at the opening.
    ASSERT_TRUE(in.Size(size));
    EXPECT_EQ(size, 8u);
    char text[8] = {};
    ASSERT_TRUE(in.ReadExact(text, sizeof text));
    EXPECT_EQ(std::string(text, sizeof text), "one\ntwo\n");
    in.Close();
    // Each time again, however often.
    for (int i = 0; i < 3; ++i) {
        // From the second round on, the object is still open from the round before. Opening it
        // again has to start at the beginning of the file, so each round reads "one" and not
        // "two".
        ASSERT_TRUE(in.OpenWhileWritten(At("journal.txt")));
        ASSERT_TRUE(in.ReadExact(text, 4));
        EXPECT_EQ(std::string(text, 4), "one\n");
    }
    in.Close();
    journal.Close();
}

// ---- Copy ------------------------------------------------------------------------------------

TEST_F(PlatformFiles, CopyKeepsTheBytesAndRespectsOverwrite) {
    const Bytes source = Pattern(2 * kMiB + 3, 7);
    test::WriteBytes(At("src.bin"), source);

    ASSERT_TRUE(platform::CopyFileTo(At("src.bin"), At("copy.bin"), false));
    EXPECT_EQ(test::ReadBytes(At("copy.bin")), source);
    EXPECT_EQ(test::ReadBytes(At("src.bin")), source);

    test::WriteText(At("existing.bin"), "existing");
    // With overwrite off, an existing target makes the copy fail and keeps its contents. The same
    // call with overwrite on succeeds below.
    EXPECT_FALSE(platform::CopyFileTo(At("src.bin"), At("existing.bin"), false));
    EXPECT_EQ(test::ReadText(At("existing.bin")), "existing");

    ASSERT_TRUE(platform::CopyFileTo(At("src.bin"), At("existing.bin"), true));
    EXPECT_EQ(test::ReadBytes(At("existing.bin")), source);
}

TEST_F(PlatformFiles, CopyOfAnEmptyFile) {
    test::WriteBytes(At("empty"), {});
    ASSERT_TRUE(platform::CopyFileTo(At("empty"), At("copy"), false));
    // The kind is checked apart from the contents, so the copy must exist as a file and not merely
    // read as empty.
    EXPECT_EQ(platform::GetPathKind(At("copy")), platform::PathKind::File);
    EXPECT_TRUE(test::ReadBytes(At("copy")).empty());
}

TEST_F(PlatformFiles, CopyFailures) {
    test::WriteText(At("src.txt"), "source");
    fs::create_directories(fs::path(At("folder")));

    // Allowing an overwrite must not change these results: a missing source, a folder as source
    // and a missing target folder fail either way, and the first two leave no target behind.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        EXPECT_FALSE(platform::CopyFileTo(At("missing.txt"), At("target.txt"), overwrite));
        EXPECT_FALSE(test::Exists(At("target.txt")));
        EXPECT_FALSE(platform::CopyFileTo(At("folder"), At("target.txt"), overwrite));
        EXPECT_FALSE(test::Exists(At("target.txt")));
        EXPECT_FALSE(platform::CopyFileTo(At("src.txt"), At("nowhere/target.txt"), overwrite));
    }
}

// ---- Move ------------------------------------------------------------------------------------

TEST_F(PlatformFiles, MoveToANewName) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        test::WriteText(At("a.txt"), "moved");
        ASSERT_TRUE(platform::MoveFileTo(At("a.txt"), At("b.txt"), replace));
        EXPECT_FALSE(test::Exists(At("a.txt")));
        EXPECT_EQ(test::ReadText(At("b.txt")), "moved");
        // Frees the name again, so the round with replace set also moves to a name that is not
        // taken.
        fs::remove(fs::path(At("b.txt")));
    }
}

TEST_F(PlatformFiles, MoveOntoAnExistingFile) {
    test::WriteText(At("a.txt"), "new");
    test::WriteText(At("b.txt"), "old");
    // A refused move changes neither side: the source keeps its place and the target its contents.
    EXPECT_FALSE(platform::MoveFileTo(At("a.txt"), At("b.txt"), false));
    EXPECT_EQ(test::ReadText(At("a.txt")), "new");
    EXPECT_EQ(test::ReadText(At("b.txt")), "old");

    ASSERT_TRUE(platform::MoveFileTo(At("a.txt"), At("b.txt"), true));
    EXPECT_FALSE(test::Exists(At("a.txt")));
    EXPECT_EQ(test::ReadText(At("b.txt")), "new");
}

TEST_F(PlatformFiles, MoveWithoutReplaceNeverReplacesAReadOnlyFile) {
    test::WriteText(At("a.txt"), "new");
    test::WriteText(At("ro.txt"), "old");
    MakeReadOnly(At("ro.txt"));
    EXPECT_FALSE(platform::MoveFileTo(At("a.txt"), At("ro.txt"), false));
    EXPECT_EQ(test::ReadText(At("a.txt")), "new");
    EXPECT_EQ(test::ReadText(At("ro.txt")), "old");
}

TEST_F(PlatformFiles, MoveOfAReadOnlyFileKeepsIt) {
    test::WriteText(At("ro.txt"), "kept");
    MakeReadOnly(At("ro.txt"));
    // The read-only mark on the source does not stop the move, and it goes along with the file to
    // the new name.
    ASSERT_TRUE(platform::MoveFileTo(At("ro.txt"), At("moved.txt"), true));
    EXPECT_FALSE(test::Exists(At("ro.txt")));
    EXPECT_EQ(test::ReadText(At("moved.txt")), "kept");
    EXPECT_TRUE(IsReadOnly(At("moved.txt")));
}

TEST_F(PlatformFiles, MoveOfAMissingFileFails) {
    test::WriteText(At("b.txt"), "old");
    // With replace set, a target may be given up only for a source that exists. If b.txt were
    // removed before the source was looked for, its old text would be lost here.
    for (const bool replace : {false, true}) {
        EXPECT_FALSE(platform::MoveFileTo(At("missing.txt"), At("b.txt"), replace));
        EXPECT_FALSE(platform::MoveFileTo(At("missing.txt"), At("c.txt"), replace));
    }
    EXPECT_EQ(test::ReadText(At("b.txt")), "old");
    EXPECT_FALSE(test::Exists(At("c.txt")));
}

// ---- Delete, folders -------------------------------------------------------------------------

TEST_F(PlatformFiles, RemoveFile) {
    test::WriteText(At("plain.txt"), "x");
    fs::create_directories(fs::path(At("folder")));

    EXPECT_TRUE(platform::RemoveFile(At("plain.txt")));
    EXPECT_FALSE(test::Exists(At("plain.txt")));
    // Removing a file that is already gone is a failure, so a caller that accepts a missing file
    // has to check for that itself.
    EXPECT_FALSE(platform::RemoveFile(At("plain.txt")));
    // Folders are refused even when empty. They go through RemoveEmptyDirectory, which in turn
    // refuses files.
    EXPECT_FALSE(platform::RemoveFile(At("folder")));
    EXPECT_EQ(platform::GetPathKind(At("folder")), platform::PathKind::Directory);
}

TEST_F(PlatformFiles, MakeDirectory) {
    test::WriteText(At("file"), "x");
    EXPECT_TRUE(platform::MakeDirectory(At("new")));
    EXPECT_EQ(platform::GetPathKind(At("new")), platform::PathKind::Directory);
    EXPECT_FALSE(platform::MakeDirectory(At("new")));    // exists
    EXPECT_FALSE(platform::MakeDirectory(At("file")));   // a file has the name
    EXPECT_FALSE(platform::MakeDirectory(At("a/b/c")));  // no parents are made
    // The failed call must not leave the first folder of the chain behind.
    EXPECT_FALSE(test::Exists(At("a")));
}

TEST_F(PlatformFiles, RemoveEmptyDirectory) {
    fs::create_directories(fs::path(At("empty")));
    test::WriteText(At("full/file.txt"), "x");
    test::WriteText(At("file.txt"), "x");

    EXPECT_TRUE(platform::RemoveEmptyDirectory(At("empty")));
    EXPECT_FALSE(test::Exists(At("empty")));
    EXPECT_FALSE(platform::RemoveEmptyDirectory(At("empty")));
    // Only an empty folder is removed, so the file inside this one must survive the attempt.
    EXPECT_FALSE(platform::RemoveEmptyDirectory(At("full")));
    EXPECT_EQ(test::ReadText(At("full/file.txt")), "x");
    EXPECT_FALSE(platform::RemoveEmptyDirectory(At("file.txt")));
    EXPECT_TRUE(test::Exists(At("file.txt")));
}

// ---- Listing --------------------------------------------------------------------------------

TEST_F(PlatformFiles, ListDirectoryWithWildcards) {
    test::WriteText(At("list/Alpha.txt"), "a");
    test::WriteText(At("list/beta.TXT"), "b");
    test::WriteText(At("list/gamma.log"), "g");
    // A folder with a file's extension, to show that a pattern selects by name alone and lists
    // folders along with files.
    fs::create_directories(fs::path(At("list/Notes.txt")));
    fs::create_directories(fs::path(At("list/sub")));

    struct Case {
        std::string pattern;
        std::vector<std::wstring> names;
    };
    // In the order the sort below gives, by character code: capitals come before small letters, so
    // "Notes.txt" stands before "beta.TXT".
    const std::vector<std::wstring> all = {L"Alpha.txt", L"Notes.txt", L"beta.TXT", L"gamma.log", L"sub"};
    // Patterns ignore case and follow the Windows habit that "*.*" also matches a name without a
    // dot, such as "sub". "*a*.*t" takes Alpha.txt and beta.TXT, but not Notes.txt, which has no
    // "a", nor gamma.log, which does not end in "t". The entries "." and ".." are not listed.
    const Case cases[] = {
        {"*", all},
        {"*.*", all},
        {"*.txt", {L"Alpha.txt", L"Notes.txt", L"beta.TXT"}},
        {"*.TXT", {L"Alpha.txt", L"Notes.txt", L"beta.TXT"}},
        {"?ETA.*", {L"beta.TXT"}},
        {"g*", {L"gamma.log"}},
        {"alpha.txt", {L"Alpha.txt"}},
        {"*a*.*t", {L"Alpha.txt", L"beta.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<platform::DirEntry> entries;
        ASSERT_TRUE(platform::ListDirectory(At("list/" + c.pattern), entries));
        // The test does not rely on the order in which a backend returns the entries, so they are
        // sorted before the comparison.
        std::sort(entries.begin(), entries.end(),
                  [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
        std::vector<std::wstring> names;
        for (const auto& e : entries) {
            names.push_back(e.name);
            EXPECT_EQ(e.isDirectory, e.name == L"Notes.txt" || e.name == L"sub") << test::Narrow(e.name);
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(PlatformFiles, ListDirectoryFailsWithoutFolderOrMatch) {
    test::WriteText(At("list/a.txt"), "a");
    fs::create_directories(fs::path(At("empty")));
    // No match is a failure, not a success with an empty list. "a.tx?x" asks for six characters
    // and "a.txt" has five. An empty folder fails even with "*", so a false result does not tell a
    // missing folder from an empty one.
    for (const std::string pattern : {"list/*.none", "list/a.tx?x", "missing/*", "empty/*"}) {
        SCOPED_TRACE(pattern);
        std::vector<platform::DirEntry> entries;
        EXPECT_FALSE(platform::ListDirectory(At(pattern), entries));
        EXPECT_TRUE(entries.empty());
    }
}

// ---- Locations ---------------------------------------------------------------------------

TEST_F(PlatformFiles, FullPathIsAbsoluteAndNormalised) {
    std::wstring messy, clean;
    // The "." is dropped and "b/.." cancels out, which leaves a/c.txt. None of these folders has
    // been created, so the path must be worked out without needing them on disk.
    ASSERT_TRUE(platform::FullPath(At("a/./b/../c.txt"), messy));
    ASSERT_TRUE(platform::FullPath(At("a/c.txt"), clean));
    EXPECT_EQ(messy, clean);
    EXPECT_EQ(messy, At("a/c.txt"));

    std::wstring relative;
    ASSERT_TRUE(platform::FullPath(L"rel.txt", relative));
    // A relative name is completed from the current folder, not from the folder of the program.
    EXPECT_EQ(relative, (fs::path(platform::CurrentDirectory()) / "rel.txt").wstring());
}

TEST_F(PlatformFiles, ProgramAndCurrentFolders) {
    const std::wstring module = platform::ModuleDirectory();
    // Has to be an ASSERT, because back() on an empty string is undefined.
    ASSERT_FALSE(module.empty());
    // No separator at the end, of either kind, so callers must add one before appending a name.
    EXPECT_NE(module.back(), L'\\');
    EXPECT_NE(module.back(), L'/');
    EXPECT_EQ(platform::GetPathKind(module), platform::PathKind::Directory);
    EXPECT_EQ(platform::GetPathKind(platform::CurrentDirectory()), platform::PathKind::Directory);
}

TEST_F(PlatformFiles, EnvironmentAndFreeSpace) {
    std::wstring value;
    EXPECT_TRUE(platform::GetEnvVar(L"PATH", value));
    EXPECT_FALSE(value.empty());
    EXPECT_FALSE(platform::GetEnvVar(L"VT4_TEST_SURELY_NOT_SET_7F3A", value));

    std::uint64_t bytes = 0;
    ASSERT_TRUE(platform::FreeBytesForUser(dir_.path(), bytes));
    EXPECT_GT(bytes, 0u);
    // The folder asked about must exist. The answer is not taken from the nearest parent that
    // does.
    EXPECT_FALSE(platform::FreeBytesForUser(At("missing/deeper"), bytes));
}

// At least 1, and never more than the machine runs: fewer when the process
// may run on fewer CPUs (the POSIX affinity rule and the Windows count each
// have their own test).
TEST(PlatformProcesses, HardwareThreadsIsAtLeastOneAndAtMostWhatTheMachineRuns) {
    // The standard library may return 0 here when the number is unknown, and HardwareThreads must
    // then answer exactly 1.
    const unsigned reported = std::thread::hardware_concurrency();
    const unsigned threads = platform::HardwareThreads();
    EXPECT_GE(threads, 1u);
    EXPECT_LE(threads, reported == 0 ? 1u : reported);
}

TEST(PlatformClock, UtcNowAgreesWithTheSystemClock) {
    using namespace std::chrono;
    const platform::UtcTime t = platform::UtcNow();
    // The month is checked before the calendar types use it, since a date with an impossible month
    // does not convert to a meaningful day.
    ASSERT_GE(t.month, 1u);
    ASSERT_LE(t.month, 12u);
    const sys_days date = year_month_day{year{static_cast<int>(t.year)}, month{t.month}, day{t.day}};
    const sys_seconds stamp = date + hours{t.hour} + minutes{t.minute} + seconds{t.second};
    // The system clock is read after UtcNow and cut to whole seconds, so the difference cannot be
    // negative unless UtcNow runs ahead. If UtcNow gives 12:00:00 and the clock then reads
    // 12:00:01.1, the difference is 1. Up to 5 seconds are allowed for a slow machine.
    const auto delta = floor<seconds>(system_clock::now()) - stamp;
    EXPECT_GE(delta.count(), 0);
    EXPECT_LE(delta.count(), 5);
}

// ---- Digests ---------------------------------------------------------------------------------

TEST(PlatformDigest, KnownVectorsFromMemoryAndFiles) {
    TempDir dir;
    struct Case {
        std::string message;
        const char* digest;
    };
    for (const Case& c : {Case{"", kEmptySha256}, Case{"abc", kAbcSha256}}) {
        SCOPED_TRACE(c.message);
        unsigned char raw[32];
        ASSERT_TRUE(platform::Sha256BytesRaw(c.message.data(), c.message.size(), raw));
        EXPECT_EQ(Hex(raw, 32), c.digest);

        // The same message goes through the file version too, so both ways are held to the same
        // reference value. The empty message also covers a file of no bytes.
        test::WriteText(dir / "msg", c.message);
        unsigned char fromFile[32];
        ASSERT_TRUE(platform::Sha256FileRaw(dir / "msg", fromFile));
        EXPECT_EQ(Hex(fromFile, 32), c.digest);
    }
}

TEST(PlatformDigest, StreamedFileEqualsOnePieceDigest) {
    TempDir dir;
    // Exact multiples of 1 MiB and one byte more are where reading in pieces most easily goes
    // wrong: the first two end without a rest, the last leaves a single byte.
    for (const std::size_t size : {kMiB, 2 * kMiB, kMiB + 1}) {
        SCOPED_TRACE(size);
        const Bytes data = Pattern(size, 11);
        test::WriteBytes(dir / "big.bin", data);
        unsigned char fromFile[32], fromMemory[32];
        ASSERT_TRUE(platform::Sha256FileRaw(dir / "big.bin", fromFile));
        ASSERT_TRUE(platform::Sha256BytesRaw(data.data(), data.size(), fromMemory));
        EXPECT_EQ(Hex(fromFile, 32), Hex(fromMemory, 32));
    }
}

// Threads that hash at once, each many times and each ending in turn, get
// the digests one thread gets alone.
TEST(PlatformDigest, ThreadsHashingAtOnceGetWhatOneThreadGets) {
    std::vector<Bytes> messages;
    std::vector<std::string> expected;
    // Sixteen messages of 1 to 1456 bytes, hashed here before any other thread starts. The threads
    // only read both lists, so these need no lock.
    for (unsigned i = 0; i < 16; ++i) {
        messages.push_back(Pattern(1 + i * 97, i));
        unsigned char raw[32];
        ASSERT_TRUE(platform::Sha256BytesRaw(messages.back().data(), messages.back().size(), raw));
        expected.push_back(Hex(raw, 32));
    }
    // Each generation starts new threads after the old ones have ended, so anything a backend
    // keeps per thread is set up and released several times over.
    for (int generation = 0; generation < 3; ++generation) {
        std::vector<std::thread> threads;
        // One counter for each thread. No two threads write the same element, and the test reads
        // them only after the joins.
        std::vector<int> wrong(4, 0);
        for (int t = 0; t < 4; ++t) {
            // The thread number is captured by value because the loop goes on changing it while
            // the threads run.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    // The offset makes the threads work on different messages in the same round:
                    // in round 0 they take messages 0, 1, 2 and 3.
                    const std::size_t i = static_cast<std::size_t>(round + t) % messages.size();
                    unsigned char raw[32];
                    platform::Sha256Stream stream;
                    // Checks the one-call digest first and then the stream, in the order Add,
                    // Finish. The first step that fails ends the chain, so a round adds at most
                    // one to the counter.
                    if (!platform::Sha256BytesRaw(messages[i].data(), messages[i].size(), raw) ||
                        Hex(raw, 32) != expected[i] || !stream.Add(messages[i].data(), messages[i].size()) ||
                        !stream.Finish(raw) || Hex(raw, 32) != expected[i])
                        ++wrong[t];
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrong, std::vector<int>(4, 0)) << "generation " << generation;
    }
}

TEST(PlatformDigest, MissingFileOrDirectoryLeavesTheOutput) {
    TempDir dir;
    fs::create_directories(fs::path(dir / "folder"));
    for (const std::wstring& path : {dir / "missing.bin", dir / "folder"}) {
        unsigned char out[32];
        // A marker value in each byte, so that even a partly written digest would show after the
        // failed call.
        std::fill(std::begin(out), std::end(out), 0xAB);
        EXPECT_FALSE(platform::Sha256FileRaw(path, out));
        EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](unsigned char b) { return b == 0xAB; }));
    }
}

// ---- Text --------------------------------------------------------------------------------------

TEST(PlatformText, Utf8RoundTrips) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    // Covers characters of two, three and four bytes in UTF-8. The last is one wide character or a
    // pair, depending on the size of wchar_t. The literal is split before the "e" because a hex
    // escape would otherwise take that letter as a further digit. The strings with a zero inside
    // are given their length of 10, since they would end at the zero without it.
    const Case cases[] = {
        {"", L""},
        {"plain ASCII", L"plain ASCII"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         L"Gr\u00F6\u00DFe"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
        {"x\xF0\x9F\x98\x80y", L"x\U0001F600y"},
        {std::string("nul\0inside", 10), std::wstring(L"nul\0inside", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(platform::Utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(platform::WideToUtf8(c.wide), c.utf8);
    }
}

TEST(PlatformText, InvalidBytesBecomeReplacementCharacters) {
    // Invalid input is not an error: the conversion goes on and puts one U+FFFD in place of each
    // bad byte here, keeping the valid characters around it.
    EXPECT_EQ(platform::Utf8ToWide("\xFF"), L"\uFFFD");
    EXPECT_EQ(platform::Utf8ToWide("a\x80"
                                   "b"),
              L"a\uFFFDb");
}

// ---- Fault switch ----------------------------------------------------------------------------

TEST_F(PlatformFiles, EveryMutatingOperationCountsOnce) {
    test::WriteText(At("src.txt"), "x");
    const Bytes data = Text("data");
    // The order matters, as later entries use what earlier ones made: c.txt is copied, moved to
    // m.txt and then removed, and folder d is made and then removed.
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"WriteWholeFile", [&] { return platform::WriteWholeFile(At("w.txt"), data.data(), data.size()); }},
        {"WriteNewFile", [&] { return platform::WriteNewFile(At("w.txt"), data.data(), data.size()); }},
        {"CopyFileTo", [&] { return platform::CopyFileTo(At("src.txt"), At("c.txt"), false); }},
        {"MoveFileTo", [&] { return platform::MoveFileTo(At("c.txt"), At("m.txt"), false); }},
        {"RemoveFile", [&] { return platform::RemoveFile(At("m.txt")); }},
        {"MakeDirectory", [&] { return platform::MakeDirectory(At("d")); }},
        {"RemoveEmptyDirectory", [&] { return platform::RemoveEmptyDirectory(At("d")); }},
        {"OutputFile::Create",
         [&] {
             platform::OutputFile out;
             return out.Create(At("o.bin"));
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const long before = test::fault::Count();
        EXPECT_TRUE(operation());
        // A call counts once however many steps it takes inside. Tests that fail the nth operation
        // depend on this to hit the one they mean.
        EXPECT_EQ(test::fault::Count(), before + 1);
    }
}

TEST_F(PlatformFiles, FailNthFailsExactlyThatOperation) {
    // Operations are numbered from 1, so the second folder is the one that fails. The fault does
    // not stay on, and the failed call is counted too, which gives 3 at the end.
    test::fault::FailNth(2);
    EXPECT_TRUE(platform::MakeDirectory(At("one")));
    EXPECT_FALSE(platform::MakeDirectory(At("two")));
    EXPECT_FALSE(test::Exists(At("two")));
    EXPECT_TRUE(platform::MakeDirectory(At("three")));
    EXPECT_EQ(test::fault::Count(), 3);
}

TEST_F(PlatformFiles, FailPathLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<bool()> operation;
    };
    test::WriteText(At("src.txt"), "source");
    test::WriteText(At("sub/target.bin"), "target");
    fs::create_directories(fs::path(At("sub/empty")));
    // Compares the whole folder and not just the file concerned, so a stray new.bin or a source
    // that went missing would show as well.
    const auto untouched = [&] { return test::TakeSnapshot(dir_.path()); };
    // The path is met as source, as target and as the only argument, because a fault on it must
    // strike in each of these roles. As no case may change anything, one setup serves them all.
    const Case cases[] = {
        {"copy onto it", [&] { return platform::CopyFileTo(At("src.txt"), At("sub/target.bin"), true); }},
        {"copy from it", [&] { return platform::CopyFileTo(At("sub/target.bin"), At("new.bin"), false); }},
        {"move onto it", [&] { return platform::MoveFileTo(At("src.txt"), At("sub/target.bin"), true); }},
        {"move it away", [&] { return platform::MoveFileTo(At("sub/target.bin"), At("new.bin"), false); }},
        {"remove it", [&] { return platform::RemoveFile(At("sub/target.bin")); }},
        {"create it",
         [&] {
             platform::OutputFile out;
             return out.Create(At("sub/target.bin"));
         }},
        {"make a folder", [&] { return platform::MakeDirectory(At("sub/new")); }},
        {"remove a folder", [&] { return platform::RemoveEmptyDirectory(At("sub/empty")); }},
    };
    // The path is given as the tail of the full one, and neither case nor the kind of slash
    // matters: this one strikes sub/target.bin. The three calls add up instead of replacing each
    // other, and a fault on a path stays armed, as six of the cases run into this one.
    test::fault::FailPath(L"SUB\\Target.BIN");
    test::fault::FailPath(L"sub/NEW");
    test::fault::FailPath(L"sub/empty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Snapshot before = untouched();
        EXPECT_FALSE(c.operation());
        EXPECT_EQ(test::DiffSnapshots(before, untouched()), "");
    }
    // Other paths still work.
    EXPECT_TRUE(platform::CopyFileTo(At("src.txt"), At("other.txt"), false));
}

TEST_F(PlatformFiles, FailedWholeFileWriteIsNotReportedOrCompleted) {
    const Bytes data = Pattern(3000, 12);
    test::WriteBytes(At("w.bin"), Pattern(100, 13));
    test::fault::FailPath(L"w.bin");
    EXPECT_FALSE(platform::WriteWholeFile(At("w.bin"), data.data(), data.size()));
    // Weaker than the rule for the operations above: after a failed write the file may hold the
    // old bytes or part of the new ones, but not the complete new data. Callers cannot count on
    // the old contents being kept.
    EXPECT_NE(test::ReadBytes(At("w.bin")), data);
}

TEST(PlatformPayload, HiddenPayloadIsMissing) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    // The test program itself must carry payloads 101 and 105. Hiding one is by number and leaves
    // the other to be found.
    ASSERT_TRUE(platform::FindPayload(101, data, size));
    test::fault::HidePayload(101);
    EXPECT_FALSE(platform::FindPayload(101, data, size));
    EXPECT_TRUE(platform::FindPayload(105, data, size));
    // This test does not use the fixture, so nothing else would undo the hiding before the next
    // test.
    test::fault::Reset();
    EXPECT_TRUE(platform::FindPayload(101, data, size));
}

}  // namespace
}  // namespace vt4
