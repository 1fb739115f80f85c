// Finding the texture bundle next to the setup program, and the installed one.
#include <gtest/gtest.h>

#include "core/install_record.h"
#include "media/texture_bundle.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::TempDir;

// Discovery goes by this start of the file name, while ReadBundleHeader accepts a part under any
// name.
const std::string kPrefix = "VT4Hire-ModernizationPatch-Textures-";

// A part with no entries: only its header counts for discovery.
void Part(const TempDir& dir, const std::string& name, std::uint32_t number, std::uint32_t count, std::uint8_t idByte,
          std::int64_t sizeError = 0) {
    // The counts are fixed values for the tests to find again: 7 files and 3 << 20 = 3145728
    // unpacked bytes. The stated part size is the bare header's plus `sizeError`, so 0 matches the
    // file and -1 is one byte off; the sum is done signed so that -1 subtracts.
    bundle::PartHeader header;
    header.partNumber = number;
    header.partCount = count;
    header.bundleId.fill(idByte);
    header.fileCount = 7;
    header.unpackedBytes = 3u << 20;
    header.entryCount = 1;
    header.partBytes = static_cast<std::uint64_t>(static_cast<std::int64_t>(bundle::PartHeaderBytes) + sizeError);
    test::WritePart(dir / name, header, {});
}

// Having no bundle is no problem to report: the text stays empty, and a folder that does not exist
// gives the same result as one without parts.
TEST(TextureBundle, NothingFoundGivesTheDefaultBundle) {
    TempDir dir;
    test::WriteText(dir / "readme.txt", "no parts here");
    const TextureBundle bundle = FindTextureBundle(dir.path());
    EXPECT_TRUE(bundle.parts.empty());
    EXPECT_FALSE(bundle.complete);
    EXPECT_TRUE(bundle.problem.empty());
    EXPECT_TRUE(bundle.bundleId.empty());
    EXPECT_TRUE(FindTextureBundle(dir / "missing").parts.empty());
}

TEST(TextureBundle, HeaderRulesDecideWhatCountsAsAPart) {
    TempDir dir;
    test::WriteText(dir / (kPrefix + "short.vt4tex"), "VT4TEX01 too short");
    bundle::Bytes wrongMagic = bundle::EncodePartHeader({});
    // Changes the eighth byte, so the mark VT4TEX01 reads VT4TEX02 while the header keeps its full
    // length.
    wrongMagic[7] = '2';
    test::WriteBytes(dir / (kPrefix + "magic.vt4tex"), wrongMagic);
    BundlePart part;
    EXPECT_FALSE(ReadBundleHeader(dir / (kPrefix + "short.vt4tex"), part));
    EXPECT_FALSE(ReadBundleHeader(dir / (kPrefix + "magic.vt4tex"), part));

    struct Case {
        std::uint32_t number, count;
        bool accepted;
    };
    // The limits from both sides: a count of 1000 is accepted and 1001 is not, and the number must
    // lie in 1..count, so 0 of 3 and 4 of 3 fail. Each case writes over the same file.
    for (const Case& c :
         {Case{1000, 1000, true}, Case{1, 1001, false}, Case{0, 3, false}, Case{4, 3, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.number) + " of " + std::to_string(c.count));
        Part(dir, "x.vt4tex", c.number, c.count, 0x22);
        EXPECT_EQ(ReadBundleHeader(dir / "x.vt4tex", part), c.accepted);
    }
    // A wrong size does not make the header unreadable: it is accepted with `sizeMatches` false,
    // which lets the search report a truncated part instead of overlooking it.
    Part(dir, "y.vt4tex", 2, 3, 0x22, -1);
    ASSERT_TRUE(ReadBundleHeader(dir / "y.vt4tex", part));
    EXPECT_FALSE(part.sizeMatches);
    EXPECT_EQ(part.partNumber, 2u);
    EXPECT_EQ(part.partCount, 3u);
    EXPECT_EQ(part.bundleId, test::BundleIdText(0x22));
    EXPECT_EQ(part.fileCount, 7u);
    EXPECT_EQ(part.unpackedBytes, 3u << 20);
    // By now x.vt4tex holds a valid part 1 of 1, a complete bundle by its header. The search below
    // still finds nothing, because its name lacks the prefix.
    EXPECT_EQ(part.entryCount, 1u);

    // Files that are no part are skipped without a word.
    EXPECT_TRUE(FindTextureBundle(dir.path()).parts.empty());
}

