/*
 * Chooses the backend by a plan's place, a journal entry's kind or a record's text, and converts
 * earlier override entries to and from their escaped form. ParseUndoFields uses the unescaping to
 * rebuild a WineOverridesUndo from journal fields.
 */
#include "gamecfg/overrides_backend.h"

#include <cstdio>

namespace vt4 {
namespace {

const OverridesBackend* const kBackends[] = {&RegistryOverrides, &UserRegOverrides};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

const OverridesBackend* OverridesBackendFor(WineOverridesPlan::Where where) {
    for (const OverridesBackend* backend : kBackends)
        if (backend->where == where) return backend;
    return nullptr;
}

const OverridesBackend* OverridesBackendOfJournal(const std::string& kind) {
    for (const OverridesBackend* backend : kBackends)
        if (kind == backend->journalKind) return backend;
    return nullptr;
}

// Any text other than the registry's word selects user.reg, so this lookup has no null result,
// unlike the two above.
const OverridesBackend& OverridesBackendOfRecord(const std::string& recorded) {
    // The registry is recorded by its word, a user.reg by its path.
    return recorded == WineOverridesInRegistry ? RegistryOverrides : UserRegOverrides;
}

// Record values are one trimmed line; an earlier entry may hold line ends and
// blanks.
std::string EscapeRecordedEntry(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        // '%' is escaped too, or an entry that already holds "%20" would come back as a space. The
        // unsigned char keeps bytes from 0x80 up out of the control range: "a b%" becomes
        // "a%20b%25".
        if (c == '%' || c <= ' ' || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UnescapeRecordedEntry(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands. "%2C" gives 2 * 16 + 12 =
        // 44, a comma.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// On false, `undo` may already hold the fields before the bad one. A repeated dll keeps its last
// entry.
bool ParseUndoFields(const std::vector<std::string>& fields, std::size_t first, WineOverridesUndo& undo) {
    for (std::size_t i = first; i < fields.size(); ++i) {
        // Splitting at the first '=' lets the entry itself contain more of them.
        const std::size_t equals = fields[i].find('=');
        if (equals == std::string::npos) return false;
        const std::string dll = fields[i].substr(0, equals);
        bool known = false;
        for (const char* ours : OverriddenDlls) known = known || dll == ours;
        if (!known) return false;
        undo.previous[dll] = UnescapeRecordedEntry(fields[i].substr(equals + 1));
    }
    return true;
}

}  // namespace vt4
