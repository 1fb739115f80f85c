// The status check of an install with movies and textures from a real bundle:
// all "ok" after the install; a changed movie, a replaced proxy DLL and a
// deleted texture file are each named, and the check changes nothing.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "core/text.h"
#include "install/install_run.h"
#include "media/movies.h"
#include "platform/display_path.h"
#include "status/status_run.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::Narrow;
using test::TempDir;

struct StatusOutput {
    StatusResult result;
    std::wstring log;
};

StatusOutput Check(const TempDir& game, bool verbose = false) {
    LogCapture capture;
    StatusOptions options;
    options.verbose = verbose;
    const StatusResult result = RunStatus(game.path(), options);
    return {result, capture.text()};
}

// File names show with the system's separator.
bool Has(const std::wstring& log, const std::wstring& text) {
    return log.find(platform::DisplayPath(text)) != std::wstring::npos;
}

std::wstring Backslashed(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

class TextureStatus : public testing::Test {
protected:
    void SetUp() override {
        test::MakeSampleGame(game_.path());
        textures_ = test::SampleTextures(3);
        test::MakeBundle(bundles_.path(), textures_, {"3.0.0", 0x33, 0, test::CanCompress()});
        Components components = test::WithMovies(true);
        components.hdTextures = true;
        LogCapture capture;
        ASSERT_EQ(RunInstall(game_.path(), components, test::Unasked(bundles_.path())), RunResult::Success)
            << Narrow(capture.text());
    }

    TempDir game_, bundles_;
    std::vector<test::TextureFile> textures_;
};

TEST_F(TextureStatus, AFreshInstallListsEveryTextureFileAsOk) {
    EXPECT_FALSE(Has(Check(game_).log, L"  ok  ")) << "only problems are listed";
    const StatusOutput status = Check(game_, true);
    EXPECT_EQ(status.result, StatusResult::AsRecorded) << Narrow(status.log);
    EXPECT_TRUE(Has(status.log, L"Components: upscaled movies, upscaled textures\n"));
    EXPECT_TRUE(Has(status.log, L"  ok       vt4patch-textures.txt\n"));
    for (const test::TextureFile& file : textures_)
        EXPECT_TRUE(Has(status.log, L"  ok       " + Backslashed(file.path) + L"\n")) << file.path;
    EXPECT_FALSE(Has(status.log, L"  missing  ")) << Narrow(status.log);
}

TEST_F(TextureStatus, NamesAChangedMovieAReplacedDllAndADeletedTextureAndChangesNothing) {
    const std::vector<MovieEntry> movies = LoadMovieList();
    ASSERT_FALSE(movies.empty());
    test::WriteText(game_ / ("vt4patch-hd/" + movies[0].fileName), "a movie of the user's own");
    test::WriteText(game_ / "dinput.dll", "another dinput.dll");
    const std::string deleted = textures_.back().path;
    std::filesystem::remove(std::filesystem::path(game_ / deleted));
    const test::Snapshot before = test::TakeSnapshot(game_.path());

    const StatusOutput status = Check(game_);
    EXPECT_EQ(status.result, StatusResult::ChangedOrMissing);
    EXPECT_TRUE(Has(status.log, L"  changed  vt4patch-hd\\" + Utf8ToWide(movies[0].fileName) + L"\n"))
        << Narrow(status.log);
    EXPECT_TRUE(Has(status.log, L"  changed  dinput.dll\n"));
    EXPECT_TRUE(Has(status.log, L"  missing  " + Backslashed(deleted) + L"\n"));
    EXPECT_FALSE(Has(status.log, L"  ok       ddraw.dll\n")) << "only the files with a problem are listed";
    EXPECT_TRUE(Has(status.log, L"\n3 of "));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game_.path())), "");
}

// The check takes the texture files one at a time as their list is read, and
// keeps every file only for a caller that asks for the report: the lines are
// the same either way, in the report's order, and a texture listed again in
// other letter case is checked once.
TEST_F(TextureStatus, TheLinesAreTheSameWithAndWithoutTheReportInItsOrder) {
    const std::string deleted = textures_.back().path;
    std::filesystem::remove(std::filesystem::path(game_ / deleted));
    std::string list = test::ReadText(game_ / "vt4patch-textures.txt");
    std::string again = textures_.front().path;
    for (std::size_t i = again.find('/'); i < again.size(); ++i)
        if (again[i] >= 'a' && again[i] <= 'z') again[i] = static_cast<char>(again[i] - 'a' + 'A');
    list += again + "\r\n";
    test::WriteText(game_ / "vt4patch-textures.txt", list);
    const test::Snapshot before = test::TakeSnapshot(game_.path());

    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        const StatusOutput alone = Check(game_, verbose);
        StatusReport report;
        StatusOptions options;
        options.verbose = verbose;
        LogCapture capture;
        EXPECT_EQ(RunStatus(game_.path(), options, &report), alone.result);
        EXPECT_EQ(capture.text(), alone.log);
        EXPECT_EQ(alone.result, StatusResult::ChangedOrMissing);

        std::wstring lines = L"\nFiles:\n";
        std::size_t textures = 0;
        for (const StatusReport::File& file : report.files) {
            if (file.name.rfind(L"vt4patch-hd-", 0) == 0) ++textures;
            if (!verbose && file.state == std::wstring(L"ok")) continue;
            wchar_t line[600];
            std::swprintf(line, 600, L"  %-8ls %ls\n", file.state, platform::DisplayPath(file.name).c_str());
            lines += line;
        }
        EXPECT_EQ(textures, textures_.size());
        EXPECT_TRUE(alone.log.find(lines) != std::wstring::npos) << Narrow(alone.log);
        EXPECT_TRUE(Has(alone.log, L"\n1 of " + std::to_wstring(report.files.size()) + L" recorded files"))
            << Narrow(alone.log);
    }
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game_.path())), "");
}

}  // namespace
}  // namespace vt4
