// The payload linked into the program as read-only data: a table of
// (id, address, size) triples, each a 64-bit value, that the build generates.
// The references are weak: a program linked without a payload (the bundle
// tool, the fuzz targets) finds none instead of failing to link, since the
// table of operations names FindPayload in every program.
#include <cstdint>

#include "platform/common/backend.h"
#include "platform/payload.h"

extern "C" {
extern const std::uint64_t vt4_payload_table[] __attribute__((weak));
extern const std::uint64_t vt4_payload_count __attribute__((weak));
}

namespace vt4::platform {

bool Backend::FindPayload(int id, const unsigned char*& data, std::size_t& size) {
    if (&vt4_payload_count == nullptr) return false;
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
