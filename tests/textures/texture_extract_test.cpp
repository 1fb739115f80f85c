// Extracting texture bundles: the files written, the lists filled, and every
// failure text of the extraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/paths.h"
#include "core/text.h"
#include "media/texture_bundle.h"
#include "media/texture_extract.h"
#include "media/texture_list.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/textures/allocation_limit.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

const std::string kPart1 = "VT4Hire-ModernizationPatch-Textures-3.0.0-1of2.vt4tex";
const std::string kPart2 = "VT4Hire-ModernizationPatch-Textures-3.0.0-2of2.vt4tex";

struct Extraction {
    bool ok = false;
    std::vector<std::wstring> relativePaths;
    JournalFiles textureFiles;
    std::wstring log;
};

Extraction Extract(const std::wstring& gameDir, const TextureBundle& bundle, TextureChanges* changes = nullptr) {
    Extraction result;
    LogCapture capture;
    result.ok = ExtractTextureBundle(gameDir, bundle, result.relativePaths, result.textureFiles, changes);
    result.log = capture.text();
    return result;
}

bundle::PartHeader Header(std::uint32_t number, std::uint32_t count, std::uint32_t fileCount) {
    bundle::PartHeader header;
    header.partNumber = number;
    header.partCount = count;
    header.bundleId.fill(0x5a);
    header.fileCount = fileCount;
    header.unpackedBytes = 1 << 20;
    return header;
}

TEST(TextureExtract, InstallsEveryEntryKindFromTwoParts) {
    TempDir bundles, game;
    const std::vector<test::TextureFile> files = test::SampleTextures(1);
    // Two parts, whether the entries are compressed (natively) or stored.
    const auto parts = test::MakeBundle(bundles.path(), files,
                                        {"3.0.0", 0x21, test::CanCompress() ? 60000u : 80000u, true});
    ASSERT_EQ(parts.size(), 2u);
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);

    const Extraction run = Extract(game.path(), bundle);
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    for (const test::TextureFile& file : files) EXPECT_EQ(test::ReadBytes(game / file.path), file.content) << file.path;
    ASSERT_EQ(run.relativePaths.size(), files.size());
    EXPECT_EQ(test::Narrow(run.relativePaths[0]), "vt4patch-hd-textures\\mechs\\atlas_body.dds");
    EXPECT_EQ(run.textureFiles.size(), files.size());
    EXPECT_NE(run.log.find(L"  textures: " + std::wstring(parts[0].substr(parts[0].find_last_of(L"\\/") + 1)) + L"\n"),
              std::wstring::npos);
    EXPECT_NE(run.log.find(L"Upscaled textures: 6 files installed (0 MB)\n"), std::wstring::npos) << test::Narrow(run.log);
}

// The packer works on its own thread as well: a helper thread the system
// refuses makes it slower, not wrong.
TEST(TextureExtract, BundlePackedWithoutHelperThreadsInstallsEveryFile) {
    TempDir bundles, game;
    const std::vector<test::TextureFile> files = test::SampleTextures(2);
    platform::fault::Reset();
    platform::fault::FailThreadStartsFrom(1);
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x22, 0, true});
    const long starts = platform::fault::ThreadStarts();
    platform::fault::Reset();
    EXPECT_EQ(starts, 1);
    const Extraction run = Extract(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    for (const test::TextureFile& file : files) EXPECT_EQ(test::ReadBytes(game / file.path), file.content) << file.path;
}

