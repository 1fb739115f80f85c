// The extraction's progress line. Natively only: under Wine the thousands of
// files it needs take minutes to write.
#include <gtest/gtest.h>

#include "media/texture_bundle.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_support.h"

namespace vt4 {
namespace {

using test::TempDir;

TEST(TextureProgress, ProgressLineAfterEvery2000QueuedEntriesNotCountingCopies) {
    TempDir bundles, game;
    std::vector<bundle::Bytes> entries;
    for (int i = 0; i < 4001; ++i)
        entries.push_back(bundle::EncodeEntry(
            test::StoredEntry("vt4patch-hd-textures/t" + std::to_string(i / 100) + "/" + std::to_string(i) + ".dds",
                              test::TextureBytes(i, 8))));
    entries.push_back(
        bundle::EncodeEntry(test::CopyEntry("vt4patch-hd-textures/copy.dds", "vt4patch-hd-textures/t0/1.dds")));
    bundle::PartHeader header;
    header.fileCount = static_cast<std::uint32_t>(entries.size());
    header.bundleId.fill(0x5a);
    test::WritePart(bundles / "VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex", header, entries);
    const test::Extraction run = test::ExtractInto(game.path(), FindTextureBundle(bundles.path()));
    ASSERT_TRUE(run.ok) << test::Narrow(run.log);
    const std::wstring& log = run.log;
    EXPECT_NE(log.find(L"  textures: 2000 of 4002 files\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"  textures: 4000 of 4002 files\n"), std::wstring::npos);
    EXPECT_EQ(log.find(L"  textures: 4002 of"), std::wstring::npos);
    EXPECT_EQ(test::ReadBytes(game / "vt4patch-hd-textures/copy.dds"),
              test::ReadBytes(game / "vt4patch-hd-textures/t0/1.dds"));
}

}  // namespace
}  // namespace vt4
