#include "core/payload.h"

#include "platform/payload.h"

namespace vt4 {

bool PayloadView(int id, const unsigned char*& data, std::size_t& size) {
    const unsigned char* found = nullptr;
    std::size_t length = 0;
    if (!platform::FindPayload(id, found, length) || !found || length == 0) return false;
    data = found;
    size = length;
    return true;
}

bool LoadPayload(int id, std::vector<unsigned char>& bytes) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!PayloadView(id, data, size)) return false;
    bytes.assign(data, data + size);
    return true;
}

std::uint64_t PayloadSize(int id) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    return platform::FindPayload(id, data, size) ? size : 0;
}

}  // namespace vt4
