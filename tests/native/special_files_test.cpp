// FIFOs and oversized files where the program looks for bundle parts and
// launcher files: nothing waits for a writer that never comes, and nothing
// grows with a hostile file's size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/digest.h"
#include "discovery/steam_libraries.h"
#include "media/texture_bundle.h"
#include "platform/streams.h"
#include "platform/whole_files.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

void MakeFifo(const std::wstring& path) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(::mkfifo(test::Narrow(path).c_str(), 0600), 0);
}

TEST(SpecialFiles, AFifoIsNeverOpenedAsAFile) {
    test::TempDir dir;
    MakeFifo(dir / "pipe");
    platform::Bytes bytes;
    EXPECT_FALSE(platform::ReadWholeFile(dir / "pipe", bytes));
    platform::InputFile input;
    EXPECT_FALSE(input.Open(dir / "pipe"));
    std::string digest;
    EXPECT_FALSE(Sha256File(dir / "pipe", digest));
    EXPECT_FALSE(platform::CopyFileTo(dir / "pipe", dir / "copy", false));
    EXPECT_FALSE(test::Exists(dir / "copy"));
}

TEST(SpecialFiles, AFifoNamedLikeABundlePartIsPassedOver) {
    test::TempDir bundles;
    test::MakeBundle(bundles.path(), {{"vt4patch-hd-textures/a.dds", test::TextureBytes(1, 100)}});
    MakeFifo(bundles / "VT4Hire-ModernizationPatch-Textures-3.0.0-2of2.vt4tex");
    BundlePart part;
    EXPECT_FALSE(ReadBundleHeader(bundles / "VT4Hire-ModernizationPatch-Textures-3.0.0-2of2.vt4tex", part));
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    EXPECT_TRUE(bundle.complete);
    EXPECT_EQ(bundle.parts.size(), 1u);
}

TEST(SpecialFiles, LauncherFilesThatAreFifosOrTooLargeArePassedOver) {
    test::TempDir steam, library;
    const std::string listing =
        "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + test::Narrow(library.path()) + "\"\n\t}\n}\n";
    MakeFifo(steam / "steamapps/libraryfolders.vdf");
    test::WriteText(steam / "config/libraryfolders.vdf", listing);
    EXPECT_EQ(SteamLibraries(steam.path()), (std::vector<std::wstring>{steam.path(), library.path()}));

    // Steam's own list is a few kilobytes; one above the limit is no list of
    // Steam's, even when it would name a library.
    fs::remove(fs::path(steam / "steamapps/libraryfolders.vdf"));
    test::WriteText(steam / "config/libraryfolders.vdf",
                    listing + std::string(MaxLauncherFileBytes - listing.size() + 1, ' '));
    EXPECT_EQ(SteamLibraries(steam.path()), (std::vector<std::wstring>{steam.path()}));
    test::WriteText(steam / "config/libraryfolders.vdf",
                    listing + std::string(MaxLauncherFileBytes - listing.size(), ' '));
    EXPECT_EQ(SteamLibraries(steam.path()), (std::vector<std::wstring>{steam.path(), library.path()}));
}

TEST(SpecialFiles, DeepNestingUpToTheLimitParsesOneTokenAtATime) {
    // Every byte a token: a parser that kept them all would hold millions.
    const std::size_t depth = MaxLauncherFileBytes - 64;
    std::string vdf(depth, '{');
    vdf += "\"path\" \"/games/library\"";
    vdf += std::string(32, '}');
    EXPECT_EQ(ParseLibraryFolders(vdf), (std::vector<std::wstring>{L"/games/library"}));
    EXPECT_TRUE(ParseLibraryFolders(std::string(depth, '}')).empty());
}

}  // namespace
}  // namespace vt4
