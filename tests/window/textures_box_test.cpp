// The textures box where the system has no LZMS decompressor (cabinet.dll
// without the Compression API, as on Windows 7 and under Wine): a complete
// bundle lies beside the setup program, and the window says at once that the
// textures cannot be installed here, instead of an install that fails at its
// texture step.
#include <gtest/gtest.h>

#include <string>

#include "media/bundle_format.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/window/expected.h"
#include "tests/window/game_folders.h"
#include "tests/window/window_driver.h"

namespace vt4::window_test {
namespace {

using namespace std::chrono_literals;

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring SystemFile(const wchar_t* name) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system, length) + L"\\" + name;
}

// Wine's own cabinet.dll in the prefix's system folder for as long as it
// lives, in place of the stand-in with the Compression API that the session
// put there; the stand-in comes back after.
class WinesOwnCabinet {
public:
    WinesOwnCabinet() {
        if (Paths.cabinet.empty()) return;  // Wine's own is there already
        swapped_ = CopyFileW(SystemFile(L"cabinet.dll.vt4-wine").c_str(), SystemFile(L"cabinet.dll").c_str(), FALSE);
    }
    ~WinesOwnCabinet() {
        if (swapped_) CopyFileW(Paths.cabinet.c_str(), SystemFile(L"cabinet.dll").c_str(), FALSE);
    }
    bool ready() const { return Paths.cabinet.empty() || swapped_; }

private:
    bool swapped_ = false;
};

// The static text that the layout puts right after the textures box.
std::wstring DescriptionOf(const SetupWindow& setup, int id) {
    return TextOf(GetWindow(setup.Control(id), GW_HWNDNEXT));
}

TEST(TexturesBox, WithoutADecompressorTheBoxIsDisabledAndSaysWhy) {
    const WinesOwnCabinet cabinet;
    ASSERT_TRUE(cabinet.ready());
    const std::wstring downloads = EmptyFolder(L"downloads-without-decompressor");
    const std::wstring program = downloads + L"\\VT4Hire-ModernizationPatch-Setup.exe";
    ASSERT_TRUE(CopyFileW(Paths.setup.c_str(), program.c_str(), FALSE));
    bundle::PartHeader header;
    header.bundleId.fill(0x52);
    header.fileCount = 1;
    const bundle::Bytes content = test::TextureBytes(5, 4000);
    header.unpackedBytes = content.size();
    test::WritePart(downloads + L"\\VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex", header,
                    {bundle::EncodeEntry(test::FramedEntry("vt4patch-hd-textures/a.dds", content, 1000))});

    const std::wstring game = FreshGame(L"no-decompressor");
    SetupWindow setup;
    ASSERT_TRUE(setup.Start(L"--no-hd-movies --dir " + Quoted(game), downloads, program));
    ASSERT_TRUE(WaitUntil([&] { return setup.Text(Status) == kFound; }, 10s)) << Utf8(setup.Text(Status));
    EXPECT_EQ(setup.Text(Textures), L"Upscaled textures (1 bundle files found, 0 MB installed)");
    EXPECT_EQ(DescriptionOf(setup, Textures),
              L"Not available: the textures need Windows 8 or later (cabinet.dll compression). Under Wine, the Linux "
              L"program vt4patch installs them into this game folder.");
    EXPECT_FALSE(setup.Enabled(Textures));
    EXPECT_FALSE(setup.Ticked(Textures));
    Screenshot("textures-without-decompressor", setup.window());

    // The install goes ahead without them and says why in its log.
    setup.Click(Install);
    MessageBoxView box;
    ASSERT_TRUE(setup.WaitForMessageBox(box));
    EXPECT_EQ(box.caption, L"Installed") << Utf8(box.text);
    const std::wstring log = setup.Text(Log);
    EXPECT_NE(log.find(L"\r\nUpscaled textures: off\r\n"), std::wstring::npos) << Utf8(log);
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_FALSE(test::Exists(game + L"\\vt4patch-hd-textures"));
    setup.Kill();
}

}  // namespace
}  // namespace vt4::window_test
