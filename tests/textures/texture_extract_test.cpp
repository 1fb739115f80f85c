// Extracting texture bundles: the files written, the lists filled, and every
// failure text of the extraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "core/file_names.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/run_events.h"
#include "core/text.h"
#include "media/texture_bundle.h"
#include "media/texture_extract.h"
#include "media/texture_list.h"
#include "platform/common/lzms_buffer.h"
#include "tests/support/fault_table.h"
#include "platform/lzms.h"
#include "platform/processes.h"
#include "run/run_changes.h"
#include "tests/support/bundle_support.h"
#include "tests/support/note_list.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_support.h"
#include "tests/textures/allocation_limit.h"
#include "tools/bundle/bundle_verify.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

// Bundles of a single part are written under this name too, with a header that says part 1 of 1,
// and the tests still require discovery to call them complete. So the "1of2" in the name says
// nothing about how many parts a test has written; the header passed to WritePart does.
const std::string kPart1 = "VT4Hire-ModernizationPatch-Textures-3.0.0-1of2.vt4tex";
const std::string kPart2 = "VT4Hire-ModernizationPatch-Textures-3.0.0-2of2.vt4tex";

using test::Extraction;

// The files below the texture folders that were not in `before` and that the
// extraction's change record cannot undo: neither noted as new nor an earlier
// file moved aside to its backup or set-aside name.
std::vector<std::string> Unnoted(const test::Snapshot& before, const TempDir& game, const Extraction& run) {
    // The folder listing gives relative paths with '/', while the noted files are full paths with
    // '\', so each name is converted before the lookup. Without that step every new file would
    // count as unnoted.
    std::vector<std::string> unnoted;
    for (const std::string& file : test::TextureFilesIn(game.path())) {
        // Only the name is looked up. A file that was there before and now has other content
        // passes here; what this function looks for is names that have appeared.
        if (before.count(file)) continue;
        std::wstring relative = Utf8ToWide(file);
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        const std::wstring full = JoinPath(game.path(), relative);
        if (std::find(run.notedFiles.begin(), run.notedFiles.end(), full) != run.notedFiles.end()) continue;
        // A moved file shows up under a new name that ends in one of the two suffixes. It is
        // accepted only when the name without the suffix was in the folder before:
        // "mine.dds.vt4patch-backup" passes if `before` holds "mine.dds", and counts as unnoted if
        // it does not. The size test comes first, as the unsigned subtraction after it would wrap
        // for a name shorter than the suffix.
        bool movedAside = false;
        for (const wchar_t* suffix : {BackupSuffix, TextureAsideSuffix}) {
            const std::string end = WideToUtf8(suffix);
            movedAside = movedAside ||
                         (file.size() > end.size() && file.compare(file.size() - end.size(), end.size(), end) == 0 &&
                          before.count(file.substr(0, file.size() - end.size())));
        }
        if (!movedAside) unnoted.push_back(file);
    }
    return unnoted;
}

// Builds the header of one part of a small test bundle. The bundle id is the same for each call,
// so two parts made with it belong together, and the unpacked size is a fixed 1 MiB whatever the
// entries hold, which the disk space test counts on. The entry count is left alone here; the cases
// that need it to disagree with the data set it themselves.
bundle::PartHeader Header(std::uint32_t number, std::uint32_t count, std::uint32_t fileCount) {
    bundle::PartHeader header;
    header.partNumber = number;
    header.partCount = count;
    header.bundleId.fill(0x5a);
    header.fileCount = fileCount;
    header.unpackedBytes = 1 << 20;
    return header;
}

// Goes from packing through discovery to extraction, then checks the result from four sides: the
// content of each file, the list lines, the noted files and the folder itself. Comparing the
// number of files found on disk with the number packed also catches leftovers such as temporary
// files.
TEST(TextureExtract, InstallsEveryEntryKindFromTwoParts) {
    TempDir bundles, game;
    const std::vector<test::TextureFile> files = test::SampleTextures(1);
    // Two parts, whether the entries are compressed (natively) or stored.
    const auto parts =
        test::MakeBundle(bundles.path(), files, {"3.0.0", 0x21, test::CanCompress() ? 60000u : 80000u, true});
    ASSERT_EQ(parts.size(), 2u);
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);

    const Extraction run = test::ExtractInto(game.path(), bundle);
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    for (const test::TextureFile& file : files) EXPECT_EQ(test::ReadBytes(game / file.path), file.content) << file.path;
    ASSERT_EQ(run.relativePaths.size(), files.size());
    EXPECT_EQ(test::Narrow(run.relativePaths[0]), "vt4patch-hd-textures\\mechs\\atlas_body.dds");
    EXPECT_EQ(run.notedFiles.size(), files.size());
    EXPECT_EQ(test::TextureFilesIn(game.path()).size(), files.size());
    // The log names the part without its folder. If the path held no separator, find_last_of would
    // give npos, and adding 1 wraps to 0, so the whole name would be used.
    EXPECT_NE(run.log.find(L"  textures: " + std::wstring(parts[0].substr(parts[0].find_last_of(L"\\/") + 1)) + L"\n"),
              std::wstring::npos);
    // The sample files together are smaller than one megabyte, which the summary line gives as 0
    // MB.
    EXPECT_NE(run.log.find(L"Upscaled textures: 6 files installed (0 MB)\n"), std::wstring::npos)
        << test::Narrow(run.log);
}

// The run's lines and the extraction's progress, in order.
class ProgressRecord : public RunEvents {
public:
    // Lines and errors go in with an empty event, and Add tells them from progress by the text
    // alone. An empty line would therefore be recorded as a progress event.
    void Line(const std::wstring& text) override { Add(text, {}); }
    void Error(const std::wstring& text) override { Add(text, {}); }
    bool Ask(const std::wstring&) override { return false; }
    void Progress(const ProgressEvent& event) override { Add(std::wstring(), event); }
    // Lines as they are, progress events by their kind (start, advance, finish).
    std::vector<std::wstring> entries;
    // The full progress events, in the same order as their kinds appear in `entries`, so a test
    // can check the counts here and the place among the lines there.
    std::vector<ProgressEvent> events;

private:
    // Takes one line or one event. Both lists change under the same lock, so their orders agree
    // even when events come from several threads. The tests read the lists without the lock, which
    // is sound only because they do so after the extraction has returned.
    void Add(const std::wstring& line, const ProgressEvent& event) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!line.empty()) {
            entries.push_back(line);
            return;
        }
        events.push_back(event);
        const wchar_t* kind = event.kind == ProgressKind::Start    ? L"start"
                              : event.kind == ProgressKind::Finish ? L"finish"
                                                                   : L"advance";
        entries.push_back(kind);
    }
    std::mutex lock_;
};

