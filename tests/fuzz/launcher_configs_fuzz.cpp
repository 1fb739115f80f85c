// Lutris' game files and Bottles' data.yml, read as the few "key: value"
// lines discovery needs: whatever the text holds reads without harm, and the
// prefix (or bottles folder) read, written back into a file of the layout
// each writes, reads back the same.
#include <cstdint>
#include <string>

#include "core/text.h"
#include "discovery/launcher_configs.h"
#include "fuzz_support.h"

using namespace vt4;

namespace {

// The value quoted with a quote it does not hold; false when it holds both.
bool Quoted(const std::string& value, std::string& out) {
    for (const char quote : {'"', '\''}) {
        if (value.find(quote) != std::string::npos) continue;
        out = quote + value + quote;
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::wstring prefix = LutrisGamePrefix(text);
    const std::wstring bottles = BottlesCustomPath(text);

    std::string quoted;
    if (!prefix.empty() && Quoted(WideToUtf8(prefix), quoted)) {
        const std::string game =
            "name: Vanteon 4\nslug: vanteon-4\ngame:\n  exe: /games/VT4/VT4Hire.exe\n  prefix: " + quoted +
            "\nsystem:\n  prefix: /elsewhere\n";
        VT4_FUZZ_REQUIRE(LutrisGamePrefix(game) == prefix);
    }
    if (!bottles.empty() && Quoted(WideToUtf8(bottles), quoted)) {
        const std::string yml = "custom_bottles_path: " + quoted + "\nstartup_view: page_list\n";
        VT4_FUZZ_REQUIRE(BottlesCustomPath(yml) == bottles);
    }
    return 0;
}
