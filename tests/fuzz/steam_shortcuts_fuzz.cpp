// Steam's binary shortcuts.vdf: whatever the bytes hold, they read without
// harm (a damaged or cut-off file gives the shortcuts before the damage), and
// the shortcuts read, written back as a current client writes them (with the
// fields the reader passes over), read back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "discovery/steam_shortcuts.h"
#include "fuzz_support.h"

using namespace vt4;

namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void PutString(Bytes& out, const std::string& name, const std::string& value) {
    out.push_back(0x01);
    Put(out, name);
    Put(out, value);
}

void PutInt(Bytes& out, const std::string& name, std::uint32_t value) {
    out.push_back(0x02);
    Put(out, name);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

Bytes Written(const std::vector<SteamShortcut>& shortcuts) {
    Bytes out{0x00};
    Put(out, "shortcuts");
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        out.push_back(0x00);
        Put(out, std::to_string(i));
        PutInt(out, "appid", shortcuts[i].appId);
        PutString(out, "AppName", "Vanteon 4: Hirelings");
        PutString(out, "Exe", "\"" + WideToUtf8(shortcuts[i].exe) + "\"");
        PutString(out, "StartDir", "\"" + WideToUtf8(shortcuts[i].startDir) + "\"");
        out.push_back(0x05);
        Put(out, "Devkit");
        out.insert(out.end(), {'a', 0, 0, 0});
        out.push_back(0x07);
        Put(out, "LastPlayTime64");
        out.insert(out.end(), 8, 0x11);
        out.push_back(0x00);
        Put(out, "tags");
        PutString(out, "0", "favorite");
        PutInt(out, "appid", 7);  // a tag's, not the shortcut's
        out.push_back(0x08);
        out.push_back(0x08);
    }
    out.push_back(0x08);
    out.push_back(0x08);
    return out;
}

bool Same(const std::vector<SteamShortcut>& a, const std::vector<SteamShortcut>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].appId != b[i].appId || a[i].exe != b[i].exe || a[i].startDir != b[i].startDir) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes vdf(data, data + size);
    const std::vector<SteamShortcut> shortcuts = ParseSteamShortcuts(vdf);
    VT4_FUZZ_REQUIRE(Same(ParseSteamShortcuts(Written(shortcuts)), shortcuts));
    // A file cut off anywhere gives at most the shortcuts of the whole one.
    const Bytes cut(vdf.begin(), vdf.begin() + static_cast<std::ptrdiff_t>(size / 2));
    VT4_FUZZ_REQUIRE(ParseSteamShortcuts(cut).size() <= shortcuts.size());
    return 0;
}
