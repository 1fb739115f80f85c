// The wide formatter the run log uses (vswprintf with the C99-conforming
// stdio of mingw-w64): the conversions the program's messages use must give
// the same text as glibc's, and a message cut to the sink's 2048-character
// buffer must keep its first 2047 characters.
//
// One difference from glibc is expected and pinned down here: when the output
// does not fit, glibc returns -1 and leaves the last buffer element as it was
// (no terminator), while mingw-w64 returns the length the whole output would
// have had and writes the terminator. The run log terminates the buffer itself
// and treats any result outside [0, size) as "did not fit", so both agree.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <cwchar>
#include <string>

namespace vt4 {
namespace {

constexpr std::size_t kSinkBuffer = 2048;

int Format(wchar_t* buffer, std::size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vswprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

TEST(WideFormat, ConversionsGiveTheSameTextAsGlibc) {
    wchar_t buffer[kSinkBuffer];
    const struct {
        const char* name;
        std::wstring expected;
        int result;
        std::wstring text;
    } cases[] = {
        {"%ls", L"path C:\\Games\\VT4 \u00E9\n", Format(buffer, kSinkBuffer, L"path %ls\n", L"C:\\Games\\VT4 \u00E9"),
         buffer},
        {"%hs", L"VT4Hire.exe SHA-256: e3b0c442\n",
         Format(buffer, kSinkBuffer, L"VT4Hire.exe SHA-256: %hs\n", "e3b0c442"), buffer},
        {"%zu", L"278976750 bytes", Format(buffer, kSinkBuffer, L"%zu bytes", std::size_t{278976750}), buffer},
        {"%llu", L"18446744073709551615 4294967296",
         Format(buffer, kSinkBuffer, L"%llu %llu", 18446744073709551615ull, 4294967296ull), buffer},
        {"%04u-%02u", L"2025-03-09T07:04:05Z",
         Format(buffer, kSinkBuffer, L"%04u-%02u-%02uT%02u:%02u:%02uZ", 2025u, 3u, 9u, 7u, 4u, 5u), buffer},
        {"%02u wide", L"123", Format(buffer, kSinkBuffer, L"%02u", 123u), buffer},
        {"%d %u", L"-5 4000000000", Format(buffer, kSinkBuffer, L"%d %u", -5, 4000000000u), buffer},
        {"mixed", L"[w\u00E9|narrow|7|18446744073709551615|07]",
         Format(buffer, kSinkBuffer, L"[%ls|%hs|%zu|%llu|%02u]", L"w\u00E9", "narrow", std::size_t{7},
                18446744073709551615ull, 7u),
         buffer},
        {"percent", L"100%", Format(buffer, kSinkBuffer, L"100%%"), buffer},
        {"empty", L"", Format(buffer, kSinkBuffer, L""), buffer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
        EXPECT_EQ(c.result, static_cast<int>(c.expected.size()));
    }
}

TEST(WideFormat, OutputThatFitsExactlyIsWhole) {
    wchar_t buffer[kSinkBuffer];
    const std::wstring fits(kSinkBuffer - 1, L'y');
    EXPECT_EQ(Format(buffer, kSinkBuffer, L"%ls", fits.c_str()), static_cast<int>(kSinkBuffer - 1));
    EXPECT_EQ(std::wstring(buffer), fits);
}

TEST(WideFormat, OverflowKeepsTheFirst2047CharactersAndReportsTheFullLength) {
    for (const std::size_t length : {kSinkBuffer, std::size_t{3000}, std::size_t{100000}}) {
        SCOPED_TRACE(length);
        std::wstring message(length, L'\0');
        for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<wchar_t>(L'a' + i % 26);
        wchar_t buffer[kSinkBuffer];
        std::wmemset(buffer, L'#', kSinkBuffer);
        const int result = Format(buffer, kSinkBuffer, L"%ls", message.c_str());
        // mingw-w64: the would-be length (glibc: -1).
        EXPECT_EQ(result, static_cast<int>(length));
        // mingw-w64: terminated (glibc: the last element is left alone).
        EXPECT_EQ(buffer[kSinkBuffer - 1], L'\0');
        // Both: the first 2047 characters are the message's.
        EXPECT_EQ(std::wstring(buffer, kSinkBuffer - 1), message.substr(0, kSinkBuffer - 1));
    }
}

TEST(WideFormat, OverflowInsideAConversionCutsThere) {
    // The cut falls inside the narrow digest, after a wide prefix.
    wchar_t buffer[16];
    const int result = Format(buffer, 16, L"%ls: %hs\n", L"digest", "0123456789abcdef");
    EXPECT_EQ(result, 25);
    EXPECT_EQ(std::wstring(buffer), L"digest: 0123456");
}

}  // namespace
}  // namespace vt4