// The installed list's lines are the bundle's entry paths, each once, with
// backslashes and the letter case the bundle gives them (every entry kind,
// names in mixed letter case), and they name the files written.
TEST(TextureExtract, TheListLinesAreThePathsOfTheFilesWritten) {
    // Three lists are compared: the paths the extraction reported, the files found on disk and the
    // entry paths of the bundle. The last two use '/', so both are converted to the backslashes of
    // the first.
    TempDir bundles, game;
    std::vector<test::TextureFile> files = test::SampleTextures(1);
    // Adds a deeper path in mixed case, in its folders, its name and its extension, so that a step
    // that lowers the case anywhere on the way would show.
    files.push_back({"vt4patch-hd-normals/Cafe/Deep/Tile_07.DDS", test::TextureBytes(7, 3000)});
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x24, 0, test::CanCompress()});
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);

    const Extraction run = test::ExtractInto(game.path(), bundle);
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    std::vector<std::string> lines, written, expected;
    for (const std::wstring& path : run.relativePaths) lines.push_back(WideToUtf8(path));
    for (const std::string& file : test::TextureFilesIn(game.path())) {
        written.push_back(file);
        std::replace(written.back().begin(), written.back().end(), '/', '\\');
    }
    for (const test::TextureFile& file : files) {
        expected.push_back(file.path);
        std::replace(expected.back().begin(), expected.back().end(), '/', '\\');
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "vt4patch-hd-normals\\Cafe\\Deep\\Tile_07.DDS"), lines.end());
    // The order is not part of what is tested, so all three are sorted. Sorting keeps repeats, so
    // a path listed twice still makes the lists differ.
    std::sort(lines.begin(), lines.end());
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(written, expected);
}

// The extraction in a game folder noted in a change record kept in memory, its
// progress and lines going to the run events bound around it.
bool ExtractQuietly(const std::wstring& gameDir, const TextureBundle& bundle) {
    // The folder is given a pointer to the notes, so the notes are declared first: locals are
    // destroyed in reverse order, and the folder goes before what it points to. If the folder
    // cannot be opened, the extraction is not tried and the result is false, which a caller cannot
    // tell from a failed extraction.
    test::NoteList notes;
    GameFolder folder;
    return folder.Open(gameDir, &notes) &&
           ExtractTextureBundle(folder, bundle, [](const std::wstring&) { return true; });
}

TEST(TextureExtract, ReportsFilesAndBytesAsOneStepThatEndsBeforeItsLastLine) {
    TempDir bundles, game;
    const std::vector<test::TextureFile> files = test::SampleTextures(3);
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x23, 0, true});
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
    ProgressRecord record;
    {
        // The record is bound only inside this block, so the checks below read it when nothing
        // reports to it any more.
        const RunEventsScope bound(&record);
        ASSERT_TRUE(ExtractQuietly(game.path(), bundle));
    }
    const std::uint32_t count = static_cast<std::uint32_t>(files.size());
    // One start, one advance for each file and one finish: with 6 files that makes 8 events.
    ASSERT_EQ(record.events.size(), count + 2u);
    for (const ProgressEvent& event : record.events) {
        EXPECT_EQ(std::wstring(event.step), L"Upscaled textures");
        EXPECT_EQ(event.fileCount, count);
        EXPECT_EQ(event.total, bundle.unpackedBytes);
    }
    EXPECT_EQ(record.events.front().kind, ProgressKind::Start);
    EXPECT_EQ(record.events.front().filesDone, 0u);
    // The start event has index 0, so the advance at index i must report exactly i files done. Two
    // files reported in one event, or two events out of order, would break this.
    for (std::uint32_t i = 1; i <= count; ++i) {
        EXPECT_EQ(record.events[i].kind, ProgressKind::Advance);
        EXPECT_EQ(record.events[i].filesDone, i);  // one file at a time, copies too
    }
    EXPECT_EQ(record.events.back().kind, ProgressKind::Finish);
    EXPECT_EQ(record.events.back().filesDone, count);
    EXPECT_EQ(record.events.back().done, bundle.unpackedBytes);
    // The step has gone before the line that says what was installed.
    ASSERT_GE(record.entries.size(), 2u);
    // The last entry is the summary line and the one before it the finish. The rfind from position
    // 0 is a test for a prefix, as the rest of the line depends on the files.
    EXPECT_EQ(record.entries[record.entries.size() - 2], L"finish");
    EXPECT_EQ(record.entries.back().rfind(L"Upscaled textures: ", 0), 0u) << test::Narrow(record.entries.back());
}

TEST(TextureExtract, AFailedExtractionEndsItsStepBeforeTheErrorLine) {
    TempDir bundles, game;
    // The first entry is good and the second has a path outside the texture folders, so the step
    // has begun when the extraction meets the error. How many advances come in between is left
    // open, and only the two ends of the step are checked.
    std::vector<bundle::Bytes> entries{
        bundle::EncodeEntry(test::StoredEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(1, 100))),
        bundle::EncodeEntry(test::StoredEntry("elsewhere/b.dds", test::TextureBytes(2, 100)))};
    test::WritePart(bundles / "VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex", Header(1, 1, 2), entries);
    ProgressRecord record;
    {
        const RunEventsScope bound(&record);
        EXPECT_FALSE(ExtractQuietly(game.path(), FindTextureBundle(bundles.path())));
    }
    ASSERT_FALSE(record.events.empty());
    EXPECT_EQ(record.events.front().kind, ProgressKind::Start);
    EXPECT_EQ(record.events.back().kind, ProgressKind::Finish);
    ASSERT_GE(record.entries.size(), 2u);
    EXPECT_EQ(record.entries[record.entries.size() - 2], L"finish");
    EXPECT_EQ(record.entries.back(), L"error: unexpected path in the texture bundle: elsewhere/b.dds\n");
}

// The packer works on its own thread as well: a helper thread the system
// refuses makes it slower, not wrong.
TEST(TextureExtract, BundlePackedWithoutHelperThreadsInstallsEveryFile) {
    TempDir bundles, game;
    const std::vector<test::TextureFile> files = test::SampleTextures(2);
    test::fault::Reset();
    // Refuses thread starts from the first one on, so the packer has no helper at all. The single
    // start counted below shows that it tries once and then carries on alone, without asking
    // again.
    test::fault::FailThreadStartsFrom(1);
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x22, 0, true});
    // The count is taken before the fault table is reset, and the reset comes before the
    // extraction, which needs its own threads to start.
    const long starts = test::fault::ThreadStarts();
    test::fault::Reset();
    EXPECT_EQ(starts, 1);
    const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    for (const test::TextureFile& file : files) EXPECT_EQ(test::ReadBytes(game / file.path), file.content) << file.path;
}

TEST(TextureExtract, StoredBlocksAndZeroSizesInTheLzmsFraming) {
    TempDir bundles, game;
    // In blocks of 4096 bytes these 10000 bytes become three blocks: 4096, 4096 and a shorter last
    // one of 1808. The two other entries are the empty cases: a frame with no content, and a
    // stored entry with no bytes. Both must still produce a file.
    const bundle::Bytes content = test::TextureBytes(5, 10000);
    test::WritePart(bundles / kPart1, Header(1, 1, 3),
                    {bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-normals/a.dds", content, 4096)),
                     bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-normals/zero.dds", {}, 4096)),
                     bundle::EncodeEntry(test::StoredEntry("vt4patch-hd-normals/empty.dds", {}))});
    const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    EXPECT_EQ(test::ReadBytes(game / "vt4patch-hd-normals/a.dds"), content);
    EXPECT_TRUE(test::Exists(game / "vt4patch-hd-normals/zero.dds"));
    EXPECT_TRUE(test::ReadBytes(game / "vt4patch-hd-normals/empty.dds").empty());
}