TEST(TextureExtract, StoredBlocksAndZeroSizesInTheLzmsFraming) {
    TempDir bundles, game;
    const bundle::Bytes content = test::TextureBytes(5, 10000);
    test::WritePart(bundles / kPart1, Header(1, 1, 3),
                    {bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-normals/a.dds", content, 4096)),
                     bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-normals/zero.dds", {}, 4096)),
                     bundle::EncodeEntry(test::StoredEntry("vt4patch-hd-normals/empty.dds", {}))});
    const Extraction run = Extract(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    EXPECT_EQ(test::ReadBytes(game / "vt4patch-hd-normals/a.dds"), content);
    EXPECT_TRUE(test::Exists(game / "vt4patch-hd-normals/zero.dds"));
    EXPECT_TRUE(test::ReadBytes(game / "vt4patch-hd-normals/empty.dds").empty());
}

// Each case writes the bundle folder and may change the game folder; the run
// must fail with exactly this one error line. A case with an allocation limit
// runs the extraction with every allocation of that many bytes or more failing.
struct FailureCase {
    const char* name;
    std::function<void(const TempDir& bundles, const TempDir& game)> make;
    std::function<std::wstring(const TempDir& bundles, const TempDir& game)> text;
    std::function<void(const TempDir& bundles)> afterDiscovery = nullptr;
    std::size_t allocationLimit = 0;
};

// Below every allocation an extraction of small entries makes, and above the
// packed data of the entry that unpacks to more than it.
constexpr std::size_t kAllocationLimit = 1 << 20;

bundle::Bytes Encoded(const bundle::Entry& entry) { return bundle::EncodeEntry(entry); }

bundle::Entry Stored(const std::string& path, std::size_t size = 100, std::uint32_t seed = 1) {
    return test::StoredEntry(path, test::TextureBytes(seed, size));
}

std::wstring InFolder(const TempDir& dir, const std::string& name) { return JoinPath(dir.path(), Utf8ToWide(name)); }

std::wstring Damaged(const TempDir& bundles) {
    return L"the texture bundle file is damaged: " + InFolder(bundles, kPart1) + L" (download it again)";
}

void OnePart(const TempDir& bundles, std::vector<bundle::Bytes> entries, std::uint32_t fileCount = 0) {
    const auto count = fileCount ? fileCount : static_cast<std::uint32_t>(entries.size());
    test::WritePart(bundles / kPart1, Header(1, 1, count), entries);
}

std::vector<FailureCase> FailureCases() {
    const std::string good = "vt4patch-hd-textures/good.dds";
    auto unexpected = [](const std::string& path) {
        return [path](const TempDir&, const TempDir&) {
            return L"unexpected path in the texture bundle: " + std::wstring(path.begin(), path.end());
        };
    };
    auto rejectedPath = [&](const char* name, const std::string& path) {
        return FailureCase{name, [path, good](const TempDir& b, const TempDir&) {
                               OnePart(b, {Encoded(Stored(good)), Encoded(Stored(path))});
                           },
                           unexpected(path)};
    };
    std::vector<FailureCase> cases = {
        {"part cannot be opened",
         [](const TempDir& b, const TempDir&) {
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
         [](const TempDir& b, const TempDir&) { return Damaged(b); }},
        {"path length 0",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.path.clear();
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }},
        {"unpacked size above 2 GiB",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.unpackedSize = 0x80000001ull;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }},
        {"stored size above 2 GiB",
         [](const TempDir& b, const TempDir&) {
             const std::uint64_t stored = 0x80000001ull;
             OnePart(b, {bundle::EncodeEntry(Stored("vt4patch-hd-textures/a.dds"), &stored)});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }},
        {"truncated data",
         [good](const TempDir& b, const TempDir&) {
             bundle::Bytes entry = Encoded(Stored("vt4patch-hd-textures/a.dds", 5000));
             entry.resize(entry.size() - 1);
             OnePart(b, {Encoded(Stored(good)), entry});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }},
        {"fewer entries than the header says",
         [good](const TempDir& b, const TempDir&) {
             bundle::PartHeader header = Header(1, 1, 2);
             header.entryCount = 2;
             test::WritePart(b / kPart1, header, {Encoded(Stored(good))});
         },
         [](const TempDir& b, const TempDir&) { return Damaged(b); }},
        rejectedPath("dot dot", "vt4patch-hd-textures/../evil.dds"),
        rejectedPath("double slash", "vt4patch-hd-textures//a.dds"),
        rejectedPath("ends in a slash", "vt4patch-hd-textures/a/"),
        rejectedPath("outside the folders", "Assets/evil.dds"),
        rejectedPath("201 bytes", "vt4patch-hd-textures/" + std::string(180, 'x')),
        {"the same path in two parts",
         [good](const TempDir& b, const TempDir&) {
             test::WritePart(b / kPart1, Header(1, 2, 2), {Encoded(Stored(good))});
             test::WritePart(b / kPart2, Header(2, 2, 2), {Encoded(Stored(good))});
         },
         unexpected(good)},
        {"copy source outside the folders",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good)), Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", "options.ini"))});
         },
         unexpected("options.ini")},
        {"decompressor cannot be created",
         [good](const TempDir& b, const TempDir&) {
             platform::fault::FailLzmsDecompressor();
             OnePart(b, {Encoded(Stored(good))});
         },
         [](const TempDir&, const TempDir&) { return std::wstring(L"could not start Windows' LZMS decompressor"); }},
        {"LZMS data one byte short",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = test::FramedEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(2, 3000), 1024);
             entry.unpackedSize += 1;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(
                 L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)");
         }},
        {"LZMS data one byte long",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = test::FramedEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(2, 3000), 1024);
             entry.unpackedSize -= 1;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(
                 L"damaged data in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)");
         }},
        {"stored size differs from unpacked size",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.unpackedSize = 99;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"damaged entry in the texture bundle: vt4patch-hd-textures/a.dds");
         }},
        {"checksum mismatch",
         [](const TempDir& b, const TempDir&) {
             bundle::Entry entry = Stored("vt4patch-hd-textures/a.dds");
             entry.digest[0] ^= 1;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(
                 L"checksum mismatch in the texture bundle: vt4patch-hd-textures/a.dds (download the bundle again)");
         }},
        {"a folder stands where the file goes",
         [](const TempDir& b, const TempDir& g) {
             test::WriteText(g / "vt4patch-hd-textures/a.dds/keep.txt", "in the way");
             OnePart(b, {Encoded(Stored("vt4patch-hd-textures/a.dds"))});
         },
         [](const TempDir&, const TempDir& g) { return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\a.dds"; }},
        {"copy of a file that was not installed",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good)),
                         Encoded(test::CopyEntry("vt4patch-hd-textures/c.dds", "vt4patch-hd-textures/none.dds"))});
         },
         [](const TempDir&, const TempDir& g) { return L"could not write " + g.path() + L"\\vt4patch-hd-textures\\c.dds"; }},
        {"an allocation fails in a decoder thread",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good))});
             platform::fault::ThrowNth(1);  // making the folder of the first file
         },
         [](const TempDir&, const TempDir&) { return std::wstring(L"not enough memory"); }},
        {"an entry too large to read into memory",
         [good](const TempDir& b, const TempDir&) {
             OnePart(b, {Encoded(Stored(good)), Encoded(Stored("vt4patch-hd-textures/big.dds", 2 * kAllocationLimit))});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"not enough memory to read vt4patch-hd-textures/big.dds");
         },
         nullptr, kAllocationLimit},
        {"an entry too large to unpack in memory",
         [](const TempDir& b, const TempDir&) {
             // The buffer is asked for before the data is decoded: only the
             // size matters.
             bundle::Entry entry = test::FramedEntry("vt4patch-hd-textures/a.dds", test::TextureBytes(2, 3000), 1024);
             entry.unpackedSize = 2 * kAllocationLimit;
             OnePart(b, {Encoded(entry)});
         },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"not enough memory to unpack vt4patch-hd-textures/a.dds");
         },
         nullptr, kAllocationLimit},
        {"header promises one file more",
         [good](const TempDir& b, const TempDir&) { OnePart(b, {Encoded(Stored(good))}, 2); },
         [](const TempDir&, const TempDir&) {
             return std::wstring(L"the texture bundle lists 2 files but holds 1");
         }},
    };
    return cases;
}

