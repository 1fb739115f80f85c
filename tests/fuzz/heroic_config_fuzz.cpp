// Heroic's settings files: whatever a file holds reads without harm, and each
// entry read names an app and a folder.
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/heroic_configs.h"
#include "fuzz_support.h"

using namespace vt4;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const HeroicStore store : {HeroicStore::Gog, HeroicStore::Epic})
        for (const HeroicInstalled& game : ReadHeroicInstalled(text, store)) {
            VT4_FUZZ_REQUIRE(!game.appName.empty() && !game.installPath.empty());
            ReadHeroicGamePrefix(text, game.appName);
        }
    ReadHeroicGamePrefix(text, L"1207658930");
    ReadHeroicDefaultPrefix(text);
    return 0;
}