// The decoders make the copies once every entry is written: a decoder that
// runs out of entries early must not copy the last one, still being written
// by another, nor find it missing.
TEST(TextureExtract, CopiesOfTheLastEntryWaitUntilItIsWritten) {
    TempDir bundles, game;
    std::vector<bundle::Bytes> entries;
    // Eight tiny entries, then one of 24 MiB, then four copies of the large one. The small ones
    // are finished quickly, so the other decoders find no entries left while the large file is
    // still being written, which is the moment the copies must wait for.
    for (std::uint32_t i = 0; i < 8; ++i)
        entries.push_back(bundle::EncodeEntry(
            test::StoredEntry("vt4patch-hd-textures/small_" + std::to_string(i) + ".dds", test::TextureBytes(i, 100))));
    const bundle::Bytes big = test::TextureBytes(99, 24u << 20);
    entries.push_back(bundle::EncodeEntry(test::StoredEntry("vt4patch-hd-textures/big.dds", big)));
    for (int i = 0; i < 4; ++i)
        entries.push_back(bundle::EncodeEntry(
            test::CopyEntry("vt4patch-hd-normals/big_" + std::to_string(i) + ".dds", "vt4patch-hd-textures/big.dds")));
    test::WritePart(bundles / kPart1, Header(1, 1, static_cast<std::uint32_t>(entries.size())), entries);
    const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(test::ReadBytes(game / ("vt4patch-hd-normals/big_" + std::to_string(i) + ".dds")) == big) << i;
    // There are 13 entries, 8 small files, the large one and 4 copies, and copies count like the
    // others: each is noted as a new file and stands in the folder.
    EXPECT_EQ(run.notedFiles.size(), entries.size());
    EXPECT_EQ(test::TextureFilesIn(game.path()).size(), entries.size());
}

