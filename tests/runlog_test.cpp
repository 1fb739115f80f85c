/*
 * Checks where log text goes and how it is formatted, then how LogConfirm reads an answer. With no
 * LogCapture alive, output goes to the standard streams; while one lives, each call reaches it as
 * one message. ConfirmTest points stdin at a file in its temporary folder, so the answer has to be
 * written before LogConfirm runs.
 */
#include "core/runlog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::LogCapture;

TEST(RunLog, WithoutSinkNormalOutputGoesToStdoutAndErrorsToStderr) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogPrint(L"plain %ls %d\n", L"line", 7);
    LogError(L"error: %hs\n", "bad");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "plain line 7\n");
    EXPECT_EQ(err, "error: bad\n");
}

TEST(RunLog, LongMessageWithoutSinkIsNotCut) {
    const std::wstring longText(5000, L'x');
    testing::internal::CaptureStdout();
    LogPrint(L"%ls\n", longText.c_str());
    // 5000 characters and the newline: the limit of 2047 that holds for a sink does not apply to
    // stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 5001u);
}

TEST(RunLog, SinkGetsEachMessageWholeInOneCall) {
    LogCapture capture;
    LogPrint(L"one\ntwo\nthree\n");
    LogError(L"error: %ls\n", L"x");
    // An empty message still counts as a call to the sink, which makes three messages below.
    LogPrint(L"");
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], L"one\ntwo\nthree\n");
    EXPECT_EQ(messages[1], L"error: x\n");
    EXPECT_EQ(messages[2], L"");
}

TEST(RunLog, SinkMessageIsCutAt2047Characters) {
    LogCapture capture;
    const std::wstring longText(3000, L'a');
    LogPrint(L"%ls", longText.c_str());
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::wstring(2047, L'a'));
}

TEST(RunLog, FormatsNarrowAndNumberArguments) {
    LogCapture capture;
    const std::size_t count = 21;
    const unsigned long long mb = 266;
    // 4000000000 does not fit a signed 32-bit number, so %u must not be read as %d.
    LogPrint(L"%hs|%zu|%llu|%02u|%04u|%u|%d\n", "abc", count, mb, 5u, 2025u, 4000000000u, -3);
    EXPECT_EQ(capture.text(), L"abc|21|266|05|2025|4000000000|-3\n");
}

class ConfirmTest : public testing::Test {
protected:
    void Answer(const std::string& input) {
        test::WriteText(dir_ / "answer.txt", input);
        // Reopening also drops buffered input and the end-of-file state, so each case starts at
        // the first byte of its own answer.
        ASSERT_NE(std::freopen(test::Narrow(dir_ / "answer.txt").c_str(), "r", stdin), nullptr);
    }
    void TearDown() override {
        test::WriteText(dir_ / "empty.txt", "");
        // Leaves stdin at end of file, so no later read can pick up this test's answer.
        std::freopen(test::Narrow(dir_ / "empty.txt").c_str(), "r", stdin);
    }
    test::TempDir dir_;
};

TEST_F(ConfirmTest, OnlyAFirstYMeansYes) {
    const struct {
        const char* input;
        bool yes;
    } cases[] = {
        {"y\n", true}, {"Y\n", true},   {"yes\n", true}, {"Yes\n", true}, {"y", true},      {"n\n", false},
        {"\n", false}, {" y\n", false}, {"no\n", false}, {"", false},     {"x y\n", false},
    };
    for (const auto& c : cases) {
        Answer(c.input);
        LogCapture capture;
        EXPECT_EQ(LogConfirm(L"Apply the patch?"), c.yes) << "input: [" << c.input << "]";
        EXPECT_EQ(capture.text(), L"Apply the patch? [y/N] ");
    }
}

TEST_F(ConfirmTest, ReadsStandardInputEvenWithASink) {
    Answer("y\n");
    LogCapture capture;  // the sink is set
    EXPECT_TRUE(LogConfirm(L"Remove the patch?"));
    EXPECT_EQ(capture.text(), L"Remove the patch? [y/N] ");
}

}  // namespace
}  // namespace vt4
