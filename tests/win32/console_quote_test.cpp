// A word printed for pasting into cmd.exe, which has no way to write a
// control character: it shows as '?', so the line shows what a copy holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace vt4 {
namespace {

TEST(ConsoleQuote, AControlCharacterShowsAsAQuestionMark) {
    const struct {
        std::wstring text, quoted;
    } cases[] = {
        {L"C:\\Games\\Vanteon 4", L"\"C:\\Games\\Vanteon 4\""},
        {L"C:\\Games\\", L"\"C:\\Games\\\\\""},
        {L"C:\\Games\\a\r\x1b[2Kb", L"\"C:\\Games\\a??[2Kb\""},
        {L"C:\\x\x9b"
         L"2K\x7f",
         L"\"C:\\x?2K?\""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::QuoteForShell(c.text), c.quoted);
}

}  // namespace
}  // namespace vt4
