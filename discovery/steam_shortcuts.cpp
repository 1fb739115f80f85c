#include "discovery/steam_shortcuts.h"

#include <string_view>

#include "core/text.h"

namespace vt4 {
namespace {

// Each field is a type byte, a NUL-terminated name and the value; a block
// ends with its own type byte.
enum FieldType : unsigned char {
    Block = 0x00,
    String = 0x01,
    Int32 = 0x02,
    Float32 = 0x03,
    Pointer = 0x04,
    WideString = 0x05,
    Color = 0x06,
    UInt64 = 0x07,
    BlockEnd = 0x08,
    Int64 = 0x0a,
};

class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool Byte(unsigned char& b) {
        if (at_ >= bytes_.size()) return false;
        b = bytes_[at_++];
        return true;
    }
    bool CString(std::string& text) {
        text.clear();
        while (at_ < bytes_.size() && bytes_[at_] != 0) text += static_cast<char>(bytes_[at_++]);
        if (at_ >= bytes_.size()) return false;
        ++at_;  // the NUL
        return true;
    }
    bool UInt32(std::uint32_t& value) {
        if (bytes_.size() - at_ < 4) return false;
        value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
        at_ += 4;
        return true;
    }
    bool Skip(std::size_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }
    // A UTF-16 text ending in a 16-bit NUL.
    bool SkipWide() {
        while (bytes_.size() - at_ >= 2) {
            const bool end = bytes_[at_] == 0 && bytes_[at_ + 1] == 0;
            at_ += 2;
            if (end) return true;
        }
        return false;
    }

private:
    const std::vector<unsigned char>& bytes_;
    std::size_t at_ = 0;
};

std::wstring Unquoted(std::string text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return Utf8ToWide(text);
}

// Reads the fields of one block up to its end. `depth` is 1 for a shortcut's
// own fields, which are kept in `shortcut`; deeper blocks (tags) are skipped.
// False on damage.
bool ReadBlock(Reader& in, int depth, SteamShortcut& shortcut, bool& haveId) {
    // Blocks nest only a few levels; deeper means damage, never a stack overflow.
    if (depth > 16) return false;
    for (;;) {
        unsigned char type;
        std::string name;
        if (!in.Byte(type)) return false;
        if (type == BlockEnd) return true;
        if (!in.CString(name)) return false;
        const std::string key = AsciiLower(name);
        switch (type) {
            case Block: {
                SteamShortcut ignored;
                bool ignoredId = false;
                if (!ReadBlock(in, depth + 1, ignored, ignoredId)) return false;
                break;
            }
            case String: {
                std::string value;
                if (!in.CString(value)) return false;
                if (depth == 1 && key == "exe") shortcut.exe = Unquoted(value);
                if (depth == 1 && key == "startdir") shortcut.startDir = Unquoted(value);
                break;
            }
            case Int32: {
                std::uint32_t value;
                if (!in.UInt32(value)) return false;
                if (depth == 1 && key == "appid") {
                    shortcut.appId = value;
                    haveId = true;
                }
                break;
            }
            case Float32:
            case Pointer:
            case Color:
                if (!in.Skip(4)) return false;
                break;
            case UInt64:
            case Int64:
                if (!in.Skip(8)) return false;
                break;
            case WideString:
                if (!in.SkipWide()) return false;
                break;
            default: return false;
        }
    }
}

}  // namespace

std::vector<SteamShortcut> ParseSteamShortcuts(const std::vector<unsigned char>& vdf) {
    std::vector<SteamShortcut> shortcuts;
    Reader in(vdf);
    unsigned char type;
    std::string name;
    // The outer block "shortcuts" holds one block per shortcut ("0", "1", ...).
    if (!in.Byte(type) || type != Block || !in.CString(name) || AsciiLower(name) != "shortcuts") return shortcuts;
    for (;;) {
        if (!in.Byte(type) || type != Block || !in.CString(name)) return shortcuts;
        SteamShortcut shortcut;
        bool haveId = false;
        if (!ReadBlock(in, 1, shortcut, haveId)) return shortcuts;
        if (haveId) shortcuts.push_back(std::move(shortcut));
    }
}

std::wstring CompatDataName(std::uint32_t appId) { return std::to_wstring(appId); }

}  // namespace vt4