TEST(TextureBundle, ProblemTextsNameMissingPartsBeforeTruncatedOnes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::int64_t>> parts;  // number, size error
        std::wstring problem;
    };
    // With part 1 short and parts 2 and 3 absent, only the absent ones are named; the download
    // text appears once all three parts are there.
    const std::vector<Case> cases = {
        {"one missing", {{1, 0}, {3, 0}}, L"texture bundle part(s) 2of3 not found (all 3 .vt4tex files are needed)"},
        {"one short",
         {{1, 0}, {2, -1}, {3, 0}},
         L"incomplete download, download it again: " + std::wstring(TexturePartPrefix) + L"3.0.0-2of3.vt4tex"},
        {"missing and short",
         {{1, -1}},
         L"texture bundle part(s) 2of3, 3of3 not found (all 3 .vt4tex files are needed)"},
        {"complete", {{1, 0}, {2, 0}, {3, 0}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so parts of the case before cannot fill a gap.
        TempDir dir;
        for (const auto& [number, sizeError] : c.parts)
            Part(dir, kPrefix + "3.0.0-" + std::to_string(number) + "of3.vt4tex", number, 3, 0x33, sizeError);
        const TextureBundle bundle = FindTextureBundle(dir.path());
        EXPECT_EQ(test::Narrow(bundle.problem), test::Narrow(c.problem));
        EXPECT_EQ(bundle.complete, c.problem.empty());
        // An incomplete bundle still carries the parts that were found, and its id and counts come
        // from their headers: with 1 and 3 of 3 present, `parts` has two entries and `partCount`
        // is 3.
        EXPECT_EQ(bundle.parts.size(), c.parts.size());
        EXPECT_EQ(bundle.bundleId, test::BundleIdText(0x33));
        EXPECT_EQ(bundle.partCount, 3u);
        EXPECT_EQ(bundle.fileCount, 7u);
    }
}

// The names b, c and a say nothing of part numbers, so order and duplicates must come from the
// headers. Two files hold part 2 of 2 and one holds part 1, and two parts remain, not three.
TEST(TextureBundle, ADuplicatePartIsIgnoredAndPartsComeSorted) {
    TempDir dir;
    Part(dir, kPrefix + "3.0.0-b.vt4tex", 2, 2, 0x44);
    Part(dir, kPrefix + "3.0.0-c.vt4tex", 2, 2, 0x44);
    Part(dir, kPrefix + "3.0.0-a.vt4tex", 1, 2, 0x44);
    const TextureBundle bundle = FindTextureBundle(dir.path());
    EXPECT_TRUE(bundle.complete);
    ASSERT_EQ(bundle.parts.size(), 2u);
    EXPECT_EQ(bundle.parts[0].partNumber, 1u);
    EXPECT_EQ(bundle.parts[1].partNumber, 2u);
}

// A part file is anyone's to edit: parts of one id that disagree on how many
// parts the bundle has are never taken for one bundle.
TEST(TextureBundle, PartsThatDisagreeOnThePartCountAreNotOneBundle) {
    TempDir dir;
    Part(dir, kPrefix + "3.0.0-1of2.vt4tex", 1, 2, 0x44);
    Part(dir, kPrefix + "3.0.0-2of2.vt4tex", 2, 2, 0x44);
    // The header says part 1 of 1 under the same id, whatever the name says. Taken alone it would
    // be complete too, so the checks below make sure that the two-part bundle is chosen and that
    // this file is not mixed into it.
    Part(dir, kPrefix + "3.0.0-3of1.vt4tex", 1, 1, 0x44);
    const TextureBundle bundle = FindTextureBundle(dir.path());
    EXPECT_TRUE(bundle.complete);
    EXPECT_EQ(bundle.partCount, 2u);
    ASSERT_EQ(bundle.parts.size(), 2u);
    for (const BundlePart& part : bundle.parts) EXPECT_EQ(part.partCount, 2u);
}

// The ids are set against the rule under test, so that a lower id cannot win by accident. In the
// first case the incomplete bundle has both the current release and the lower id 0x11, and 0x55
// still wins by being complete; in the second, 0x66 wins over 0x11 by its release alone.
TEST(TextureBundle, ChoiceFavoursCompleteThenCurrentReleaseThenLowerId) {
    struct TwoParts {
        const char* why;
        std::string firstName;
        std::uint32_t firstCount;
        std::uint8_t firstId;
        std::string secondName;
        std::uint32_t secondCount;
        std::uint8_t secondId;
        std::uint8_t chosen;
    };
    const TwoParts cases[] = {
        {"complete old release over incomplete current one", kPrefix + "2.9.0-1of1.vt4tex", 1, 0x55,
         kPrefix + "3.0.0-1of2.vt4tex", 2, 0x11, 0x55},
        {"current release over an older one, both complete", kPrefix + "2.9.0-1of1.vt4tex", 1, 0x11,
         kPrefix + "3.0.0-1of1.vt4tex", 1, 0x66, 0x66},
        {"equal scores: the lower id text", kPrefix + "3.0.0-x.vt4tex", 1, 0xaa, kPrefix + "3.0.0-y.vt4tex", 1, 0x77,
         0x77},
        {"the release prefix is compared without regard to case",
         "vt4hire-modernizationpatch-textures-3.0.0-1of1.vt4tex", 1, 0x99, kPrefix + "2.0.0-1of1.vt4tex", 1, 0x12,
         0x99},
    };
    for (const TwoParts& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        // Each bundle gets its part 1 only, so a count of 1 makes it complete and a count of 2
        // leaves it incomplete.
        Part(dir, c.firstName, 1, c.firstCount, c.firstId);
        Part(dir, c.secondName, 1, c.secondCount, c.secondId);
        EXPECT_EQ(FindTextureBundle(dir.path()).bundleId, test::BundleIdText(c.chosen));
    }
}

// One folder is taken through the states in turn: nothing, record without list, both, and a record
// with the textures switched off beside a list that is still there. Only the third gives an id.
TEST(TextureBundle, InstalledIdNeedsTheRecordKeyAndTheList) {
    TempDir dir;
    EXPECT_EQ(InstalledTextureBundleId(dir.path()), "");
    test::WriteText(dir / "vt4patch-install.ini",
                    InstallRecordText({{"hd_textures", "1"}, {"hd_textures_bundle", "abc"}}));
    EXPECT_EQ(InstalledTextureBundleId(dir.path()), "");  // no list
    // A list with just a comment line is enough: the id depends on the list being there, not on
    // any path in it.
    test::WriteText(dir / "vt4patch-textures.txt", "# list\r\n");
    EXPECT_EQ(InstalledTextureBundleId(dir.path()), "abc");
    test::WriteText(dir / "vt4patch-install.ini", InstallRecordText({{"hd_textures", "0"}}));
    EXPECT_EQ(InstalledTextureBundleId(dir.path()), "");
}

}  // namespace
}  // namespace vt4
