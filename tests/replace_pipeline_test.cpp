// Writing a series of files ahead while the disk writes them back, each put
// in place through the game folder: the order of the changes, and what a
// failure anywhere leaves.
#include "media/replace_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "core/game_folder.h"
#include "core/text.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Bytes;

Bytes Filled(std::size_t size, unsigned char seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7 + i / 251);
    return bytes;
}

class ReplacePipelineTest : public ::testing::Test {
protected:
    // a and c exist with old bytes; b is new.
    void SetUp() override {
        test::WriteText(dir_ / "a.bin", "old a");
        test::WriteText(dir_ / "c.bin", "old c");
        for (unsigned char i = 0; i < 3; ++i) data_.push_back(Filled(64 * 1024 + i, static_cast<unsigned char>(i + 1)));
        before_ = test::TakeSnapshot(dir_.path());
        ASSERT_TRUE(folder_.Open(dir_.path(), nullptr));
        fault::Reset();  // the counts start from here
    }
    void TearDown() override { fault::Reset(); }

    std::wstring Path(std::size_t i) const { return dir_ / names_[i]; }
    // The name of file i, as the pipeline names it.
    std::wstring Name(std::size_t i) const { return Utf8ToWide(names_[i]); }
    bool Add(ReplacePipeline& pipeline, const std::wstring& name, const test::Bytes& bytes) {
        NotedFile noted;
        return folder_.NoteNewFile(name, std::string(), noted) && pipeline.Add(noted, bytes.data(), bytes.size());
    }
    bool Add(ReplacePipeline& pipeline, std::size_t i) { return Add(pipeline, Name(i), data_[i]); }
    // Adds a, b and c and finishes, up to the first failure; the number of
    // calls that succeeded.
    int Run(ReplacePipeline& pipeline) {
        for (std::size_t i = 0; i < 3; ++i)
            if (!Add(pipeline, i)) return static_cast<int>(i);
        return pipeline.Finish() ? 4 : 3;
    }
    // The folder holds, for each of a, b, c, either its new bytes (when
    // `moved` names it) or what it held before, and nothing else.
    std::string Differences(const std::vector<std::wstring>& moved) const {
        test::Snapshot expected = before_;
        for (std::size_t i = 0; i < 3; ++i) {
            for (const std::wstring& name : moved)
                if (name == Name(i)) {
                    test::TempDir scratch;
                    test::WriteBytes(scratch / names_[i], data_[i]);
                    expected[names_[i]] = test::TakeSnapshot(scratch.path())[names_[i]];
                }
        }
        return test::DiffSnapshots(expected, test::TakeSnapshot(dir_.path()));
    }

    test::TempDir dir_;
    GameFolder folder_;
    const std::string names_[3] = {"a.bin", "b.bin", "c.bin"};
    std::vector<Bytes> data_;
    test::Snapshot before_;
};

TEST_F(ReplacePipelineTest, FilesAreWrittenAheadAndMovedInOrderAtTheEnd) {
    ReplacePipeline pipeline(folder_);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Add(pipeline, i));
        EXPECT_EQ(fault::Count(), static_cast<long>(i + 1));  // the temporary files only
        EXPECT_TRUE(test::Exists(Path(i) + L".vt4patch-new"));
    }
    EXPECT_TRUE(pipeline.Moved().empty());
    EXPECT_EQ(test::ReadText(Path(0)), "old a");
    EXPECT_FALSE(test::Exists(Path(1)));

    ASSERT_TRUE(pipeline.Finish());
    EXPECT_EQ(fault::Count(), 6);  // then the three moves
    EXPECT_EQ(pipeline.Moved(), (std::vector<std::wstring>{Name(0), Name(1), Name(2)}));
    EXPECT_EQ(pipeline.Failed(), L"");
    EXPECT_EQ(Differences(pipeline.Moved()), "");
}

