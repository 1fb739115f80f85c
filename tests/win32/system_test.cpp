// The standard streams, the ANSI conversion and COM apartments of the Windows
// backend.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/shortcuts.h"
#include "platform/text.h"

namespace vt4 {
namespace {

// Points standard output or error at a pipe while it lives.
class CapturedStream {
public:
    explicit CapturedStream(DWORD which) : which_(which), saved_(GetStdHandle(which)) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, FALSE};
        if (CreatePipe(&read_, &write_, &inherit, 1 << 20)) SetStdHandle(which_, write_);
    }
    ~CapturedStream() {
        SetStdHandle(which_, saved_);
        if (read_) CloseHandle(read_);
        if (write_) CloseHandle(write_);
    }
    bool ok() const { return read_ != nullptr; }
    // Everything written so far (the pipe's buffer holds it all).
    std::string Drain() {
        std::string bytes;
        DWORD available = 0;
        while (PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            std::string piece(available, '\0');
            DWORD got = 0;
            if (!ReadFile(read_, piece.data(), available, &got, nullptr) || got == 0) break;
            bytes.append(piece, 0, got);
        }
        return bytes;
    }
    // Closes the reading end: later writes fail.
    void Break() {
        CloseHandle(read_);
        read_ = nullptr;
    }

private:
    DWORD which_;
    HANDLE saved_;
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

TEST(StandardStreams, RedirectedTextIsUtf8WithLineFeedsKept) {
    const struct {
        const char* name;
        DWORD which;
        int (*write)(const std::wstring&);
    } streams[] = {{"stdout", STD_OUTPUT_HANDLE, &platform::WriteStdout},
                   {"stderr", STD_ERROR_HANDLE, &platform::WriteStderr}};
    for (const auto& s : streams) {
        SCOPED_TRACE(s.name);
        CapturedStream captured(s.which);
        ASSERT_TRUE(captured.ok());
        EXPECT_EQ(s.write(L"Gr\u00F6\u00DFe \U0001F600\nline two\n"), 0);
        EXPECT_EQ(s.write(L""), 0);
        EXPECT_EQ(captured.Drain(),
                  "Gr\xC3\xB6\xC3\x9F"
                  "e \xF0\x9F\x98\x80\nline two\n");
    }
}

TEST(StandardStreams, AFailedWriteIsReported) {
    CapturedStream captured(STD_ERROR_HANDLE);
    ASSERT_TRUE(captured.ok());
    captured.Break();
    EXPECT_NE(platform::WriteStderr(L"nobody reads this\n"), 0);
}

TEST(AnsiText, CutToWholeCharactersWithinTheLimit) {
    const struct {
        std::wstring text;
        std::size_t maxBytes;
        std::string ansi;
    } cases[] = {
        {L"", 31, ""},
        {L"sensitivity", 31, "sensitivity"},
        {L"sensitivity", 11, "sensitivity"},
        {L"sensitivity", 5, "sensi"},
        {L"0.75", 0, ""},
        {std::wstring(64, L'9'), 63, std::string(63, '9')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ansi);
        EXPECT_EQ(platform::WideToAnsi(c.text, c.maxBytes), c.ansi);
    }
}

TEST(AnsiText, NeverEndsInHalfACharacter) {
    // Whatever the code page, a character outside ASCII takes at least one
    // byte, and a cut never leaves a lead byte without its trail.
    const std::wstring text = L"ab\u00E9\u65E5\U0001F600";
    const std::string whole = platform::WideToAnsi(text, 100);
    ASSERT_GE(whole.size(), 5u);
    for (std::size_t limit = 0; limit <= whole.size(); ++limit) {
        SCOPED_TRACE(limit);
        const std::string cut = platform::WideToAnsi(text, limit);
        EXPECT_LE(cut.size(), limit);
        EXPECT_EQ(whole.compare(0, cut.size(), cut), 0);
        const std::wstring back = [&] {
            std::wstring wide(cut.size() + 1, L'\0');
            const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, cut.data(), static_cast<int>(cut.size()),
                                              wide.data(), static_cast<int>(wide.size()));
            wide.resize(n > 0 ? n : 0);
            return wide;
        }();
        EXPECT_EQ(back.empty(), cut.empty()) << "the cut is not whole characters";
    }
}

TEST(ComApartment, BalancedOnAFreshThreadAndRefusedInAnotherApartment) {
    bool first = false, second = false, inOther = true;
    std::thread([&] {
        first = platform::ComInitialize();
        second = platform::ComInitialize();  // already initialised: still to be balanced
        if (second) platform::ComUninitialize();
        if (first) platform::ComUninitialize();
    }).join();
    std::thread([&] {
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
            inOther = platform::ComInitialize();
            if (inOther) platform::ComUninitialize();
            CoUninitialize();
        }
    }).join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(inOther);
}

}  // namespace
}  // namespace vt4
