// Steam's binary shortcuts.vdf as a current client writes it, for the tests
// and fuzz targets of its reader: each shortcut with the fields the reader
// looks at and the ones it passes over (a wide-string field, a 64-bit field,
// a tags block with an "appid" of its own).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vt4::test {

using VdfBytes = std::vector<unsigned char>;

// A name or a string value: its bytes and a terminating zero.
inline void PutVdfText(VdfBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

inline void PutVdfString(VdfBytes& out, const std::string& name, const std::string& value) {
    out.push_back(0x01);
    PutVdfText(out, name);
    PutVdfText(out, value);
}

inline void PutVdfInt(VdfBytes& out, const std::string& name, std::uint32_t value) {
    out.push_back(0x02);
    PutVdfText(out, name);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Opens a block `name` (closed by 0x08).
inline void BeginVdfBlock(VdfBytes& out, const std::string& name) {
    out.push_back(0x00);
    PutVdfText(out, name);
}

struct VdfShortcut {
    std::optional<std::uint32_t> appId;  // none: an old client's shortcut
    std::string exe, startDir;           // as stored, quotes and all
};

inline VdfBytes ShortcutsVdf(const std::vector<VdfShortcut>& shortcuts) {
    VdfBytes out;
    BeginVdfBlock(out, "shortcuts");
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        BeginVdfBlock(out, std::to_string(i));
        if (shortcuts[i].appId) PutVdfInt(out, "appid", *shortcuts[i].appId);
        PutVdfString(out, "AppName", "Vanteon 4: Hirelings");
        PutVdfString(out, "Exe", shortcuts[i].exe);
        PutVdfString(out, "StartDir", shortcuts[i].startDir);
        PutVdfInt(out, "IsHidden", 0);
        out.push_back(0x05);  // a wide string
        PutVdfText(out, "Devkit");
        out.insert(out.end(), {'a', 0, 0, 0});
        out.push_back(0x07);
        PutVdfText(out, "LastPlayTime64");
        out.insert(out.end(), 8, 0x11);
        BeginVdfBlock(out, "tags");
        PutVdfString(out, "0", "favorite");
        PutVdfInt(out, "appid", 7);  // a tag's, not the shortcut's
        out.push_back(0x08);
        out.push_back(0x08);
    }
    out.push_back(0x08);
    out.push_back(0x08);
    return out;
}

}  // namespace vt4::test
