// The shared file lists and the run's change log take the files its steps
// write from several threads at once, and the rollback removes every one of
// them.
#include "core/shared_file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "platform/directories.h"
#include "run/run_changes.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

// Each thread adds names of the form thread/number, counting up from 0, so the merged list shows
// both a lost entry and a swapped one.
TEST(SharedFileList, FilesAddedFromSeveralThreadsAreAllKeptInEachThreadsOrder) {
    constexpr int kThreads = 8, kFiles = 400;
    SharedFileList list;
    std::vector<std::thread> threads;
    // The thread number is captured by value, since the loop changes its own copy while earlier
    // threads are still running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&list, t] {
            for (int i = 0; i < kFiles; ++i) list.Add(std::to_wstring(t) + L"/" + std::to_wstring(i));
        });
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::wstring> files = list.Files();
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kThreads * kFiles));
    // Holds the number expected next from each thread. Threads may interleave: 3/0, 5/0, 3/1
    // passes, while 3/1 ahead of 3/0 fails. A duplicate fails too, as its number is already
    // behind.
    std::vector<int> next(kThreads, 0);
    for (const std::wstring& file : files) {
        const std::size_t slash = file.find(L'/');
        const int t = std::stoi(file.substr(0, slash)), i = std::stoi(file.substr(slash + 1));
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
}

TEST(RunChangesFromThreads, RollBackRemovesTheFilesThreadsWrote) {
    test::TempDir dir;
    const std::wstring folder = JoinPath(dir.path(), MovieFolderName);
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir.path()));
    // The folder is announced to the change log before it is made, and the threads below do the
    // same with their files, so the log knows of a thing before it is on disk.
    ASSERT_TRUE(changes.NewFolder(folder));
    ASSERT_TRUE(platform::MakeDirectory(folder));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&changes, &folder, t] {
            for (int i = 0; i < 10; ++i) {
                const std::wstring path =
                    JoinPath(folder, L"movie-" + std::to_wstring(t) + L"-" + std::to_wstring(i) + L".mp4");
                // A refused file ends this thread quietly; the count of entries after the join
                // then falls short and fails the test.
                if (!changes.NewFile(path)) return;
                test::WriteText(path, "movie");
            }
        });
    for (std::thread& thread : threads) thread.join();
    // One folder plus 4 threads times 10 files.
    EXPECT_EQ(changes.Entries().size(), 41u);

    test::LogCapture log;
    EXPECT_TRUE(changes.RollBack());
    EXPECT_EQ(log.text(), L"Rolling back...\nRollback complete. Backups were not deleted.\n");
    // Compared with an empty snapshot, so anything left in the folder would show as a difference.
    EXPECT_EQ(test::DiffSnapshots({}, test::TakeSnapshot(dir.path())), "");  // the journal has gone too
}

// Announces files but no folders, and expects the rollback to remove the folders that end up empty
// while leaving one that still holds something else.
TEST(RunChangesFromThreads, RollBackRemovesTextureFilesAndTheFoldersTheyEmptied) {
    test::TempDir dir;
    const std::wstring textures = JoinPath(dir.path(), TextureFolderName);
    const std::wstring normals = JoinPath(dir.path(), NormalFolderName);
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir.path()));
    for (const std::wstring& file : {JoinPath(textures, L"mech\\hull.dds"), JoinPath(textures, L"mech\\arm.dds"),
                                     JoinPath(normals, L"mech\\hull.dds")}) {
        ASSERT_TRUE(changes.NewFile(file));
        test::WriteText(file, "texture");
    }
    // Written without telling the change log, so the rollback has no claim on it and the folder
    // around it has to stay.
    test::WriteText(JoinPath(normals, L"users-own.dds"), "kept");

    test::LogCapture log;
    EXPECT_TRUE(changes.RollBack());
    EXPECT_FALSE(test::Exists(textures));
    // The subfolder held just the run's file, so it goes even though its parent stays.
    EXPECT_FALSE(test::Exists(JoinPath(normals, L"mech")));
    EXPECT_EQ(test::ReadText(JoinPath(normals, L"users-own.dds")), "kept");  // not the run's: it stays
}

}  // namespace
}  // namespace vt4
