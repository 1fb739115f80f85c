// The payload embedded in the program's own image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "payload_ids.h"  // PayloadId, generated from resources/payload-ids.txt

namespace vt4 {

// Copies resource `id` into `bytes`. False, with `bytes` unchanged, when the
// resource is missing or empty.
bool LoadPayload(int id, std::vector<unsigned char>& bytes);
// The resource's size without reading it; 0 when missing.
std::uint64_t PayloadSize(int id);
// The resource's bytes in place, valid for the life of the process. False when
// it is missing or empty.
bool PayloadView(int id, const unsigned char*& data, std::size_t& size);

}  // namespace vt4
