// The install run's journal takes the files its steps write from several
// threads at once, and the rollback removes every one of them.
#include "core/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "install/rollback.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

TEST(Journal, FilesAddedFromSeveralThreadsAreAllKeptInEachThreadsOrder) {
    constexpr int kThreads = 8, kFiles = 400;
    ApplyJournal journal;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&journal, t] {
            for (int i = 0; i < kFiles; ++i)
                journal.textureFiles.Add(std::to_wstring(t) + L"/" + std::to_wstring(i));
        });
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::wstring> files = journal.textureFiles.Files();
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kThreads * kFiles));
    std::vector<int> next(kThreads, 0);
    for (const std::wstring& file : files) {
        const std::size_t slash = file.find(L'/');
        const int t = std::stoi(file.substr(0, slash)), i = std::stoi(file.substr(slash + 1));
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
}

TEST(Journal, RollBackRemovesTheFilesThreadsWrote) {
    test::TempDir dir;
    ApplyJournal journal;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&journal, &dir, t] {
            for (int i = 0; i < 10; ++i) {
                const std::wstring path =
                    JoinPath(dir.path(), L"movie-" + std::to_wstring(t) + L"-" + std::to_wstring(i) + L".mp4");
                test::WriteText(path, "movie");
                journal.movieFiles.Add(path);
            }
        });
    for (std::thread& thread : threads) thread.join();
    const ApplyJournal copy = journal;
    EXPECT_EQ(copy.movieFiles.size(), 40u);

    test::LogCapture log;
    RollBack(dir.path(), journal);
    EXPECT_EQ(log.text(), L"Rolling back...\nRollback complete. Backups were not deleted.\n");
    EXPECT_EQ(test::DiffSnapshots({}, test::TakeSnapshot(dir.path())), "");
}

TEST(Journal, RollBackRemovesTextureFilesAndTheFoldersTheyEmptied) {
    test::TempDir dir;
    ApplyJournal journal;
    const std::wstring textures = JoinPath(dir.path(), TextureFolderName);
    const std::wstring normals = JoinPath(dir.path(), NormalFolderName);
    for (const std::wstring& file : {JoinPath(textures, L"mech\\hull.dds"), JoinPath(textures, L"mech\\arm.dds"),
                                     JoinPath(normals, L"mech\\hull.dds")}) {
        test::WriteText(file, "texture");
        journal.textureFiles.Add(file);
    }
    test::WriteText(JoinPath(normals, L"users-own.dds"), "kept");

    test::LogCapture log;
    RollBack(dir.path(), journal);
    EXPECT_FALSE(test::Exists(textures));
    EXPECT_FALSE(test::Exists(JoinPath(normals, L"mech")));
    EXPECT_EQ(test::ReadText(JoinPath(normals, L"users-own.dds")), "kept");  // not the run's: it stays
}

}  // namespace
}  // namespace vt4
