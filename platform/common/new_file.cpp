// What both backends' NewFile share.
#include "platform/new_files.h"

namespace vt4::platform {

bool NewFile::FlushAndClose() {
    const bool flushed = Flush();
    return Close() && flushed;
}

bool WriteNewFile(const std::wstring& path, const void* data, std::size_t size) {
    NewFile file;
    return file.Create(path) && file.Write(data, size) && file.FlushAndClose();
}

}  // namespace vt4::platform
