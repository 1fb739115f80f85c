// Paths from data files on Windows: a junction or a symbolic link on the way,
// a device name and a file with a second name are refused, as far as Wine
// lets the test make them; the rest of the rule is the same as natively.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/contained_path.h"
#include "tests/support/test_support.h"
#include "tests/win32/host_links.h"

namespace vt4 {
namespace {

using platform::ContainedUse;
using platform::Containment;
using test::HostPath;
using test::MakeHostLink;

Containment Resolve(const std::wstring& game, const wchar_t* relative, ContainedUse use, bool* exists = nullptr) {
    std::wstring full;
    bool there = false;
    const Containment why = platform::ResolveContainedPath(game, relative, use, full, there);
    if (exists) *exists = there;
    return why;
}

// A junction (a mount-point reparse point) at the empty folder `link`, to `target`.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    const std::wstring substitute = L"\\??\\" + target;
    const std::size_t nameBytes = substitute.size() * sizeof(wchar_t);
    // The mount-point layout of REPARSE_DATA_BUFFER: tag, data length,
    // reserved, then substitute and print name offsets and lengths, then the
    // names, each ended by a null.
    std::vector<unsigned char> buffer(8 + 8 + nameBytes + 2 + 2, 0);
    auto put16 = [&](std::size_t at, std::size_t value) {
        buffer[at] = static_cast<unsigned char>(value);
        buffer[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, buffer.size() - 8);
    put16(8, 0);
    put16(10, nameBytes);
    put16(12, nameBytes + 2);
    put16(14, 0);
    std::memcpy(buffer.data() + 16, substitute.data(), nameBytes);
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(handle);
    return made;
}

struct Folders {
    test::TempDir game, outside;
    Folders() {
        test::WriteText(game / "Mods/plain.txt", "plain");
        test::WriteText(outside / "document.txt", "someone else's document");
    }
};

TEST(ContainedPathWin32, RefusesASecondNameADeviceAndBadNames) {
    Folders f;
    ASSERT_TRUE(CreateHardLinkW((f.game / "Mods/second.txt").c_str(), (f.game / "Mods/plain.txt").c_str(), nullptr));
    bool exists = false;
    EXPECT_EQ(Resolve(f.game.path(), L"Mods\\plain.txt", ContainedUse::Read, &exists), Containment::Inside);
    EXPECT_TRUE(exists);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods\\second.txt", ContainedUse::Change), Containment::HardLinked);
    EXPECT_EQ(Resolve(f.game.path(), L"mods\\PLAIN.TXT", ContainedUse::Change), Containment::HardLinked);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods\\second.txt", ContainedUse::Read), Containment::Inside);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods\\new\\file.dds", ContainedUse::Change, &exists), Containment::Inside);
    EXPECT_FALSE(exists);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods", ContainedUse::Change), Containment::NotAFile);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods", ContainedUse::Folder, &exists), Containment::Inside);
    EXPECT_TRUE(exists);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods\\plain.txt\\inner", ContainedUse::Read), Containment::NotAFolder);
    for (const wchar_t* bad : {L"..\\x", L"C:\\Windows\\win.ini", L"Mods\\plain.txt:stream", L"\\\\server\\share"})
        EXPECT_EQ(Resolve(f.game.path(), bad, ContainedUse::Read), Containment::BadName) << test::Narrow(bad);
    // A device name opens the device, whatever the folder; never taken for a file.
    EXPECT_NE(Resolve(f.game.path(), L"Mods\\CON", ContainedUse::Read), Containment::Inside);
}

TEST(ContainedPathWin32, RefusesAJunctionOrASymbolicLinkOnTheWay) {
    Folders f;
    int made = 0;
    if (MakeJunction(f.game / "Junction", f.outside.path())) {
        ++made;
        EXPECT_EQ(Resolve(f.game.path(), L"Junction\\document.txt", ContainedUse::Change), Containment::LinkedFolder);
        EXPECT_EQ(Resolve(f.game.path(), L"Junction", ContainedUse::Folder), Containment::NotAFile);
    } else {
        std::cout << "Wine cannot make a junction here (FSCTL_SET_REPARSE_POINT: " << GetLastError() << ")\n";
    }
    // Wine's CreateSymbolicLinkW may report success and make nothing.
    auto made_ = [](const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    if (CreateSymbolicLinkW((f.game / "Linked").c_str(), f.outside.path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        made_(f.game / "Linked")) {
        ++made;
        const Containment why = Resolve(f.game.path(), L"Linked\\document.txt", ContainedUse::Change);
        EXPECT_TRUE(why == Containment::LinkedFolder || why == Containment::Outside) << static_cast<int>(why);
    } else {
        std::cout << "Wine cannot make a folder symbolic link here (CreateSymbolicLinkW)\n";
    }
    if (CreateSymbolicLinkW((f.game / "Mods/linked.txt").c_str(), (f.outside / "document.txt").c_str(), 0) &&
        made_(f.game / "Mods/linked.txt")) {
        ++made;
        const Containment why = Resolve(f.game.path(), L"Mods\\linked.txt", ContainedUse::Read);
        EXPECT_TRUE(why == Containment::NotAFile || why == Containment::Outside) << static_cast<int>(why);
    } else {
        std::cout << "Wine cannot make a file symbolic link here (CreateSymbolicLinkW)\n";
    }
    std::cout << made << " of 3 Windows link kinds could be made and were refused\n";
    EXPECT_EQ(test::ReadText(f.outside / "document.txt"), "someone else's document");
}

// Under Wine, the host's symbolic links are what a game folder in a prefix
// holds: Wine follows them as folders and files, so the file system's own
// path for the handle must give them away.
TEST(ContainedPathWin32, UnderWineTheHostsLinksAreRefused) {
    Folders f;
    if (HostPath(f.game.path()).empty()) GTEST_SKIP() << "not under Wine";
    ASSERT_TRUE(MakeHostLink(f.outside.path(), f.game / "Linked"));
    ASSERT_TRUE(MakeHostLink(f.outside / "document.txt", f.game / "Mods/linked.txt"));
    for (const ContainedUse use : {ContainedUse::Read, ContainedUse::Change}) {
        EXPECT_EQ(Resolve(f.game.path(), L"Linked\\document.txt", use), Containment::Outside);
        EXPECT_EQ(Resolve(f.game.path(), L"Mods\\linked.txt", use), Containment::Outside);
    }
    EXPECT_EQ(Resolve(f.game.path(), L"Linked", ContainedUse::Folder), Containment::Outside);
    EXPECT_EQ(Resolve(f.game.path(), L"Mods\\plain.txt", ContainedUse::Change), Containment::Inside);
}

}  // namespace
}  // namespace vt4
