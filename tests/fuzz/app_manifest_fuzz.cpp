// Steam's appmanifest_<id>.acf: whatever the text holds reads without harm;
// an app it accepts has a decimal id and an install folder that is one plain
// name (never a way out of steamapps/common), and the two, written back as
// Steam writes a manifest, read back the same.
#include <cstdint>
#include <string>

#include "core/text.h"
#include "discovery/steam_copies.h"
#include "fuzz_support.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SteamAppManifest app;
    if (!ParseAppManifest(text, app)) return 0;

    VT4_FUZZ_REQUIRE(!app.appId.empty() && app.appId.size() <= 10);
    VT4_FUZZ_REQUIRE(app.appId.find_first_not_of(L"0123456789") == std::wstring::npos);
    VT4_FUZZ_REQUIRE(!app.installDir.empty() && app.installDir != L"." && app.installDir != L"..");
    VT4_FUZZ_REQUIRE(app.installDir.find_first_of(L"/\\") == std::wstring::npos);

    const std::string manifest = "\"AppState\"\n{\n\t\"appid\"\t\t" + fuzz::VdfQuoted(WideToUtf8(app.appId)) +
                                 "\n\t\"name\"\t\t\"Vanteon 4: Hirelings\"\n\t\"installdir\"\t\t" +
                                 fuzz::VdfQuoted(WideToUtf8(app.installDir)) + "\n}\n";
    SteamAppManifest again;
    VT4_FUZZ_REQUIRE(ParseAppManifest(manifest, again));
    VT4_FUZZ_REQUIRE(again.appId == app.appId && again.installDir == app.installDir);
    return 0;
}