// An entry above the size that the Windows build hands to the system in one
// piece goes to it block by block there; natively every entry is decoded so.
// The content comes out whole either way.
TEST(TextureExtract, AnEntryAboveTheWholeBufferSizeComesOutWhole) {
    // The content is 5000 bytes past the size limit and is framed in blocks of 16 MiB, so the
    // frame is a normal one and only the total size decides which way it is decoded.
    TempDir bundles, game;
    const bundle::Bytes content =
        test::TextureBytes(8, static_cast<std::size_t>(platform::LzmsWholeBufferBytes) + 5000);
    test::WritePart(bundles / kPart1, Header(1, 1, 1),
                    {bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-textures/large.dds", content, 16 << 20))});
    const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    EXPECT_TRUE(test::ReadBytes(game / "vt4patch-hd-textures/large.dds") == content);
}

// Each case writes the bundle folder and may change the game folder; the run
// must fail with exactly this one error line. A case with an allocation limit
// runs the extraction with every allocation of that many bytes or more failing.
// A case of a damaged bundle is seen by both readers of the format: `verified`
// is then the line `vt4bundle verify` gives among its problems, with the same
// allocation limit.
struct FailureCase {
    // Shown in the trace of a failing check, so that it is clear which case of the loop was
    // running.
    const char* name;
    // Runs after the fault table is reset and before discovery and the snapshot. It may therefore
    // arm a fault for the extraction, and what it puts in the game folder counts as having been
    // there before.
    std::function<void(const TempDir& bundles, const TempDir& game)> make;
    // The expected error without the "error: " in front and the line end, which the loop adds. It
    // is called after the extraction, when the faults and the allocation limit are gone, so it may
    // read the bundle folder again.
    std::function<std::wstring(const TempDir& bundles, const TempDir& game)> text;
    // For a change that discovery must not see, such as a part that disappears between discovery
    // and extraction.
    std::function<void(const TempDir& bundles)> afterDiscovery = nullptr;
    // In bytes; 0 means no limit. It is in force during the extraction and again during the
    // verification, but not while `make` builds the bundle, so a case can write an entry larger
    // than its own limit.
    std::size_t allocationLimit = 0;
    // Left null when the bundle is not at fault, as with a blocked target or an armed fault: the
    // faults are reset before the verifier runs, so it would have nothing to report.
    std::function<std::wstring(const TempDir& bundles)> verified = nullptr;
};

// Below every allocation an extraction of small entries makes, and above the
// packed data of the entry that unpacks to more than it.
constexpr std::size_t kAllocationLimit = 1 << 20;

bundle::Bytes Encoded(const bundle::Entry& entry) { return bundle::EncodeEntry(entry); }

// A framed entry whose header declares `total` bytes in blocks of
// `blockBytes`, whatever its blocks hold; the entry declares the same total.
bundle::Entry Redeclared(bundle::Entry entry, std::uint64_t total, std::uint64_t blockBytes) {
    namespace frame = platform::lzms_buffer;
    // Overwrites the header at the start of the entry's data, so the entry must already be framed;
    // the blocks behind it stay as they were. The check byte is computed from the header just
    // written and stored last. With a stale one the header itself would be wrong, and the declared
    // sizes would not be what the test exercises. The entry's own size is set to the same total,
    // since a difference between the two is a failure of its own.
    frame::Header header;
    header.totalBytes = total;
    header.blockBytes = blockBytes;
    frame::WriteHeader(header, 0, entry.data.data());
    entry.data[frame::kCheckByteOffset] = frame::CheckByte(entry.data.data());
    entry.unpackedSize = total;
    return entry;
}

// The content depends on the seed and the size, not on the path. Two calls with the defaults hold
// the same 100 bytes, which lets a later test compare a written file with the data of an entry of
// another name.
bundle::Entry Stored(const std::string& path, std::size_t size = 100, std::uint32_t seed = 1) {
    return test::StoredEntry(path, test::TextureBytes(seed, size));
}

std::wstring InFolder(const TempDir& dir, const std::string& name) { return JoinPath(dir.path(), Utf8ToWide(name)); }

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

// Names the first part in each case. Cases where the second part is to blame build their text
// themselves.
std::wstring Damaged(const TempDir& bundles) {
    return L"the texture bundle file is damaged: " + InFolder(bundles, kPart1) + L" (download it again)";
}

// A file count of 0 means as many files as there are entries. Any other value goes into the header
// as it is, to make it disagree: with one entry and a count of 2, the extraction must say that the
// bundle lists 2 files but holds 1. The entries are raw bytes, so a case can cut or damage them
// after encoding.
void OnePart(const TempDir& bundles, std::vector<bundle::Bytes> entries, std::uint32_t fileCount = 0) {
    const auto count = fileCount ? fileCount : static_cast<std::uint32_t>(entries.size());
    test::WritePart(bundles / kPart1, Header(1, 1, count), entries);
}

// The verifier's line for a problem of the first part.
std::function<std::wstring(const TempDir&)> InPart1(const std::wstring& problem) {
    // The text is captured by value, because the function returned is called long after the
    // argument is gone. The part's path can only be added then, as each case gets a new folder.
    return [problem](const TempDir& b) { return InFolder(b, kPart1) + L": " + problem; };
}
// For problems of the bundle as a whole, which the verifier reports without the name of a part.
std::function<std::wstring(const TempDir&)> Verified(const std::wstring& problem) {
    return [problem](const TempDir&) { return problem; };
}

// Builds the table that the test below runs through. The cases are closures that run after this
// function has returned, so they hold copies of its locals, such as `good`. Most damaged bundles
// carry a good entry first, so the failure comes when the reading is already under way.
std::vector<FailureCase> FailureCases() {
    const std::string good = "vt4patch-hd-textures/good.dds";
    // Widens the path character by character, which is right for the plain ASCII paths used here.
    auto unexpected = [](const std::string& path) {
        return [path](const TempDir&, const TempDir&) {
            return L"unexpected path in the texture bundle: " + std::wstring(path.begin(), path.end());
        };
    };
    // Both readers must refuse the path with the same words, the verifier adding the part's name
    // in front. The outer lambda refers to locals of this function, which is fine as it is called
    // only here, while the inner one copies what it needs for later.
    auto rejectedPath = [&](const char* name, const std::string& path) {
        return FailureCase{name,
                           [path, good](const TempDir& b, const TempDir&) {
                               OnePart(b, {Encoded(Stored(good)), Encoded(Stored(path))});
                           },
                           unexpected(path),
                           nullptr,
                           0,
                           InPart1(L"unexpected path in the texture bundle: " + Utf8ToWide(path))};
    };
    // Entries are counted from 1 in the verifier's lines, so a lone bad entry is entry 1, and a
    // bad one behind the good entry is entry 2.
    const auto invalidHeader = InPart1(L"damaged: entry 1 has an invalid header");
    std::vector<FailureCase> cases = {
        {"part cannot be opened",
         [](const TempDir& b, const TempDir&) {
             // Both parts must exist at discovery, or the bundle would not be complete and the
             // test would stop there. The second one is therefore removed only after discovery.
             test::WritePart(b / kPart1, Header(1, 2, 2), {Encoded(Stored("vt4patch-hd-textures/a.dds"))});
             test::WritePart(b / kPart2, Header(2, 2, 2), {Encoded(Stored("vt4patch-hd-textures/b.dds"))});
         },
         [](const TempDir& b, const TempDir&) { return L"could not open " + InFolder(b, kPart2); },
         [](const TempDir& b) { std::filesystem::remove(std::filesystem::path(b / kPart2)); }},
        {"kind 3",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.kind = 3;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0, invalidHeader},
        {"path length 0",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.path.clear();
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0, invalidHeader},
        {"unpacked size above 2 GiB",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             // 0x80000000 is exactly 2 GiB, so this is one byte more. A later test declares
             // exactly 2 GiB and gets past the header check, which fixes the limit from both
             // sides.
             entry.unpackedSize = 0x80000001ull;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0, invalidHeader},
        {"stored size above 2 GiB",
         [](const TempDir& b, const TempDir&) {
             // The pointer replaces the stored size written in the entry's header, while the data
             // stays 100 bytes long. The expected problem is an invalid header and not a cut
             // entry, so the size has to be refused before the reader looks for that much data.
             const std::uint64_t stored = 0x80000001ull;
             OnePart(b, {bundle::EncodeEntry(Stored("vt4patch-hd-textures/a.dds"), &stored)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0, invalidHeader},
        {"truncated data",
         [good](const TempDir& b, const TempDir&) {
             // The header still promises 5000 bytes of data and the file ends one byte early. The
             // cut entry must be the last one: with another behind it, the missing byte would be
             // taken from there.
             bundle::Bytes entry = Encoded(Stored("vt4patch-hd-textures/a.dds", 5000));
             entry.resize(entry.size() - 1);
             OnePart(b, {Encoded(Stored(good)), entry});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0,
         InPart1(L"damaged: entry 2 is cut short")},
        {"fewer entries than the header says",
         [good](const TempDir& b, const TempDir&) {
             // The header promises two entries, but the data ends cleanly after the first. This is
             // reported like an entry cut in the middle, as the second one is cut at its very
             // start.
             bundle::PartHeader header = Header(1, 1, 2);
             header.entryCount = 2;
             test::WritePart(b / kPart1, header, {Encoded(Stored(good))});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0,
         InPart1(L"damaged: entry 2 is cut short")},
        rejectedPath("dot dot", "vt4patch-hd-textures/../evil.dds"),
        rejectedPath("double slash", "vt4patch-hd-textures//a.dds"),
        rejectedPath("ends in a slash", "vt4patch-hd-textures/a/"),
        rejectedPath("outside the folders", "Assets/evil.dds"),
        rejectedPath("201 bytes", "vt4patch-hd-textures/" + std::string(180, 'x')),
        // Names the run gives its own files: the entry would be taken for one.
        rejectedPath("a set-aside name", "vt4patch-hd-textures/a.dds.vt4patch-replaced"),
        rejectedPath("a temporary name", "vt4patch-hd-normals/b.dds.Vt4Patch-New"),
        rejectedPath("a backup's name as a folder", "vt4patch-hd-textures/m.vt4patch-backup/c.dds"),
        rejectedPath("a set-aside name with a dot Windows drops", "vt4patch-hd-textures/d.dds.vt4patch-disabled."),
        {"the same path in two parts",
         [good](const TempDir& b, const TempDir&) {
             // Each part is sound by itself, so this can only be found by a reader that remembers
             // the paths of the parts before. The verifier blames the part in which the path comes
             // up again.
             test::WritePart(b / kPart1, Header(1, 2, 2), {Encoded(Stored(good))});
             test::WritePart(b / kPart2, Header(2, 2, 2), {Encoded(Stored(good))});
         },
         unexpected(good), nullptr, 0,
         [good](const TempDir& b) {
             return InFolder(b, kPart2) + L": unexpected path in the texture bundle: " + Utf8ToWide(good);
         }},
        {"two entries whose names differ only in letter case",
         [good](const TempDir& b, const TempDir&) {
             // An exact repeat is an unexpected path, while names that differ only in case are
             // damage, and the verifier names both entries. Here a folder and the file name
             // differ, so the whole path has to be compared without regard to case.
             OnePart(b, {Encoded(Stored(good)), Encoded(Stored("vt4patch-hd-textures/Shared/A.dds", 100, 2)),
                         Encoded(Stored("vt4patch-hd-textures/shared/a.dds", 100, 3))});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0,
         InPart1(L"damaged: the entries vt4patch-hd-textures/Shared/A.dds and vt4patch-hd-textures/shared/a.dds "
                 L"differ only in letter case")},
        {"a file and a folder of one name",
         [good](const TempDir& b, const TempDir&) {
             // The file comes first and a folder of the same name is needed afterwards, again with
             // a difference in case. The next case has the reverse order, which takes a separate
             // check: there the name is already in use as a folder when the file arrives.
             OnePart(b, {Encoded(Stored(good)), Encoded(Stored("vt4patch-hd-textures/mechs", 100, 2)),
                         Encoded(Stored("vt4patch-hd-textures/Mechs/a.dds", 100, 3))});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0,
         InPart1(L"damaged: the entries vt4patch-hd-textures/mechs and vt4patch-hd-textures/Mechs/a.dds "
                 L"need one name for a file and for a folder")},
        {"a folder and a file of one name",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good)), Encoded(Stored("vt4patch-hd-textures/mechs/a.dds", 100, 2)),
                         Encoded(Stored("vt4patch-hd-textures/mechs", 100, 3))});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0,
         InPart1(L"damaged: the entries vt4patch-hd-textures/mechs/a.dds and vt4patch-hd-textures/mechs "
                 L"need one name for a file and for a folder")},
        {"bytes after the last entry",
         [good](const TempDir& b, const TempDir&) {
             // The entry count says 1, so the three raw bytes behind the entry belong to nothing.
             // Reading stops after the promised entries, and what is left over has to be noticed
             // on its own.
             bundle::PartHeader header = Header(1, 1, 1);
             header.entryCount = 1;
             test::WritePart(b / kPart1, header, {Encoded(Stored(good)), {1, 2, 3}});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }, nullptr, 0,
         InPart1(L"3 bytes after the last entry")},
        {"parts that disagree on the file count",
         [good](const TempDir& b, const TempDir&) {
             test::WritePart(b / kPart1, Header(1, 2, 2), {Encoded(Stored(good))});
             test::WritePart(b / kPart2, Header(2, 2, 3), {Encoded(Stored("vt4patch-hd-textures/b.dds"))});
         },
         // Discovery keeps the counts of the part it read last; the other part
         // is the damaged one.
         [](const TempDir& b, const TempDir&) {
             // Asks discovery again which counts it keeps, as that depends on the order of
             // reading. With 2 the first part's count was kept and the second part is blamed; with
             // 3 it is the other way round. The verifier names the second part in either case.
             const bool firstCounts = FindTextureBundle(b.path()).fileCount == 2;
             return L"the texture bundle file is damaged: " + InFolder(b, firstCounts ? kPart2 : kPart1) +
                    L" (download it again)";
         },
         nullptr, 0,
         [](const TempDir& b) { return InFolder(b, kPart2) + L": its header disagrees with the other parts"; }},
        {"copy source outside the folders",
         [good](const TempDir& b, const TempDir&) {
             // The copy's own path is allowed, so only the check of its source can refuse it. The
             // error names the source and not the file to be written.
             OnePart(b, {Encoded(Stored(good)), Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", "options.ini"))});
         },
         unexpected("options.ini"), nullptr, 0, InPart1(L"unexpected path in the texture bundle: options.ini")},
        {"decompressor cannot be created",
         [good](const TempDir& b, const TempDir&) {
             // The fault stays armed through discovery and extraction until the loop resets it.
             test::fault::FailLzmsDecompressor();
             OnePart(b, {Encoded(Stored(good))});
         },
         [](const TempDir&, const TempDir&) { return std::wstring(L"could not start Windows' LZMS decompressor"); }},
        {"LZMS data one byte short",
         [](const TempDir& b, const TempDir&) {
             // The frame holds 3000 bytes and says so, but the entry declares 3001. The next case
             // declares 2999, so a decoder that accepts too little or too much fails one of the
             // two.
             bundle::Entry entry = test::FramedEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(2, 3000), 1024);
             entry.unpackedSize += 1;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(
                 L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)");
         },
         nullptr, 0, InPart1(L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds")},
        {"LZMS data one byte long",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = test::FramedEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(2, 3000), 1024);
             entry.unpackedSize -= 1;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(
                 L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)");
         },
         nullptr, 0, InPart1(L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds")},
        {"stored size differs from unpacked size",
         [](const TempDir& b, const TempDir&) {
             // A stored entry is not packed, so its two sizes must be equal, and here they are 100
             // and 99. The text expected is that of a damaged entry, not of a checksum mismatch:
             // the sizes are compared before the content counts.
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.unpackedSize = 99;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"damaged entry in the texture bundle: vt4patch-hd-textures/a.dds");
         },
         nullptr, 0, InPart1(L"damaged entry in the texture bundle: vt4patch-hd-textures/a.dds")},
        {"checksum mismatch",
         [](const TempDir& b, const TempDir&) {
             // One bit of the digest is flipped. Path, sizes and content are all right, so nothing
             // but the comparison of the digest can stop this entry.
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.digest[0] ^= 1;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(
                 L"checksum mismatch in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)");
         },
         nullptr, 0, InPart1(L"checksum mismatch in the texture bundle: vt4patch-hd-textures/a.dds")},
        {"a folder stands where the file goes",
         [](const TempDir& b, const TempDir& g) {
             // Writing a file below "a.dds" makes that name a folder. The bundle itself is sound,
             // so there is no line of the verifier to expect.
             test::WriteText(g / "vt4patch-hd-textures/a.dds/keep.txt", "in the way");
             OnePart(b, {Encoded(Stored("vt4patch-hd-textures/a.dds"))});
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\a.dds: not a regular file";
         }},
        {"copy of a file that was not installed",
         [good](const TempDir& b, const TempDir&) {
             // The extraction reports the copy it could not write, while the verifier, which
             // writes nothing, can name both the copy and its missing source.
             OnePart(b, {Encoded(Stored(good)),
                         Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", "vt4patch-hd-textures/none.dds"))});
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\c.dds";
         },
         nullptr, 0,
         Verified(L"copy of a file the bundle does not hold: vt4patch-hd-textures/c.dds from "
                  L"vt4patch-hd-textures/none.dds")},
        // Only a file the run wrote and checked is copied: never one that was
        // in the folder before, nor a copy.
        {"copy of a file that is in the folder but not in the bundle",
         [good](const TempDir& b, const TempDir& g) {
             // The source does exist on disk, so a plain file copy would succeed. It is written
             // here, before the snapshot, so it does not count as something the run left behind.
             test::WriteText(g / "vt4patch-hd-textures/old.dds", "an older bundle's");
             OnePart(b, {Encoded(Stored(good)),
                         Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", "vt4patch-hd-textures/old.dds"))});
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\c.dds";
         },
         nullptr, 0,
         Verified(L"copy of a file the bundle does not hold: vt4patch-hd-textures/c.dds from "
                  L"vt4patch-hd-textures/old.dds")},
        {"copy of a copy",
         [good](const TempDir& b, const TempDir&) {
             // The first copy is allowed and its file may already be there when the second one
             // asks for it. The second must be refused all the same, and the error names "d.dds".
             OnePart(b, {Encoded(Stored(good)), Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", good)),
                         Encoded(test::CopyEntry("vt4patch-hd-textures/d.dds", "vt4patch-hd-textures/c.dds"))});
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\d.dds";
         },
         nullptr, 0, Verified(L"copy of another copy: vt4patch-hd-textures/d.dds from vt4patch-hd-textures/c.dds")},
        {"an allocation fails in a decoder thread",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good))});
             test::fault::ThrowNth(1);  // making the folder of the first file
         },
         [](const TempDir&, const TempDir&) { return std::wstring(L"not enough memory"); }},
        {"an entry too large to read into memory",
         [good](const TempDir& b, const TempDir&) {
             // The entry has 2 MiB of data against a limit of 1 MiB, so the buffer for it is
             // refused while the smaller allocations of the run go through.
             OnePart(b, {Encoded(Stored(good)), Encoded(Stored("vt4patch-hd-textures/big.dds", 2 * kAllocationLimit))});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"not enough memory to read vt4patch-hd-textures/big.dds");
         },
         nullptr, kAllocationLimit, InPart1(L"not enough memory to read vt4patch-hd-textures/big.dds")},
        {"a block too large to unpack in memory",
         [](const TempDir& b, const TempDir&) {
             // The block's memory is asked for before it is decoded: only the
             // declared sizes matter.
             OnePart(
                 b,
                 {Encoded(Redeclared(test::FramedEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(2, 3000), 1024),
                                     2 * kAllocationLimit, 2 * kAllocationLimit))});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"not enough memory to unpack vt4patch-hd-textures/a.dds");
         },
         nullptr, kAllocationLimit, InPart1(L"not enough memory to unpack vt4patch-hd-textures/a.dds")},
        {"header promises one file more",
         [good](const TempDir& b, const TempDir&) { OnePart(b, {Encoded(Stored(good))}, 2); },
         [](const TempDir&, const TempDir&) { return std::wstring(L"the texture bundle lists 2 files but holds 1"); },
         nullptr, 0, Verified(L"the texture bundle lists 2 files but holds 1")},
        {"a written file cannot be flushed",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good))});
             test::fault::FailFlushOf(L"\\good.dds");
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\good.dds";
         }},
        {"the first of many files cannot be flushed while the others are written",
         [](const TempDir& b, const TempDir&) {
             // With 200 files other decoders are still at work when the first one fails. The run
             // must still print a single error, and whatever the others have written by then must
             // be noted, which the loop checks for each case.
             std::vector<bundle::Bytes> entries;
             for (int i = 0; i < 200; ++i)
                 entries.push_back(Encoded(Stored("vt4patch-hd-textures/t" + std::to_string(i) + ".dds")));
             OnePart(b, entries);
             test::fault::FailFlushOf(L"\\t0.dds");
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\t0.dds";
         }},
        {"a copy cannot be flushed",
         [good](const TempDir& b, const TempDir&) {
             // The source is written and flushed without trouble, so the failure comes in the
             // later step that makes the copies.
             OnePart(b, {Encoded(Stored(good)), Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", good))});
             test::fault::FailFlushOf(L"\\c.dds");
         },
         [](const TempDir&, const TempDir& g) {
             return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\c.dds";
         }},
    };
    return cases;
}

