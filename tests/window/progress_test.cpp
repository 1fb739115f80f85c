// The progress of a long install in the window: a setup program with a
// texture bundle beside it installs a few hundred texture files, which takes
// seconds under Wine. While they are written the log pane's last line counts
// them as the console's progress line does and the title shows the
// percentage; at the end the pane holds the run's lines alone, as the console
// prints them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/text.h"
#include "media/bundle_format.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/window/expected.h"
#include "tests/window/game_folders.h"
#include "tests/window/window_driver.h"

namespace vt4::window_test {
namespace {

using namespace std::chrono_literals;

constexpr int kTextureFiles = 300;
constexpr std::size_t kTextureBytes = 96 * 1024;
// 300 files at 40 ms each: 1.5 s on 8 decoder threads, 6 s on 2.
const wchar_t kDecodeDelayMs[] = L"40";
const std::wstring kTitle = L"Vanteon 4 Hirelings Modernization Patch";

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The files of a bundle large enough to take a few seconds.
std::vector<test::TextureFile> ManyTextures() {
    std::vector<test::TextureFile> files;
    for (int i = 0; i < kTextureFiles; ++i) {
        const std::string folder = i % 2 ? "vt4patch-hd-normals/units/" : "vt4patch-hd-textures/units/";
        files.push_back({folder + "unit" + std::to_string(i) + ".dds",
                         test::TextureBytes(static_cast<std::uint32_t>(i), kTextureBytes)});
    }
    return files;
}

// The bundle as one part of LZMS entries in the framing with stored blocks,
// which the stand-in cabinet.dll decodes, one call for each file.
void WriteFramedBundle(const std::wstring& folder, const std::vector<test::TextureFile>& files) {
    bundle::PartHeader header;
    header.bundleId.fill(0x31);
    header.fileCount = static_cast<std::uint32_t>(files.size());
    std::vector<bundle::Bytes> entries;
    for (const test::TextureFile& file : files) {
        header.unpackedBytes += file.content.size();
        entries.push_back(bundle::EncodeEntry(test::FramedEntry(file.path, file.content, 64 * 1024)));
    }
    test::WritePart(folder + L"\\" + Utf8ToWide(bundle::PartFileName("3.0.0", 1, 1)), header, entries);
}

// What the pane and the title showed at one moment of the run.
struct Moment {
    std::wstring pane;
    std::wstring title;
};

// A text read twice alike: the window changes its texts while it is read,
// and a read that falls between the length and the text comes back cut.
std::wstring SteadyText(const std::function<std::wstring()>& read) {
    std::wstring text = read();
    for (int i = 0; i < 20; ++i) {
        std::wstring again = read();
        if (again == text) break;
        text = std::move(again);
    }
    return text;
}

// The pane's last line: what follows its last CR LF.
std::wstring LastLine(const std::wstring& pane) {
    const std::size_t end = pane.rfind(L"\r\n");
    return end == std::wstring::npos ? pane : pane.substr(end + 2);
}

// The game's DLL overrides in the prefix's registry, each value as it stands
// (absent when it is not there), to be put back exactly.
struct GameOverrides {
    static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides";
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> values;

    static GameOverrides Read() {
        GameOverrides read;
        for (const wchar_t* name : {L"dinput", L"ddraw"}) {
            wchar_t data[256] = {};
            DWORD size = sizeof data - sizeof(wchar_t);
            if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, data, &size) == ERROR_SUCCESS)
                read.values.emplace_back(name, std::wstring(data));
            else read.values.emplace_back(name, std::nullopt);
        }
        return read;
    }
    void PutBack() const {
        for (const auto& [name, value] : values) {
            if (value)
                RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name.c_str(), REG_SZ, value->c_str(),
                                static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
            else RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name.c_str());
        }
    }
};

