#include "platform/posix/image_copy.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>

#include <cstdint>

#include "platform/posix/fdio.h"

namespace vt4::platform::posix {
namespace {

struct Lookup {
    std::uintptr_t begin;
    std::uintptr_t end;
    off_t offset = -1;
};

// Finds the executable's loaded segment that holds the whole range, and the
// range's offset in the file.
int FindSegment(struct dl_phdr_info* info, std::size_t, void* context) {
    auto* lookup = static_cast<Lookup*>(context);
    if (info->dlpi_name && info->dlpi_name[0] != '\0') return 0;  // only the program itself
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (lookup->begin >= start && lookup->end <= start + ph.p_filesz) {
            lookup->offset = static_cast<off_t>(ph.p_offset + (lookup->begin - start));
            return 1;
        }
    }
    return 0;
}

}  // namespace

bool FindInOwnImage(const void* data, std::size_t size, off_t& offset) {
    if (size == 0) return false;
    Lookup lookup{reinterpret_cast<std::uintptr_t>(data), reinterpret_cast<std::uintptr_t>(data) + size};
    dl_iterate_phdr(FindSegment, &lookup);
    if (lookup.offset < 0) return false;
    offset = lookup.offset;
    return true;
}

int OpenOwnImage() { return OpenRetry("/proc/self/exe", O_RDONLY); }

}  // namespace vt4::platform::posix