TEST(TextureExtract, EveryFailureTextIsReachedAndPrintedOnce) {
    // The order inside the loop matters: the faults are reset, the case writes its folders,
    // discovery runs, the bundle may be changed, and only then is the snapshot taken and the
    // extraction started.
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        TempDir bundles, game;
        test::fault::Reset();
        c.make(bundles, game);
        const TextureBundle bundle = FindTextureBundle(bundles.path());
        ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
        if (c.afterDiscovery) c.afterDiscovery(bundles);
        const test::Snapshot before = test::TakeSnapshot(game.path());
        // The limit starts right before the extraction and is lifted right after it, as the checks
        // below build strings and lists of their own. A case without a limit passes 0, which sets
        // none.
        test::AllocationLimit limit(c.allocationLimit);
        const Extraction run = test::ExtractInto(game.path(), bundle);
        limit.Lift();
        test::fault::Reset();
        EXPECT_FALSE(run.ok);
        const std::wstring line = L"error: " + c.text(bundles, game) + L"\n";
        EXPECT_NE(run.log.find(line), std::wstring::npos)
            << test::Narrow(run.log) << "\nexpected: " << test::Narrow(line);
        // The first and the last place of "error: " are the same, so it is printed once. The check
        // above has already shown that it is there at all.
        EXPECT_EQ(run.log.find(L"error: "), run.log.rfind(L"error: ")) << test::Narrow(run.log);
        // Whatever was written is noted for the rollback.
        EXPECT_EQ(Unnoted(before, game, run), std::vector<std::string>{});
        if (!c.verified) continue;

        // The verifier reads the same bundle again, now without faults. Its expected line may
        // stand among others, as one kind of damage can lead to several problems, so it is
        // searched for and not compared with the whole list.
        std::vector<std::wstring> problems;
        test::AllocationLimit verifyLimit(c.allocationLimit);
        bundle::VerifyBundle({bundles.path()}, problems);
        verifyLimit.Lift();
        const std::wstring problem = c.verified(bundles);
        EXPECT_NE(std::find(problems.begin(), problems.end(), problem), problems.end())
            << "expected: " << test::Narrow(problem) << "\n"
            << test::Narrow(JoinLines(problems));
    }
}

