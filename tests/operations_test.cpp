// The platform's table of operations: every public operation it names reaches
// the table in use, which a wrapping table can see and pass on; taking the
// wrapper out puts the table before it back.
#include "platform/operations.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/append_only_file.h"
#include "platform/directories.h"
#include "platform/held_folder.h"
#include "platform/locations.h"
#include "platform/lzms.h"
#include "platform/new_files.h"
#include "platform/payload.h"
#include "platform/shortcuts.h"
#include "platform/streams.h"
#include "platform/threads.h"
#include "platform/whole_files.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::AppendOnlyFile;
using platform::NewFile;
using platform::Operations;
using platform::OutputFile;

// The calls a recording table saw, by entry, and the table it passes them to.
std::vector<std::string> gCalls;
// Null until the first Recording is built, so an entry of kRecording may run only while a
// Recording is alive or after one has set this. The pointer keeps its value when the Recording
// goes, and the last check of the first test relies on that.
const Operations* gBelow = nullptr;

// The name is stored before the call is passed on, so gCalls lists the operations in the order
// they were entered, even when one of them then fails.
const Operations& Below(const char* entry) {
    gCalls.push_back(entry);
    return *gBelow;
}

// The entries are matched to the members of Operations by position alone. Several share a
// signature, such as removeFile and makeDirectory, so two swapped lambdas would still compile; the
// expected list in the first test is what shows the mistake. The lambdas capture nothing and reach
// the next table through gBelow. An operation added to the table needs its lambda at the same
// position here, and a step in the test.
constexpr Operations kRecording = {
    [](const std::wstring& p, const void* d, std::size_t n) { return Below("writeWholeFile").writeWholeFile(p, d, n); },
    [](const std::wstring& a, const std::wstring& b, bool o) { return Below("copyFileTo").copyFileTo(a, b, o); },
    [](const std::wstring& a, const std::wstring& b, bool r) { return Below("moveFileTo").moveFileTo(a, b, r); },
    [](const std::wstring& p) { return Below("removeFile").removeFile(p); },
    [](const std::wstring& p) { return Below("makeDirectory").makeDirectory(p); },
    [](const std::wstring& p) { return Below("removeEmptyDirectory").removeEmptyDirectory(p); },
    [](const std::wstring& p) { return Below("flushFolder").flushFolder(p); },
    [](NewFile& f, const std::wstring& p) { return Below("createNewFile").createNewFile(f, p); },
    [](NewFile& f, const void* d, std::size_t n) { return Below("writeNewFile").writeNewFile(f, d, n); },
    [](NewFile& f) { return Below("flushNewFile").flushNewFile(f); },
    [](NewFile& f) { return Below("closeNewFile").closeNewFile(f); },
    [](platform::InputFile& f, const std::wstring& p, bool w) { return Below("openInputFile").openInputFile(f, p, w); },
    [](OutputFile& f, const std::wstring& p) { return Below("createOutputFile").createOutputFile(f, p); },
    [](OutputFile& f, const void* d, std::size_t n) { return Below("writeOutputFile").writeOutputFile(f, d, n); },
    [](OutputFile& f) { return Below("flushOutputFile").flushOutputFile(f); },
    [](OutputFile& f) { Below("closeOutputFile").closeOutputFile(f); },
    [](AppendOnlyFile& f, const std::wstring& p) { return Below("createAppendOnlyFile").createAppendOnlyFile(f, p); },
    [](AppendOnlyFile& f, const std::wstring& p, std::uint64_t k) {
        return Below("reopenAppendOnlyFile").reopenAppendOnlyFile(f, p, k);
    },
    [](AppendOnlyFile& f, const void* d, std::size_t n) { return Below("appendToFile").appendToFile(f, d, n); },
    [](AppendOnlyFile& f) { Below("closeAppendOnlyFile").closeAppendOnlyFile(f); },
    [](const std::wstring& p, const platform::ShortcutFields& s) { return Below("writeShortcut").writeShortcut(p, s); },
    [](int id, const unsigned char*& d, std::size_t& n) { return Below("findPayload").findPayload(id, d, n); },
    [](const std::wstring& p, std::uint64_t& b) { return Below("freeBytesForUser").freeBytesForUser(p, b); },
    [](std::thread& t, std::function<void()> body) noexcept {
        // The body arrives by value and is moved on, so this layer adds no further copy of the
        // callable.
        return Below("startThread").startThread(t, std::move(body));
    },
    [] { return Below("createLzmsDecompressor").createLzmsDecompressor(); },
    [](NewFile& f, const platform::HeldFolder& h, const std::wstring& n) {
        return Below("createFileIn").createFileIn(f, h, n);
    },
    [](const platform::HeldFolder& h, const std::wstring& n) { return Below("makeDirectoryIn").makeDirectoryIn(h, n); },
    [](const platform::HeldFolder& a, const std::wstring& an, const platform::HeldFolder& b, const std::wstring& bn,
       bool r) { return Below("moveIn").moveIn(a, an, b, bn, r); },
    [](const platform::HeldFolder& h, const std::wstring& n) { return Below("removeFileIn").removeFileIn(h, n); },
    [](const platform::HeldFolder& h, const std::wstring& n) {
        return Below("removeEmptyDirectoryIn").removeEmptyDirectoryIn(h, n);
    },
    [](const platform::HeldFolder& h) { return Below("flushHeldFolder").flushHeldFolder(h); },
    [](const platform::HeldFolder& a, const std::wstring& an, const platform::HeldFolder& b, const std::wstring& bn) {
        return Below("renameIn").renameIn(a, an, b, bn);
    },
};