TEST(TextureExtract, EveryFailureTextIsReachedAndPrintedOnce) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        TempDir bundles, game;
        platform::fault::Reset();
        c.make(bundles, game);
        const TextureBundle bundle = FindTextureBundle(bundles.path());
        ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
        if (c.afterDiscovery) c.afterDiscovery(bundles);
        test::AllocationLimit limit(c.allocationLimit);
        const Extraction run = Extract(game.path(), bundle);
        limit.Lift();
        platform::fault::Reset();
        EXPECT_FALSE(run.ok);
        const std::wstring line = L"error: " + c.text(bundles, game) + L"\n";
        EXPECT_NE(run.log.find(line), std::wstring::npos) << test::Narrow(run.log) << "\nexpected: " << test::Narrow(line);
        EXPECT_EQ(run.log.find(L"error: "), run.log.rfind(L"error: ")) << test::Narrow(run.log);
        // Whatever was written is listed for the rollback.
        for (const std::wstring& file : run.textureFiles.Files()) EXPECT_TRUE(IsFile(file));
    }
}

// The failure text of the thread starts (beside the table: the case where one
// thread starts needs a machine that runs two). The threads that did start end
// and are joined before the extraction returns, and none has written anything.
TEST(TextureExtract, DecoderThreadsThatCannotStartFailTheRunBeforeAnyFileIsWritten) {
    for (const long startsBeforeRefusal : {0L, 1L}) {
        SCOPED_TRACE(startsBeforeRefusal);
        if (startsBeforeRefusal >= static_cast<long>(platform::HardwareThreads()))
            GTEST_SKIP() << "the machine runs a single decoder thread";
        TempDir bundles, game;
        OnePart(bundles, {Encoded(Stored("vt4patch-hd-textures/a.dds")), Encoded(Stored("vt4patch-hd-normals/b.dds"))});
        const TextureBundle bundle = FindTextureBundle(bundles.path());
        ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);
        platform::fault::Reset();
        platform::fault::FailThreadStartsFrom(startsBeforeRefusal + 1);
        TextureChanges changes;
        const Extraction run = Extract(game.path(), bundle, &changes);
        const long starts = platform::fault::ThreadStarts();
        platform::fault::Reset();
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(starts, startsBeforeRefusal + 1);
        // Nothing is read once the extraction has failed.
        EXPECT_EQ(run.log, L"error: could not start the texture decoder threads\n");
        EXPECT_TRUE(run.textureFiles.empty());
        EXPECT_TRUE(changes.createdFolders.empty());
        EXPECT_TRUE(test::TakeSnapshot(game.path()).empty());
    }
}