// The failure text of the thread starts (beside the table: the case where one
// thread starts needs a machine that runs two). The threads that did start end
// and are joined before the extraction returns, and none has written anything.
TEST(TextureExtract, DecoderThreadsThatCannotStartFailTheRunBeforeAnyFileIsWritten) {
    for (const long startsBeforeRefusal : {0L, 1L}) {
        SCOPED_TRACE(startsBeforeRefusal);
        // The case of one successful start needs a second thread to refuse. On a machine with one
        // hardware thread, 1 >= 1 skips it, but only after the case of 0 starts has run, so the
        // order of the two values matters.
        if (startsBeforeRefusal >= static_cast<long>(platform::HardwareThreads()))
            GTEST_SKIP() << "the machine runs a single decoder thread";
        TempDir bundles, game;
        OnePart(bundles, {Encoded(Stored("vt4patch-hd-textures/a.dds")), Encoded(Stored("vt4patch-hd-normals/b.dds"))});
        const TextureBundle bundle = FindTextureBundle(bundles.path());
        ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
        test::fault::Reset();
        // The number is that of the first start refused: with 0 successful starts the first is
        // refused, with 1 the second. The count checked below equals that number, so after a
        // refusal no further start is tried.
        test::fault::FailThreadStartsFrom(startsBeforeRefusal + 1);
        RunChanges changes;
        ASSERT_TRUE(changes.Begin(game.path()));
        const Extraction run = test::ExtractInto(game.path(), bundle, &changes);
        const long starts = test::fault::ThreadStarts();
        test::fault::Reset();
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(starts, startsBeforeRefusal + 1);
        // Nothing is read once the extraction has failed.
        EXPECT_EQ(run.log, L"error: could not start the texture decoder threads\n");
        EXPECT_TRUE(test::TextureFilesIn(game.path()).empty());
        // The change record is empty, so not even a folder was made for the files.
        EXPECT_TRUE(changes.Entries().empty());
        // Discard comes before the last snapshot, which must then show an empty game folder:
        // neither the extraction nor the change record may leave anything there.
        changes.Discard();
        EXPECT_TRUE(test::TakeSnapshot(game.path()).empty());
    }
}