TEST(SetupProgress, ATextureInstallShowsItsProgressLineAndPercentageThenOnlyTheRunsLines) {
    if (Paths.cabinet.empty()) GTEST_SKIP() << "no cabinet.dll with the Compression API in the prefix";
    // The setup program with its bundle beside it, as a person downloads them.
    const std::wstring downloads = EmptyFolder(L"downloads");
    const std::wstring program = downloads + L"\\VT4Hire-ModernizationPatch-Setup.exe";
    ASSERT_TRUE(CopyFileW(Paths.setup.c_str(), program.c_str(), FALSE));
    WriteFramedBundle(downloads, ManyTextures());

    // What the console front end prints for the same install.
    std::wstring game = FreshGame(L"textured");
    const GameOverrides before = GameOverrides::Read();
    const std::string console =
        RunConsole(L"install --yes --hd-textures --bundles " + Quoted(downloads) + L" " + Quoted(game));
    ASSERT_NE(console.find("Upscaled textures: " + std::to_string(kTextureFiles) + " files installed"),
              std::string::npos)
        << console;
    const test::Snapshot reference = ComparableSnapshot(game);
    // The window's install must find the prefix as the console's did. The
    // uninstall leaves the DLL overrides while another patched copy in the
    // prefix needs them (the other window tests leave such copies), so they
    // are put back as they were by hand.
    RunConsole(L"uninstall --yes " + Quoted(game));
    before.PutBack();
    game = FreshGame(L"textured");

    // Each file's decoding waits a little in the stand-in cabinet.dll, so that
    // the install lasts past the first second on any machine: the rate and
    // the time left show from half a second on.
    SetEnvironmentVariableW(L"VT4_CABINET_DELAY_MS", kDecodeDelayMs);
    SetupWindow setup;
    const bool started = setup.Start(L"--no-hd-movies --hd-textures --dir " + Quoted(game), downloads, program);
    SetEnvironmentVariableW(L"VT4_CABINET_DELAY_MS", nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitUntil([&] { return setup.Text(Status) == kFound; }, 10s)) << Utf8(setup.Text(Status));
    ASSERT_TRUE(setup.Enabled(Textures));
    if (!setup.Ticked(Textures)) setup.Click(Textures);
    if (setup.Ticked(Movies)) setup.Click(Movies);
    ASSERT_TRUE(setup.Ticked(Textures));
    ASSERT_FALSE(setup.Ticked(Movies));
    EXPECT_EQ(TextOf(setup.window()), kTitle);

    // Watched until the run's message box shows.
    setup.Click(Install);
    std::vector<Moment> moments;
    bool shot = false;
    MessageBoxView box;
    const auto until = std::chrono::steady_clock::now() + 180s;
    while (!setup.WaitForMessageBox(box, 20ms) && std::chrono::steady_clock::now() < until) {
        Moment moment{SteadyText([&] { return setup.Text(Log); }), SteadyText([&] { return TextOf(setup.window()); })};
        // One picture with the rate and the time left in the line.
        if (!shot && LastLine(moment.pane).find(L" left") != std::wstring::npos) {
            Screenshot("texture-install-progress", setup.window());
            shot = true;
        }
        moments.push_back(std::move(moment));
    }
    ASSERT_NE(box.window, nullptr) << "the install did not end";

    const std::wregex progressLine(L"Upscaled textures: (\\d+) of " + std::to_wstring(kTextureFiles) +
                                   L" files, \\d+ of \\d+ MB(, \\d+\\.\\d MB/s, \\d+:\\d\\d left)?");
    const std::wregex percentTitle(L"(\\d{1,3})% - " + kTitle);
    const std::string final = WithCrLf(console);
    int linesSeen = 0, withRate = 0, titlesSeen = 0;
    long lastFiles = -1;
    std::wstring lastProgressLine;
    for (const Moment& moment : moments) {
        const std::wstring last = LastLine(moment.pane);
        std::wsmatch files;
        if (std::regex_match(last, files, progressLine)) {
            ++linesSeen;
            lastProgressLine = last;
            if (last.find(L"MB/s") != std::wstring::npos) ++withRate;
            // Updated in place: above it, the run's lines so far; the count
            // never goes back.
            const std::string above = Utf8(moment.pane.substr(0, moment.pane.size() - last.size()));
            EXPECT_EQ(final.compare(0, above.size(), above), 0) << Utf8(moment.pane);
            const long count = std::stol(files[1].str());
            EXPECT_GE(count, lastFiles);
            lastFiles = count;
        } else {
            EXPECT_EQ(last.rfind(L"Upscaled", 0) == 0 && last.find(L" files, ") != std::wstring::npos, false)
                << "a progress line of another form: " << Utf8(last);
        }
        std::wsmatch percent;
        if (std::regex_match(moment.title, percent, percentTitle)) {
            ++titlesSeen;
            EXPECT_LE(std::stoi(percent[1].str()), 100);
        } else {
            EXPECT_EQ(moment.title, kTitle);
        }
    }
    EXPECT_GT(linesSeen, 2) << moments.size() << " moments watched";
    EXPECT_GT(withRate, 0) << "last progress line seen: " << Utf8(lastProgressLine);
    EXPECT_GT(titlesSeen, 2);
    EXPECT_TRUE(shot);

    // The step has ended: the pane holds the run's lines, in order, and the
    // title is the window's own again.
    EXPECT_EQ(box.caption, L"Installed");
    EXPECT_EQ(Utf8(setup.Text(Log)), final);
    EXPECT_EQ(TextOf(setup.window()), kTitle);
    Screenshot("texture-install-completed", setup.window());
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_EQ(test::DiffSnapshots(reference, ComparableSnapshot(game)), "");
    setup.Kill();
}

}  // namespace
}  // namespace vt4::window_test
