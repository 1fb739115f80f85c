// The tests' fault table picks the same operation again when several threads
// perform mutating operations, if it counts per path; it refuses thread starts
// from a chosen one on.
#include "tests/support/fault_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "platform/directories.h"
#include "platform/threads.h"
#include "platform/whole_files.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;

// Four threads each make a folder and write, move and remove files in it; a
// file whose step fails goes no further. Returns the failed steps.
std::vector<std::wstring> RunThreads(const std::wstring& root) {
    std::vector<std::vector<std::wstring>> failed(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&root, &failed, t] {
            const std::wstring folder = JoinPath(root, L"worker" + std::to_wstring(t));
            if (!platform::MakeDirectory(folder)) {
                failed[t].push_back(folder);
                return;
            }
            for (int i = 0; i < 5; ++i) {
                const std::wstring file = JoinPath(folder, L"f" + std::to_wstring(i));
                if (!platform::WriteWholeFile(file, "x", 1)) failed[t].push_back(file);
                else if (!platform::MoveFileTo(file, file + L".done", true)) failed[t].push_back(file + L" moved");
                else if (!platform::RemoveFile(file + L".done")) failed[t].push_back(file + L".done");
            }
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::wstring> all;
    for (const auto& list : failed) all.insert(all.end(), list.begin(), list.end());
    return all;
}

TEST(FaultTable, PerPathChoiceFailsTheSameOperationWhateverTheThreadOrder) {
    std::vector<std::pair<std::wstring, long>> operations;
    {
        test::TempDir dir;
        fault::Reset();
        ASSERT_TRUE(RunThreads(dir.path()).empty());
        EXPECT_EQ(fault::Count(), 4 * (1 + 5 * 3));
        operations = fault::Operations();
        fault::Reset();
    }
    // Every path appears once, in sorted order; a move counts on both paths.
    ASSERT_EQ(operations.size(), 4u * (1 + 5 * 2));
    for (std::size_t i = 1; i < operations.size(); ++i) EXPECT_LT(operations[i - 1].first, operations[i].first);

    // Each point fails alone, the same way on every repetition.
    for (const auto& [path, count] : operations) {
        for (long n = 1; n <= count; ++n) {
            std::vector<std::wstring> first;
            for (int repeat = 0; repeat < 3; ++repeat) {
                SCOPED_TRACE(test::Narrow(path) + " #" + std::to_string(n));
                test::TempDir dir;
                const std::wstring relocated = dir.path() + path.substr(path.find(L"\\worker"));
                fault::Reset();
                fault::FailNthOn(relocated, n);
                const std::vector<std::wstring> failed = RunThreads(dir.path());
                fault::Reset();
                ASSERT_EQ(failed.size(), 1u);
                const std::wstring relative = failed[0].substr(dir.path().size());
                if (repeat == 0) first = {relative};
                else EXPECT_EQ(relative, first[0]);
            }
        }
    }
}

// A refused start runs nothing and leaves the thread object empty, so that
// the caller has nothing to join; Reset lets threads start again.
TEST(FaultTable, ThreadStartsAreRefusedFromTheChosenOneOn) {
    std::atomic<int> ran{0};
    auto start = [&ran] {
        std::thread thread;
        const bool started = platform::StartThread(thread, [&ran] { ++ran; });
        EXPECT_EQ(thread.joinable(), started);
        if (thread.joinable()) thread.join();
        return started;
    };
    fault::Reset();
    fault::FailThreadStartsFrom(2);
    const std::vector<bool> started = {start(), start(), start()};
    const long starts = fault::ThreadStarts();
    fault::Reset();
    EXPECT_EQ(started, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(start());
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace vt4
