// The Compression API as the Windows build finds it. CTest runs this program
// once for each cabinet.dll the prefix's system folder can hold, and says
// which through VT4_CABINET: "none" (Wine's own, without the API), "full" (a
// stand-in exporting all six functions, decoding stored blocks only) and
// "decompress-only" (a stand-in exporting the decompressor's three only).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/install_record.h"
#include "install/install_run.h"
#include "media/texture_bundle.h"
#include "platform/lzms.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_support.h"

namespace vt4 {
namespace {

using test::TempDir;

std::string Cabinet() {
    const char* which = std::getenv("VT4_CABINET");
    return which ? which : "none";
}

TextureBundle FramedBundle(const TempDir& bundles, const bundle::Bytes& content) {
    bundle::PartHeader header;
    header.fileCount = 1;
    header.bundleId.fill(0x3c);
    test::WritePart(bundles / "VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex", header,
                    {bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-textures/a.dds", content, 1000))});
    return FindTextureBundle(bundles.path());
}

TEST(Cabinet, WithoutTheCompressionApiEveryExtractionStopsWithTheWindows8Message) {
    if (Cabinet() == "full") GTEST_SKIP() << "the full stand-in is installed";
    EXPECT_FALSE(platform::LzmsAvailable());
    EXPECT_EQ(platform::CreateLzmsDecompressor(), nullptr);
    TempDir bundles, game;
    const TextureBundle bundle = FramedBundle(bundles, test::TextureBytes(1, 3000));
    ASSERT_TRUE(bundle.complete);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const test::Extraction run = test::ExtractInto(game.path(), bundle);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(test::Narrow(run.log), "error: the textures need Windows 8 or later (cabinet.dll compression)\n");
        EXPECT_TRUE(run.notedFiles.empty());
    }
    EXPECT_TRUE(test::TakeSnapshot(game.path()).empty());
}

// Where the system cannot decode the bundle, the install decides so while it
// plans, before it changes anything, and goes on without the textures.
TEST(Cabinet, AnInstallAskedForTexturesWithoutTheCompressionApiGoesOnWithoutThem) {
    if (Cabinet() == "full") GTEST_SKIP() << "the full stand-in is installed";
    TempDir bundles, game;
    test::MakeSampleGame(game.path());
    ASSERT_TRUE(FramedBundle(bundles, test::TextureBytes(1, 3000)).complete);
    Components components;
    components.hdTextures = true;
    test::LogCapture capture;
    ASSERT_EQ(RunInstall(game.path(), components, test::Unasked(bundles.path())), RunResult::Success)
        << test::Narrow(capture.text());
    const std::string log = test::Narrow(capture.text());
    EXPECT_NE(log.find("\nUpscaled textures: not installed - the textures need Windows 8 or later (cabinet.dll "
                       "compression)\n  Under Wine, the Linux program vt4patch installs them into this game folder.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("upscaled texture files in"), std::string::npos) << log;
    EXPECT_EQ(log.find("error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Rolling back"), std::string::npos) << log;
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-textures.txt"));
    InstallRecord record;
    ASSERT_TRUE(ReadInstallRecord(game / "vt4patch-install.ini", record));
    EXPECT_EQ(record["hd_textures"], "0");
    EXPECT_NE(test::ReadText(game / "vt4hook.ini").find("hd_textures=0"), std::string::npos);
}

TEST(Cabinet, TheFullStandInIsLoadedAndDecodes) {
    if (Cabinet() != "full") GTEST_SKIP() << "needs the full stand-in";
    ASSERT_TRUE(platform::LzmsAvailable());
    platform::LzmsDecompressor* decompressor = platform::CreateLzmsDecompressor();
    ASSERT_NE(decompressor, nullptr);
    const bundle::Bytes content = test::TextureBytes(2, 2500);
    const bundle::Bytes framed = bundle::EncodeLzmsBuffer(content.data(), content.size(), 1000, {});
    bundle::Bytes out(content.size());
    EXPECT_TRUE(platform::LzmsDecompress(decompressor, framed.data(), framed.size(), out.data(), out.size()));
    EXPECT_EQ(out, content);
    // The call succeeds with a larger buffer, but the count differs.
    bundle::Bytes larger(content.size() + 1);
    EXPECT_FALSE(platform::LzmsDecompress(decompressor, framed.data(), framed.size(), larger.data(), larger.size()));
    platform::CloseLzmsDecompressor(decompressor);

    TempDir bundles, game;
    const test::Extraction run = test::ExtractInto(game.path(), FramedBundle(bundles, content));
    EXPECT_TRUE(run.ok) << test::Narrow(run.log);
    EXPECT_EQ(test::ReadBytes(game / "vt4patch-hd-textures/a.dds"), content);
}

}  // namespace
}  // namespace vt4