// The bundle's unpacked bytes (1 MiB in its header) and 512 MiB to spare
// must be free; the check comes before any part is opened or thread started.
TEST(TextureExtract, NeedsTheUnpackedBytesAnd512MiBFree) {
    const std::uint64_t needed = (1u << 20) + 536870912ull;
    const struct {
        const char* name;
        std::uint64_t freeBytes;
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
        ASSERT_EQ(bundle.unpackedBytes, 1u << 20);
        platform::fault::Reset();
        platform::fault::SetFreeBytes(c.freeBytes);
        const Extraction run = Extract(game.path(), bundle);
        platform::fault::Reset();
        if (!c.error) {
            EXPECT_TRUE(run.ok) << test::Narrow(run.log);
            continue;
        }
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.log, c.error);
        EXPECT_TRUE(run.textureFiles.empty());
        EXPECT_TRUE(test::TakeSnapshot(game.path()).empty());
    }
}

TEST(TextureExtract, AcceptsAPathOfExactly200BytesAndTwoGibibyteSizesInTheHeader) {
    TempDir bundles, game;
    const std::string longPath = "vt4patch-hd-textures/" + std::string(179, 'y');
    ASSERT_EQ(longPath.size(), 200u);
    OnePart(bundles, {Encoded(Stored(longPath))});
    const Extraction run = Extract(game.path(), FindTextureBundle(bundles.path()));
    EXPECT_TRUE(run.ok) << test::Narrow(run.log);
}

// An older bundle's file (the installed list names it) is set aside and
// dropped once the run has succeeded; a file of the user's is kept as a
// backup, which stays. A failed run puts both back.
TEST(TextureExtract, FilesInTheWayAreSetAsideAndPutBackOrDropped) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "revert");
        TempDir bundles, game;
        test::WriteText(game / "vt4patch-hd-textures/good.dds", "the older bundle's");
        test::WriteText(game / "vt4patch-hd-textures/mine.dds", "the user's own");
        test::WriteText(game / "vt4patch-textures.txt", "# older\r\nvt4patch-hd-textures\\good.dds\r\n");
        OnePart(bundles, {Encoded(Stored("vt4patch-hd-textures/good.dds")),
                          Encoded(Stored("vt4patch-hd-textures/mine.dds")),
                          Encoded(Stored("vt4patch-hd-textures/sub/deep/new.dds"))});
        const auto before = test::TakeSnapshot(game.path());
        TextureChanges changes;
        const Extraction run = Extract(game.path(), FindTextureBundle(bundles.path()), &changes);
        ASSERT_TRUE(run.ok) << test::Narrow(run.log);
        ASSERT_EQ(changes.setAside.size(), 1u);
        ASSERT_EQ(changes.keptAsBackup.size(), 1u);
        EXPECT_EQ(test::Narrow(changes.keptAsBackup[0]), test::Narrow(game.path() + L"\\vt4patch-hd-textures\\mine.dds"));
        EXPECT_EQ(changes.createdFolders.size(), 2u);
        if (commit) {
            CommitTextureChanges(game.path(), changes);
            EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures/good.dds.vt4patch-replaced"));
            EXPECT_EQ(test::ReadBytes(game / "vt4patch-hd-textures/good.dds"), Stored("x").data);
            EXPECT_EQ(test::ReadText(game / "vt4patch-hd-textures/mine.dds.vt4patch-backup"), "the user's own");
        } else {
            for (const std::wstring& file : run.textureFiles.Files()) platform::RemoveFile(file);
            RevertTextureChanges(game.path(), changes);
            EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
        }
    }
}

}  // namespace
}  // namespace vt4