// Each waiting file holds an open file: no more than kMaxWaiting wait, and
// the one after them moves them all first.
TEST_F(ReplacePipelineTest, NoMoreThanTheMostFilesWaitAtOnce) {
    ReplacePipeline pipeline(folder_);
    const Bytes bytes = Filled(100, 9);
    const auto name = [&](std::size_t i) { return L"many" + std::to_wstring(i) + L".bin"; };
    for (std::size_t i = 0; i < ReplacePipeline::kMaxWaiting; ++i) ASSERT_TRUE(Add(pipeline, name(i), bytes));
    EXPECT_TRUE(pipeline.Moved().empty());
    ASSERT_TRUE(Add(pipeline, name(ReplacePipeline::kMaxWaiting), bytes));
    ASSERT_EQ(pipeline.Moved().size(), ReplacePipeline::kMaxWaiting);
    EXPECT_EQ(pipeline.Moved().back(), name(ReplacePipeline::kMaxWaiting - 1));
    ASSERT_TRUE(pipeline.Finish());
    for (std::size_t i = 0; i <= ReplacePipeline::kMaxWaiting; ++i)
        EXPECT_EQ(test::ReadBytes(dir_ / test::Narrow(name(i))), bytes);
}

TEST_F(ReplacePipelineTest, ThePathAgainMovesTheFileBeforeItFirst) {
    // Otherwise the second write would take the temporary name of the first
    // while it is being flushed, and an unflushed file would be moved.
    ReplacePipeline pipeline(folder_);
    ASSERT_TRUE(Add(pipeline, 0));
    ASSERT_TRUE(Add(pipeline, L"A.BIN", data_[1]));
    EXPECT_EQ(pipeline.Moved(), std::vector<std::wstring>{Name(0)});
    EXPECT_EQ(test::ReadBytes(Path(0)), data_[0]);
    ASSERT_TRUE(pipeline.Finish());
    EXPECT_EQ(pipeline.Moved().size(), 2u);
    EXPECT_EQ(test::ReadBytes(Path(0)), data_[1]);
}

TEST_F(ReplacePipelineTest, AFailureStopsEverythingAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        void (*arrange)();
        int succeeded;       // calls that succeed before the one that fails
        std::size_t failed;  // the file whose step failed
        std::size_t moved;   // files that hold their new bytes
    } const cases[] = {
        {"write of b", [] { fault::FailNth(2); }, 1, 1, 0},
        {"flush of a while b and c are written", [] { fault::FailFlushOf(L"a.bin.vt4patch-new"); }, 3, 0, 0},
        {"move of a", [] { fault::FailPath(L"\\a.bin"); }, 3, 0, 0},
        {"flush after the move of b", [] { fault::FailFlushAfterMove(2); }, 3, 1, 2},
        {"flush of the last file", [] { fault::FailFlushOf(L"c.bin.vt4patch-new"); }, 3, 2, 2},
        {"move of the last file", [] { fault::FailPath(L"\\c.bin"); }, 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fault::Reset();
        c.arrange();
        std::vector<std::wstring> moved;
        {
            ReplacePipeline pipeline(folder_);
            EXPECT_EQ(Run(pipeline), c.succeeded);
            EXPECT_EQ(pipeline.Failed(), Name(c.failed));
            moved = pipeline.Moved();
        }
        ASSERT_EQ(moved.size(), c.moved);
        for (std::size_t i = 0; i < c.moved; ++i) EXPECT_EQ(moved[i], Name(i));
        EXPECT_EQ(Differences(moved), "");
        // Put the folder back for the next case.
        fault::Reset();
        test::WriteText(Path(0), "old a");
        test::WriteText(Path(2), "old c");
        std::error_code ignored;
        if (test::Exists(Path(1))) std::filesystem::remove(std::filesystem::path(Path(1)), ignored);
    }
}

TEST_F(ReplacePipelineTest, AnAllocationFailureAnywhereLeavesNoThreadAndNoTemporaryFile) {
    {
        ReplacePipeline pipeline(folder_);
        ASSERT_EQ(Run(pipeline), 4);
    }
    const long points = fault::Count();
    for (long n = 1; n <= points; ++n) {
        SCOPED_TRACE(n);
        fault::Reset();
        test::WriteText(Path(0), "old a");
        test::WriteText(Path(2), "old c");
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(Path(1)), ignored);
        fault::ThrowNth(n);
        // The n-th operation throws before it changes anything: the files
        // moved are those before it, and the pipeline's end removes the rest.
        std::vector<std::wstring> moved;
        {
            ReplacePipeline pipeline(folder_);
            try {
                for (std::size_t i = 0; i < 3; ++i) Add(pipeline, i);
                pipeline.Finish();
                ADD_FAILURE() << "no exception";
            } catch (const std::bad_alloc&) {}
            moved = pipeline.Moved();
        }
        EXPECT_EQ(Differences(moved), "");
    }
}

}  // namespace
}  // namespace vt4