// The bundle's unpacked bytes (1 MiB in its header) and 512 MiB to spare
// must be free; the check comes before any part is opened or thread started.
TEST(TextureExtract, NeedsTheUnpackedBytesAnd512MiBFree) {
    // This is 1048576 + 536870912 = 537919488 bytes, or 513 MiB. The sizes in the message are
    // rounded down, so one byte less already reads as 512 MB free.
    const std::uint64_t needed = (1u << 20) + 536870912ull;
    const struct {
        const char* name;
        std::uint64_t freeBytes;
        // Null means that the space is enough and the extraction must succeed.
        const wchar_t* error;
    } cases[] = {
        {"exactly enough", needed, nullptr},
        {"one byte less", needed - 1,
         L"error: not enough free disk space for the textures: 513 MB needed, 512 MB free\n"},
        {"nothing free", 0, L"error: not enough free disk space for the textures: 513 MB needed, 0 MB free\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir bundles, game;
        OnePart(bundles, {Encoded(Stored("vt4patch-hd-textures/a.dds"))});
        const TextureBundle bundle = FindTextureBundle(bundles.path());
        // Makes sure that the size comes from the header and not from the 100 bytes of the entry,
        // since the limits above are built on it.
        ASSERT_EQ(bundle.unpackedBytes, 1u << 20);
        test::fault::Reset();
        test::fault::SetFreeBytes(c.freeBytes);
        const Extraction run = test::ExtractInto(game.path(), bundle);
        test::fault::Reset();
        if (!c.error) {
            EXPECT_TRUE(run.ok) << test::Narrow(run.log);
            continue;
        }
        EXPECT_FALSE(run.ok);
        // The whole log is compared, not searched. A line naming a part would break this, which
        // shows that the check comes before the parts are read.
        EXPECT_EQ(run.log, c.error);
        EXPECT_TRUE(run.notedFiles.empty());
        EXPECT_TRUE(test::TakeSnapshot(game.path()).empty());
    }
}

TEST(TextureExtract, AcceptsAPathOfExactly200BytesAndTwoGibibyteSizesInTheHeader) {
    TempDir bundles, game;
    // The folder with its slash takes 21 bytes, and 21 + 179 = 200. The table above refuses the
    // same path with one byte more.
    const std::string longPath = "vt4patch-hd-textures/" + std::string(179, 'y');
    ASSERT_EQ(longPath.size(), 200u);
    OnePart(bundles, {Encoded(Stored(longPath))});
    const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()));
    EXPECT_TRUE(run.ok) << test::Narrow(run.log);
}

// Decoder threads that write files of one new folder at the same time make
// it once: a run's operations are the same from one run to the next, and the
// change record notes each folder once.
TEST(TextureExtract, EachNewFolderIsMadeOnceWhateverTheThreadsDo) {
    TempDir bundles, game;
    std::vector<test::TextureFile> files;
    // Makes 48 folders of 8 files, 384 in all. Files of one folder follow each other in the
    // bundle, so several decoders are likely to need the same new folder at the same moment. Each
    // file lies two levels down, so the parent can be contested as well.
    for (int folder = 0; folder < 48; ++folder)
        for (int file = 0; file < 8; ++file)
            files.push_back({"vt4patch-hd-textures/f" + std::to_string(folder) + "/g/t" + std::to_string(file) + ".dds",
                             test::TextureBytes(static_cast<std::uint32_t>(folder * 8 + file), 64)});
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x23, 0, test::CanCompress()});
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
    // The order in which the threads meet differs from run to run, so the same bundle is extracted
    // four times, each time into a new empty folder where all folders have to be made again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        TempDir target;
        test::fault::Reset();
        const Extraction run = test::ExtractInto(target.path(), bundle);
        const auto operations = test::fault::Operations();
        test::fault::Reset();
        ASSERT_TRUE(run.ok) << test::Narrow(run.log);
        std::size_t folders = 0;
        for (const auto& [path, count] : operations) {
            EXPECT_EQ(count, 1) << test::Narrow(path);
            // Adds 1 for each path that is not a texture file, which leaves the folders. The size
            // is tested first, as the subtraction would wrap for a path of fewer than 4
            // characters.
            folders += path.size() < 4 || path.compare(path.size() - 4, 4, L".dds") != 0;
        }
        // The texture folder itself, and for each of the 48 folders both "f" with its number and
        // the "g" inside it: 97 in all.
        EXPECT_EQ(folders, 1u + 48u * 2u);
    }
}

// Every folder that holds a texture file, and every one above it up to the
// game folder, is flushed once before the extraction ends, however many
// there are.
TEST(TextureExtract, FlushesEveryFolderOfItsFilesOnce) {
    TempDir bundles, target;
    std::vector<test::TextureFile> files;
    // The name has 50 characters, so 2000 of them make 100000 before the numbers are added. A list
    // of folders with a fixed or small capacity would lose some of them.
    const std::string longName = "a-folder-name-long-enough-to-fill-blocks-of-names-";
    constexpr int kFolders = 2000;  // over 100 KB of folder names
    for (int folder = 0; folder < kFolders; ++folder)
        files.push_back({"vt4patch-hd-textures/" + longName + std::to_string(folder) + "/t.dds",
                         test::TextureBytes(static_cast<std::uint32_t>(folder), 16)});
    files.push_back({"vt4patch-hd-normals/n/n.dds", test::TextureBytes(9999, 16)});
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x24, 0, false});
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
    test::fault::Reset();
    const Extraction run = test::ExtractInto(target.path(), bundle);
    const std::map<std::wstring, long> flushed = test::fault::FlushedFolders();
    test::fault::Reset();
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    // The empty name is the game folder itself. With the two texture folders, "n" and the 2000
    // long names, 2004 folders must be flushed. The one that holds "n" has no file of its own and
    // is there because it lies above one that does.
    std::set<std::wstring> expected{L"", L"/vt4patch-hd-textures", L"/vt4patch-hd-normals", L"/vt4patch-hd-normals/n"};
    for (int folder = 0; folder < kFolders; ++folder)
        expected.insert(L"/vt4patch-hd-textures/" + Utf8ToWide(longName) + std::to_wstring(folder));
    std::set<std::wstring> seen;
    for (const auto& [path, count] : flushed) {
        EXPECT_EQ(count, 1) << test::Narrow(path);
        // Below the test's folder, with '/' between names.
        std::wstring below =
            path.compare(0, target.path().size(), target.path()) == 0 ? path.substr(target.path().size()) : path;
        std::replace(below.begin(), below.end(), L'\\', L'/');
        seen.insert(below);
    }
    EXPECT_EQ(seen, expected);
}

