/*
 * Checks the verifier that compares files on disk with manifest lines, each a SHA-256 digest and a
 * relative path. The fixture writes two small files and the tests compute their digests
 * themselves, so a manifest text can be built to match, miss or mismatch on purpose. The last two
 * tests use the manifest embedded in the program instead, once against a complete sample game and
 * once with that payload hidden. Outcomes are checked both as returned counts and as printed
 * lines.
 */
#include "core/manifest.h"

#include <gtest/gtest.h>

#include "core/digest.h"
#include "core/payload.h"
#include "core/text.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

std::string DigestOf(const std::string& text) {
    std::string d;
    EXPECT_TRUE(Sha256Bytes(text.data(), text.size(), d));
    return d;
}

// Changes ASCII letters only, which is enough for a hex digest.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

class ManifestText : public testing::Test {
protected:
    void SetUp() override {
        test::WriteText(dir_ / "a.dat", "alpha");
        test::WriteText(dir_ / "sub/b.dat", "beta");
    }
    TempDir dir_;
};

TEST_F(ManifestText, LineFormsAreParsedAsTheyShouldBe) {
    const std::string a = DigestOf("alpha"), b = DigestOf("beta");
    const struct {
        std::string text;
        // In each case entries is the sum of the other three. A line that is not an entry, such as
        // a comment, adds to none of them.
        int verified, missing, mismatch, entries;
    } cases[] = {
        {a + " *a.dat\n", 1, 0, 0, 1},
        {Upper(a) + " *a.dat\n", 1, 0, 0, 1},                        // upper-case digest
        {a + "  a.dat\n", 1, 0, 0, 1},                               // two spaces, no asterisk
        {a + " * *a.dat\r\n", 1, 0, 0, 1},                           // mixed blanks and asterisks, CR
        {b + " *sub/b.dat", 1, 0, 0, 1},                             // forward slash, no final LF
        {"   # " + a + " *a.dat\n\n" + a + "*a.dat\n", 0, 0, 0, 0},  // comment, empty, no space
        {a + " *sub\n", 0, 1, 0, 1},                                 // a directory counts as missing
        {a + " *gone.dat\n", 0, 1, 0, 1},
        {b + " *a.dat\n", 0, 0, 1, 1},
        {a.substr(1) + " *a.dat\n", 0, 0, 1, 1},  // wrong length never matches
    };
    for (const auto& c : cases) {
        LogCapture capture;
        const CoreManifestResult r = VerifyManifestText(dir_.path(), c.text);
        EXPECT_EQ(r.verified, c.verified) << c.text;
        EXPECT_EQ(r.missing, c.missing) << c.text;
        EXPECT_EQ(r.mismatch, c.mismatch) << c.text;
        const std::wstring summary = L"Core manifest: " + std::to_wstring(c.verified) + L" verified, " +
                                     std::to_wstring(c.missing) + L" missing, " + std::to_wstring(c.mismatch) +
                                     L" mismatch (" + std::to_wstring(c.entries) + L" entries)\n";
        // The summary is searched for, not compared with the whole text, because missing and
        // mismatched files print lines of their own before it.
        EXPECT_NE(capture.text().find(summary), std::wstring::npos) << test::Narrow(capture.text());
    }
}

TEST_F(ManifestText, PrintsEachProblemWithItsFullPath) {
    const std::string a = DigestOf("alpha"), b = DigestOf("beta");
    LogCapture capture;
    // a.dat holds "alpha", so the digest of "beta" mismatches. none/x.dat does not exist, so the
    // digest given for it plays no part.
    VerifyManifestText(dir_.path(), b + " *a.dat\n" + a + " *none/x.dat\n");
    const std::wstring full = dir_.path() + L"\\a.dat";
    // Problems come in manifest order with the summary last, and the forward slash of none/x.dat
    // is printed as a backslash.
    const std::wstring expected = L"  mismatch: " + full + L"\n            expected " + Utf8ToWide(b) +
                                  L"\n            actual   " + Utf8ToWide(a) + L"\n  missing : " + dir_.path() +
                                  L"\\none\\x.dat\nCore manifest: 0 verified, 1 missing, 1 mismatch (2 entries)\n";
    EXPECT_EQ(capture.text(), platform::DisplayPath(expected));
}

TEST(CoreManifest, FreshSampleGameVerifiesAll32Entries) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    LogCapture capture;
    const CoreManifestResult r = VerifyCoreManifest(dir.path());
    EXPECT_EQ(r.verified, 32);
    EXPECT_EQ(r.missing, 0);
    EXPECT_EQ(r.mismatch, 0);
    EXPECT_EQ(capture.text(), L"Core manifest: 32 verified, 0 missing, 0 mismatch (32 entries)\n");
}

TEST(CoreManifest, MissingEmbeddedManifestCountsAsOneMismatch) {
    TempDir dir;
    test::fault::HidePayload(PayloadCoreManifest);
    LogCapture capture;
    const CoreManifestResult r = VerifyCoreManifest(dir.path());
    // Reset as soon as the call returns, so that the hidden payload can't reach later tests.
    test::fault::Reset();
    EXPECT_EQ(r.verified + r.missing, 0);
    // Counting the absent manifest as a mismatch lets a caller that looks only at the counts tell
    // it from a clean result. The error line replaces the summary.
    EXPECT_EQ(r.mismatch, 1);
    EXPECT_EQ(capture.text(), L"error: embedded core manifest is missing\n");
}

}  // namespace
}  // namespace vt4
