#include "platform/posix/image_copy.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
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

bool CopyFromOwnImage(int fd, const void* data, std::size_t size, bool& failed) {
    failed = false;
    if (size == 0) return false;
    Lookup lookup{reinterpret_cast<std::uintptr_t>(data), reinterpret_cast<std::uintptr_t>(data) + size};
    dl_iterate_phdr(FindSegment, &lookup);
    if (lookup.offset < 0) return false;

    Fd image(OpenRetry("/proc/self/exe", O_RDONLY));
    if (!image.valid()) return false;
    loff_t from = lookup.offset;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(image.get(), &from, fd, nullptr, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done == size) return true;
    if (done == 0) return false;  // nothing copied: the caller writes from memory
    // The kernel stopped partway: the rest comes from memory.
    failed = !WriteFully(fd, static_cast<const unsigned char*>(data) + done, size - done, kMiB);
    return true;
}

}  // namespace vt4::platform::posix