// An older bundle's file (the installed list names it) is set aside and
// dropped once the run has succeeded; a file of the user's is kept as a
// backup, which stays. A failed run puts both back.
TEST(TextureExtract, FilesInTheWayAreSetAsideAndPutBackOrDropped) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "revert");
        TempDir bundles, game;
        // Two files stand where entries go, and the installed list below names only the first.
        // That line in the list is all that marks "good.dds" as an older bundle's file and leaves
        // "mine.dds" to the user.
        test::WriteText(game / "vt4patch-hd-textures/good.dds", "the older bundle's");
        test::WriteText(game / "vt4patch-hd-textures/mine.dds", "the user's own");
        test::WriteText(game / "vt4patch-textures.txt", "# older\r\nvt4patch-hd-textures\\good.dds\r\n");
        OnePart(bundles,
                {Encoded(Stored("vt4patch-hd-textures/good.dds")), Encoded(Stored("vt4patch-hd-textures/mine.dds")),
                 Encoded(Stored("vt4patch-hd-textures/sub/deep/new.dds"))});
        // Taken before the change record begins, so after a rollback nothing of the record itself
        // may remain either.
        const auto before = test::TakeSnapshot(game.path());
        RunChanges changes;
        ASSERT_TRUE(changes.Begin(game.path()));
        const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()), &changes);
        ASSERT_TRUE(run.ok) << test::Narrow(run.log);
        std::map<std::string, int> reported;
        // Counts the record's entries by kind. The three written files are "new", and the folders
        // are "sub" and "sub/deep"; the texture folder was already there and is not counted.
        for (const JournalEntry& entry : changes.Entries()) ++reported[entry.kind];
        // The older bundle's file is set aside, the user's own moved to its backup name.
        EXPECT_EQ(reported, (std::map<std::string, int>{{"aside", 1}, {"folder", 2}, {"move", 1}, {"new", 3}}));
        if (commit) {
            // The older file is dropped only at the end of a successful run, so its absence is
            // checked after both Commit and Finish. The user's backup has to outlast both.
            ASSERT_TRUE(changes.Commit());
            changes.Finish();
            EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures/good.dds.vt4patch-replaced"));
            // The entry for "good.dds" was made with the default size and seed, so an entry of any
            // other name with the same defaults holds the bytes expected here.
            EXPECT_EQ(test::ReadBytes(game / "vt4patch-hd-textures/good.dds"), Stored("x").data);
            EXPECT_EQ(test::ReadText(game / "vt4patch-hd-textures/mine.dds.vt4patch-backup"), "the user's own");
        } else {
            LogCapture quiet;
            EXPECT_TRUE(changes.RollBack());
            // An empty difference means that both files are back under their own names with their
            // old content, and that the new file and its two folders are gone.
            EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
        }
    }
}

// An entry of many blocks is written as it is decoded: when a later block is
// damaged or the whole does not match its digest, the file begun is deleted
// again and nothing is listed for it.
TEST(TextureExtract, AnEntryFailingAfterItsFirstBlockLeavesNoFile) {
    const std::string path = "vt4patch-hd-textures/a.dds";
    // In blocks of 1024 bytes the content makes three: 1024, 1024 and 952. A failure in the second
    // block therefore comes when one block has already been decoded.
    const bundle::Bytes content = test::TextureBytes(4, 3000);
    const auto damaged = [&] {
        bundle::Entry entry = test::FramedEntry(path, content, 1024);
        // The second block's size field claims more than the buffer holds.
        const std::size_t field = platform::lzms_buffer::kHeaderBytes + 4 + 1024;
        // The offset skips the frame's header, the 4-byte size of the first block and its 1024
        // bytes, and so lands on the size of the second block. The first block stays intact and is
        // decoded before the bad size is met.
        entry.data[field + 2] = 0x7f;
        return entry;
    };
    const auto mismatched = [&] {
        bundle::Entry entry = test::FramedEntry(path, content, 1024);
        // All three blocks decode without error here, so the fault shows only when the digest of
        // the whole is compared, with the full content already written.
        entry.digest[31] ^= 1;
        return entry;
    };
    const struct {
        const char* name;
        bundle::Entry entry;
        std::wstring text;
    } cases[] = {
        {"second block damaged", damaged(),
         L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)"},
        {"digest of the whole differs", mismatched(),
         L"checksum mismatch in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir bundles, game;
        OnePart(bundles, {Encoded(c.entry)});
        // The extraction gets a change record of its own, but RollBack is never called: the
        // unfinished file has to be gone by what the extraction itself does on failure.
        RunChanges changes;
        ASSERT_TRUE(changes.Begin(game.path()));
        const Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()), &changes);
        changes.Discard();
        EXPECT_FALSE(run.ok);
        EXPECT_NE(run.log.find(L"error: " + c.text + L"\n"), std::wstring::npos) << test::Narrow(run.log);
        EXPECT_FALSE(test::Exists(game / path));
        // Looks at all files in the texture folders, so a leftover under a temporary name is found
        // too, not just one under the final name.
        EXPECT_TRUE(test::TextureFilesIn(game.path()).empty());
    }
}

// A part of a few kilobytes whose entries each declare 2 GiB: the memory an
// entry takes is one block (at most 64 MiB), never the declared size, so with
// every allocation of more than a block refused the entries still fail only as
// the damaged data they are.
TEST(TextureExtract, EntriesDeclaringTwoGibibytesNeedOneBlockOfMemory) {
    // With the largest block allowed, the declared 2 GiB would be 32 blocks of 64 MiB, while the
    // entries really hold 3000 bytes each.
    constexpr std::uint64_t kBlock = platform::lzms_buffer::kMaxBlockBytes;
    TempDir bundles, game;
    std::vector<bundle::Bytes> entries;
    for (const char* name : {"vt4patch-hd-textures/a.dds", "vt4patch-hd-normals/b.dds"})
        entries.push_back(
            Encoded(Redeclared(test::FramedEntry(name, test::TextureBytes(6, 3000), 4096), 0x80000000ull, kBlock)));
    OnePart(bundles, entries);
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
    // The limit is 1 MiB above one block, so a buffer for a block is granted and one for the
    // declared size is refused. It applies to each allocation and not to their sum, so two
    // decoders may each hold a block at once.
    test::AllocationLimit limit(static_cast<std::size_t>(kBlock + (1 << 20)));
    const Extraction run = test::ExtractInto(game.path(), bundle);
    limit.Lift();
    EXPECT_FALSE(run.ok);
    // Either entry may be the first to fail, depending on the threads, so the text is compared
    // only up to the point where the two paths part.
    EXPECT_NE(run.log.find(L"error: damaged data in the texture bundle: vt4patch-hd-"), std::wstring::npos)
        << test::Narrow(run.log);
    // Running out of memory would fail the run as well, so the absence of this text is what shows
    // that one block was enough.
    EXPECT_EQ(run.log.find(L"not enough memory"), std::wstring::npos) << test::Narrow(run.log);
    EXPECT_TRUE(test::TextureFilesIn(game.path()).empty());
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures/a.dds"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-normals/b.dds"));

    // `vt4bundle verify` checks the content the same way, within the same memory.
    std::vector<std::wstring> problems;
    // The limit is set again, since the first one was lifted, and lifted once more before the
    // expected list is built.
    test::AllocationLimit verifyLimit(static_cast<std::size_t>(kBlock + (1 << 20)));
    bundle::VerifyBundle({bundles.path()}, problems);
    verifyLimit.Lift();
    // Unlike the extraction, which ends with one error, the verifier goes on after a bad entry.
    // The list is compared as a whole: both entries, in the order of the bundle, and no other
    // problem.
    EXPECT_EQ(problems,
              (std::vector<std::wstring>{
                  InFolder(bundles, kPart1) + L": damaged data in the texture bundle: vt4patch-hd-textures/a.dds",
                  InFolder(bundles, kPart1) + L": damaged data in the texture bundle: vt4patch-hd-normals/b.dds"}));
}

}  // namespace
}  // namespace vt4