// Puts the recording table in front of the one in use for its lifetime.
class Recording {
public:
    // Installing returns the table that was in use, and its address becomes the one calls are
    // passed to. Until that assignment is done gBelow does not yet name it, so no other thread may
    // run an operation meanwhile. Recordings must not nest: a second one would get kRecording back
    // as the table below, and each entry would then call itself without end.
    Recording() {
        gCalls.clear();
        gBelow = &platform::InstallOperations(kRecording);
    }
    // Puts back the table found by the constructor but leaves gBelow and gCalls as they are, so
    // both can still be read afterwards.
    ~Recording() { platform::InstallOperations(*gBelow); }
};

TEST(Operations, EveryOperationOfTheTableReachesAWrappingTableAndPassesThrough) {
    test::TempDir dir;
    // The fault table is the one below the recording, so a failure still armed from elsewhere
    // would show up here as a false result.
    test::fault::Reset();
    const std::wstring folder = dir / "Data";
    const std::wstring whole = dir / "Data/whole.txt";
    const std::wstring fresh = dir / "Data/fresh.txt";
    const std::wstring stream = dir / "Data/stream.bin";
    const std::wstring journal = dir / "Data/journal.txt";
    const std::wstring link = dir / "Data/Vanteon.lnk";
    // The shortcut step works through COM. The result is kept because only a successful start may
    // be paired with ComUninitialize at the end.
    const bool com = platform::ComInitialize();
    std::vector<std::pair<std::vector<std::string>, bool>> seen;
    {
        // The block limits how long the recording table is in use; after it the test can check
        // that the former table is back.
        const Recording recording;
        ASSERT_NE(&platform::CurrentOperations(), gBelow);
        // The argument is evaluated before the lambda's body runs, so when a step is stored its
        // operation has already filled gCalls. Clearing afterwards makes each entry of seen hold
        // only the calls made since the step before.
        auto step = [&](bool done) {
            seen.emplace_back(gCalls, done);
            gCalls.clear();
        };
        step(platform::MakeDirectory(folder));
        step(platform::FlushFolder(folder));
        step(platform::WriteWholeFile(whole, "whole", 5));
        step(platform::WriteNewFile(fresh, "fresh", 5));
        step(platform::CopyFileTo(whole, whole + L".copy", false));
        step(platform::MoveFileTo(whole + L".copy", whole + L".moved", false));
        step(platform::RemoveFile(whole + L".moved"));
        {
            OutputFile out;
            step(out.Create(stream));
            step(out.Write("stream", 6));
            step(out.Flush());
        }
        // Collects the closeOutputFile that the destructor of out made at the end of the block;
        // there is no result to test, hence the plain true.
        step(true);
        {
            platform::InputFile in;
            step(in.Open(stream));
            step(in.OpenWhileWritten(stream));
        }
        {
            AppendOnlyFile file;
            step(file.Create(journal));
            step(file.Append("one\n", 4));
            // The 4 is the length of "one\n", the part to keep. The file is still open from
            // Create, so Reopen closes it first, and the next Append continues behind the kept
            // bytes, which gives "one\ntwo\n".
            step(file.Reopen(journal, 4));
            step(file.Append("two\n", 4));
        }
        step(true);
        step(platform::WriteShortcut(link, {dir / "VT4Hire.exe", L"-window", dir.path(), L"", 0, L"Vanteon 4", L""}) ==
             platform::ShortcutError::None);
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        step(platform::FindPayload(101, data, size));
        std::uint64_t freeBytes = 0;
        step(platform::FreeBytesForUser(dir.path(), freeBytes));
        std::thread thread;
        step(platform::StartThread(thread, [] {}));
        // A std::thread destroyed while joinable ends the program, and joining one that never
        // started throws, so the join depends on whether the start worked.
        if (thread.joinable()) thread.join();
        platform::LzmsDecompressor* decompressor = platform::CreateLzmsDecompressor();
        // Only the passage through the table is recorded here; the pointer itself is not judged.
        step(true);
        platform::CloseLzmsDecompressor(decompressor);
        {
            platform::HeldFolder root, held;
            platform::HeldName last;
            // Opens Data as held, being the parent of held.txt. This step is expected to record no
            // calls at all, which shows that closing the decompressor and opening held folders do
            // not go through the table.
            step(platform::OpenGameFolder(dir.path(), root) &&
                 platform::OpenParentOf(root, L"Data\\held.txt", held, last) == platform::Containment::Inside);
            NewFile file;
            step(platform::CreateFileIn(file, held, L"held.txt") && file.Write("held", 4) && file.Close());
            step(platform::MakeDirectoryIn(held, L"Sub"));
            step(platform::MoveIn(held, L"held.txt", held, L"moved.txt", false));
            step(platform::RenameIn(held, L"moved.txt", held, L"renamed.txt"));
            // Renames the file back, because the text check and the removal below look for
            // moved.txt.
            step(platform::RenameIn(held, L"renamed.txt", held, L"moved.txt"));
            step(platform::FlushHeldFolder(held));
            EXPECT_EQ(test::ReadText(dir / "Data/moved.txt"), "held");
            step(platform::RemoveFileIn(held, L"moved.txt"));
            step(platform::RemoveEmptyDirectoryIn(held, L"Sub"));
        }
        // What passed through took place.
        EXPECT_EQ(test::ReadText(whole), "whole");
        EXPECT_EQ(test::ReadText(fresh), "fresh");
        EXPECT_EQ(test::ReadText(stream), "stream");
        EXPECT_EQ(test::ReadText(journal), "one\ntwo\n");
        EXPECT_EQ(platform::GetPathKind(link), platform::PathKind::File);
        EXPECT_GT(size, 0u);
        // The block above ends with the destruction of its NewFile, which may have recorded a
        // close. Clearing here keeps that out of the next step, which expects five removals and
        // nothing else.
        gCalls.clear();
        // These five are what is left in Data, since moved.txt and Sub went earlier. The folder
        // must be empty before the next step can remove it. A failed removal stops the chain, so
        // it shows both as false and as a shorter list.
        step(platform::RemoveFile(link) && platform::RemoveFile(journal) && platform::RemoveFile(stream) &&
             platform::RemoveFile(fresh) && platform::RemoveFile(whole));
        step(platform::RemoveEmptyDirectory(folder));
    }
    if (com) platform::ComUninitialize();

    using Calls = std::vector<std::string>;
    // Matched with the steps by position, so a step added, dropped or moved above needs the same
    // change here. Creating through an object closes it first: out.Create gives closeOutputFile,
    // then createOutputFile. One public call can also use several entries, as WriteNewFile does
    // with its create, write, flush and closes.
    const std::vector<std::pair<Calls, bool>> expected = {
        {{"makeDirectory"}, true},
        {{"flushFolder"}, true},
        {{"writeWholeFile"}, true},
        {{"closeNewFile", "createNewFile", "writeNewFile", "flushNewFile", "closeNewFile", "closeNewFile"}, true},
        {{"copyFileTo"}, true},
        {{"moveFileTo"}, true},
        {{"removeFile"}, true},
        {{"closeOutputFile", "createOutputFile"}, true},
        {{"writeOutputFile"}, true},
        {{"flushOutputFile"}, true},
        {{"closeOutputFile"}, true},
        {{"openInputFile"}, true},
        {{"openInputFile"}, true},
        {{"closeAppendOnlyFile", "createAppendOnlyFile"}, true},
        {{"appendToFile"}, true},
        {{"closeAppendOnlyFile", "reopenAppendOnlyFile"}, true},
        {{"appendToFile"}, true},
        {{"closeAppendOnlyFile"}, true},
        {{"writeShortcut"}, true},
        {{"findPayload"}, true},
        {{"freeBytesForUser"}, true},
        {{"startThread"}, true},
        {{"createLzmsDecompressor"}, true},
        {{}, true},
        {{"closeNewFile", "createFileIn", "writeNewFile", "closeNewFile"}, true},
        {{"makeDirectoryIn"}, true},
        {{"moveIn"}, true},
        {{"renameIn"}, true},
        {{"renameIn"}, true},
        {{"flushHeldFolder"}, true},
        {{"removeFileIn"}, true},
        {{"removeEmptyDirectoryIn"}, true},
        {{"removeFile", "removeFile", "removeFile", "removeFile", "removeFile"}, true},
        {{"removeEmptyDirectory"}, true},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(platform::GetPathKind(folder), platform::PathKind::Missing);
    // The wrapper is out again: the table before it is in use.
    EXPECT_EQ(&platform::CurrentOperations(), gBelow);
}

// A wrapping table's refusal is the operation's result, and the disk stays
// as it was; the tests' fault table stands in front of the real one.
TEST(Operations, TheFaultTableStandsInFrontOfTheRealOneAndItsRefusalIsTheResult) {
    // Shows that a table other than the real one is in use before the test starts, without which
    // FailNth would have nothing to act on.
    EXPECT_NE(&platform::CurrentOperations(), &platform::RealOperations());
    test::TempDir dir;
    const std::wstring from = dir / "from.txt";
    test::WriteText(from, "kept");
    test::fault::Reset();
    // Armed only after from.txt is written, so that the move is the first operation it can refuse.
    test::fault::FailNth(1);
    EXPECT_FALSE(platform::MoveFileTo(from, dir / "to.txt", false));
    test::fault::Reset();
    EXPECT_EQ(test::ReadText(from), "kept");
    EXPECT_EQ(platform::GetPathKind(dir / "to.txt"), platform::PathKind::Missing);
    // Straight to the real table, the same move takes place.
    EXPECT_TRUE(platform::RealOperations().moveFileTo(from, dir / "to.txt", false));
    EXPECT_EQ(test::ReadText(dir / "to.txt"), "kept");
}

}  // namespace
}  // namespace vt4
