// The payload linked into the program as read-only data: a table of
// (id, address, size) triples, each a 64-bit value, that the build generates.
#include <cstdint>

#include "platform/fault_hook.h"
#include "platform/payload.h"

extern "C" {
extern const std::uint64_t vt4_payload_table[];
extern const std::uint64_t vt4_payload_count;
}

namespace vt4::platform {

bool FindPayload(int id, const unsigned char*& data, std::size_t& size) {
    if (fault::IsPayloadHidden(id)) return false;
    for (std::uint64_t i = 0; i < vt4_payload_count; ++i) {
        const std::uint64_t* entry = vt4_payload_table + 3 * i;
        if (entry[0] != static_cast<std::uint64_t>(static_cast<std::int64_t>(id))) continue;
        data = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(entry[1]));
        size = static_cast<std::size_t>(entry[2]);
        return true;
    }
    return false;
}

}  // namespace vt4::platform
