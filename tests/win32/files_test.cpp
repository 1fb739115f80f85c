// Whole-file and sequential I/O and file attributes as only Windows has them:
// the read-only attribute, share modes, the size limit of the reader, and the
// half-written file that an injected write failure leaves.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fault_table.h"
#include "platform/digests.h"
#include "platform/directories.h"
#include "platform/held_folder.h"
#include "platform/streams.h"
#include "platform/whole_files.h"
#include "platform/failure_note.h"
#include "platform/win32/held_files.h"
#include "platform/win32/long_paths.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::Bytes;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class Win32Files : public testing::Test {
protected:
    void TearDown() override { test::fault::Reset(); }
    std::wstring At(const std::string& relative) const { return dir_ / relative; }
    static bool SetAttributes(const std::wstring& path, DWORD attributes) {
        return SetFileAttributesW(path.c_str(), attributes) != 0;
    }

    test::TempDir dir_;
};

// A game copied from a CD-ROM: every file carries the read-only attribute,
// which Windows makes refuse every change. An operation that must replace,
// overwrite or remove such a file lifts the attribute for the change and gives
// it back: to the file that takes the name, and to the file itself when the
// change does not happen. A copy takes its source's attributes.
TEST_F(Win32Files, ReadOnlyFilesAreChangedAndKeepTheirMark) {
    const Bytes data = Text("written");
    enum class After { Replaced, Kept, Gone, Truncated };
    const struct {
        const char* name;
        std::function<bool()> change;
        bool succeeds;
        After after;
        bool readOnlyAfter;
    } cases[] = {
        {"replace by move", [&] { return platform::MoveFileTo(At("source.txt"), At("ro.txt"), true); }, true,
         After::Replaced, true},
        {"move without replace", [&] { return platform::MoveFileTo(At("source.txt"), At("ro.txt"), false); }, false,
         After::Kept, true},
        {"copy over", [&] { return platform::CopyFileTo(At("source.txt"), At("ro.txt"), true); }, true, After::Replaced,
         false},
        {"copy from a read-only source",
         [&] {
             SetAttributes(At("source.txt"), FILE_ATTRIBUTE_READONLY);
             return platform::CopyFileTo(At("source.txt"), At("ro.txt"), true);
         },
         true, After::Replaced, true},
        {"copy without overwrite", [&] { return platform::CopyFileTo(At("source.txt"), At("ro.txt"), false); }, false,
         After::Kept, true},
        {"copy of a missing file", [&] { return platform::CopyFileTo(At("missing.txt"), At("ro.txt"), true); }, false,
         After::Kept, true},
        {"move of a missing file", [&] { return platform::MoveFileTo(At("missing.txt"), At("ro.txt"), true); }, false,
         After::Kept, true},
        {"delete", [&] { return platform::RemoveFile(At("ro.txt")); }, true, After::Gone, false},
        {"whole-file write", [&] { return platform::WriteWholeFile(At("ro.txt"), data.data(), data.size()); }, true,
         After::Truncated, true},
        {"output file",
         [&] {
             platform::OutputFile out;
             return out.Create(At("ro.txt")) && out.Write("new", 3);
         },
         true, After::Replaced, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetAttributes(At("ro.txt"), FILE_ATTRIBUTE_NORMAL);
        SetAttributes(At("source.txt"), FILE_ATTRIBUTE_NORMAL);
        test::WriteText(At("source.txt"), "new");
        test::WriteText(At("ro.txt"), "kept");
        ASSERT_TRUE(SetAttributes(At("ro.txt"), FILE_ATTRIBUTE_READONLY));

        EXPECT_EQ(c.change(), c.succeeds);
        const DWORD attributes = GetFileAttributesW(At("ro.txt").c_str());
        switch (c.after) {
            case After::Replaced: EXPECT_EQ(test::ReadText(At("ro.txt")), "new"); break;
            case After::Kept: EXPECT_EQ(test::ReadText(At("ro.txt")), "kept"); break;
            case After::Truncated: EXPECT_EQ(test::ReadText(At("ro.txt")), "written"); break;
            case After::Gone: EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES); break;
        }
        if (c.after != After::Gone) {
            EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, c.readOnlyAfter) << attributes;
        }
    }
    // Reading is not a change.
    Bytes read;
    SetAttributes(At("ro.txt"), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(platform::ReadWholeFile(At("ro.txt"), read));
    EXPECT_EQ(platform::GetPathKind(At("ro.txt")), platform::PathKind::File);
    EXPECT_NE(GetFileAttributesW(At("ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

// The changes relative to a held folder do with a read-only file what the
// path operations do: a move onto it and its removal lift the attribute, the
// file that takes the name gets it back, and a change that does not happen
// leaves the file read-only as it was.
TEST_F(Win32Files, HeldFolderChangesOfReadOnlyFilesLiftAndGiveBack) {
    enum class After { Replaced, Kept, Gone };
    const struct {
        const char* name;
        std::function<bool(const platform::HeldFolder&)> change;
        bool succeeds;
        After after;
    } cases[] = {
        {"move onto it",
         [](const platform::HeldFolder& f) { return platform::MoveIn(f, L"source.txt", f, L"ro.txt", true); }, true,
         After::Replaced},
        {"move without replace",
         [](const platform::HeldFolder& f) { return platform::MoveIn(f, L"source.txt", f, L"ro.txt", false); }, false,
         After::Kept},
        {"move that fails",
         [](const platform::HeldFolder& f) {
             test::fault::FailNth(1);
             return platform::MoveIn(f, L"source.txt", f, L"ro.txt", true);
         },
         false, After::Kept},
        {"move of a missing file",
         [](const platform::HeldFolder& f) { return platform::MoveIn(f, L"missing.txt", f, L"ro.txt", true); }, false,
         After::Kept},
        {"removal", [](const platform::HeldFolder& f) { return platform::RemoveFileIn(f, L"ro.txt"); }, true,
         After::Gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetAttributes(At("ro.txt"), FILE_ATTRIBUTE_NORMAL);
        test::WriteText(At("source.txt"), "new");
        test::WriteText(At("ro.txt"), "kept");
        ASSERT_TRUE(SetAttributes(At("ro.txt"), FILE_ATTRIBUTE_READONLY));
        platform::HeldFolder folder;
        ASSERT_TRUE(platform::OpenGameFolder(dir_.path(), folder));

        EXPECT_EQ(c.change(folder), c.succeeds);
        test::fault::Reset();
        const DWORD attributes = GetFileAttributesW(At("ro.txt").c_str());
        if (c.after == After::Gone) {
            EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES);
            continue;
        }
        EXPECT_EQ(test::ReadText(At("ro.txt")), c.after == After::Replaced ? "new" : "kept");
        EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << attributes;
    }
}

// The retries of a held file are bounded, and what the system says about a
// failure reaches the run log once, as a note of the thread that failed.
TEST_F(Win32Files, HeldFilesAreRetriedForAboutTwoSecondsAndFailuresLeaveANote) {
    DWORD total = 0;
    int retries = 0;
    while (const DWORD pause = platform::win32::RetryPause(retries)) {
        total += pause;
        ++retries;
    }
    EXPECT_GE(total, 1800u);
    EXPECT_LE(total, 2200u);

    std::wstring deep = dir_.path();
    while (deep.size() < 300) deep += L"\\steamapps-common-library";
    const std::wstring file = deep + L"\\options.ini";
    EXPECT_EQ(platform::win32::SystemPath(file).rfind(L"\\\\?\\", 0), 0u)
        << test::Narrow(platform::win32::SystemPath(file));
    EXPECT_EQ(platform::win32::SystemPath(At("short.txt")), At("short.txt"));

    platform::win32::NoteFailure(file, ERROR_FILENAME_EXCED_RANGE, false);
    EXPECT_EQ(platform::TakeFailureNote(),
              L"the path of options.ini is too long (" + std::to_wstring(file.size()) + L" characters): " + file);
    EXPECT_EQ(platform::TakeFailureNote(), L"");
    platform::win32::NoteFailure(At("options.ini"), ERROR_SHARING_VIOLATION, true);
    EXPECT_EQ(platform::TakeFailureNote().rfind(L"options.ini is in use by ", 0), 0u);
    // Another failure is no note, and an operation's start clears an old one.
    platform::win32::NoteFailure(At("options.ini"), ERROR_FILE_NOT_FOUND, false);
    EXPECT_EQ(platform::TakeFailureNote(), L"");
    platform::win32::NoteFailure(At("options.ini"), ERROR_SHARING_VIOLATION, true);
    test::WriteText(At("plain.txt"), "x");
    Bytes read;
    ASSERT_TRUE(platform::ReadWholeFile(At("plain.txt"), read));
    EXPECT_EQ(platform::TakeFailureNote(), L"");
}

TEST_F(Win32Files, HiddenAndSystemFilesAreStillFiles) {
    test::WriteText(At("hidden.ini"), "x");
    ASSERT_TRUE(SetAttributes(At("hidden.ini"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(platform::GetPathKind(At("hidden.ini")), platform::PathKind::File);
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(At("*.ini"), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"hidden.ini");
}

TEST_F(Win32Files, ReaderRefusesFilesAboveTheLimit) {
    // Just past the limit, and past what 32 bits can count.
    for (const LONGLONG size : {LONGLONG{1} << 31, LONGLONG{5} << 30}) {
        SCOPED_TRACE(size);
        const std::wstring path = At("big.bin");
        {
            // A sparse file of that size: nothing is written.
            HANDLE file =
                CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            LARGE_INTEGER end;
            end.QuadPart = size;
            const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
            CloseHandle(file);
            ASSERT_TRUE(sized);
        }
        Bytes out = {1};
        EXPECT_FALSE(platform::ReadWholeFile(path, out));
        EXPECT_EQ(out, Bytes{1});
        DeleteFileW(path.c_str());
    }
}

TEST_F(Win32Files, InjectedWriteFailureLeavesTheFirstHalf) {
    const struct {
        const char* name;
        std::size_t size;
    } cases[] = {{"empty", 0}, {"odd", 2001}, {"over a chunk", 3 * 1024 * 1024 + 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data(c.size);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 1);
        test::WriteText(At("w.bin"), "previous contents");
        test::fault::FailPath(L"w.bin");
        EXPECT_FALSE(platform::WriteWholeFile(At("w.bin"), data.data(), data.size()));
        EXPECT_EQ(test::ReadBytes(At("w.bin")), Bytes(data.begin(), data.begin() + c.size / 2));
        test::fault::Reset();
    }
}

TEST_F(Win32Files, SequentialFilesKeepTheirShareModes) {
    test::WriteText(At("bundle.bin"), "bundle");
    {
        // An input file shares reading only: another reader is fine, a writer is not.
        platform::InputFile in;
        ASSERT_TRUE(in.Open(At("bundle.bin")));
        Bytes read;
        EXPECT_TRUE(platform::ReadWholeFile(At("bundle.bin"), read));
        platform::OutputFile out;
        EXPECT_FALSE(out.Create(At("bundle.bin")));
        EXPECT_EQ(test::ReadText(At("bundle.bin")), "bundle");
    }
    {
        // An output file shares nothing: no reader gets in while it is open.
        platform::OutputFile out;
        ASSERT_TRUE(out.Create(At("texture.dds")));
        Bytes read;
        EXPECT_FALSE(platform::ReadWholeFile(At("texture.dds"), read));
        platform::InputFile in;
        EXPECT_FALSE(in.Open(At("texture.dds")));
        unsigned char digest[32];
        EXPECT_FALSE(platform::Sha256FileRaw(At("texture.dds"), digest));
    }
    // Closed (by going out of scope), both are free again.
    platform::InputFile in;
    EXPECT_TRUE(in.Open(At("texture.dds")));
}

TEST_F(Win32Files, ClosedSequentialFilesRefuseWork) {
    unsigned char byte = 0;
    std::uint64_t size = 0;
    platform::InputFile in;
    EXPECT_FALSE(in.ReadExact(&byte, 1));
    EXPECT_FALSE(in.Size(size));
    platform::OutputFile out;
    EXPECT_FALSE(out.Write(&byte, 1));
}

}  // namespace
}  // namespace vt4
