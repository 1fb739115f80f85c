// Large files read and written in sequence (texture bundles and texture files).
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "platform/common/backend.h"
#include "platform/streams.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {

using posix::Fd;

// Close returns at once on a file that is not open, so destroying one that was never opened or
// already closed is harmless.
InputFile::~InputFile() { Close(); }

// Others may always write meanwhile: POSIX has no sharing modes.
bool Backend::OpenInputFile(InputFile& file, const std::wstring& path, bool) {
    Fd fd(posix::OpenRegularFile(posix::ResolvePath(path)));
    if (!fd.valid()) return false;
    // The descriptor now belongs to `file`. Its old handle is overwritten, not closed, so `file`
    // must come in closed.
    file.handle_ = fd.release();
    return true;
}

bool InputFile::ReadExact(void* data, std::size_t size) {
    if (!IsOpen()) return false;
    return posix::ReadFully(static_cast<int>(handle_), data, size, 16 * posix::kMiB);
}

bool InputFile::Seek(std::uint64_t offset) {
    // off_t is signed, so with 64 bits an offset of 2^63 would turn negative in the cast; 2^63 - 1
    // still passes.
    if (!IsOpen() || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool InputFile::Size(std::uint64_t& size) {
    struct stat st;
    // On failure `size` keeps its old value.
    if (!IsOpen() || ::fstat(static_cast<int>(handle_), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void InputFile::Close() {
    if (!IsOpen()) return;
    ::close(static_cast<int>(handle_));
    // The system may reuse the number for another file, which a second Close would then shut.
    handle_ = kInvalid;
}

bool Backend::CreateOutputFile(OutputFile& file, const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    const int fd = posix::CreateForWriting(native);
    // Runs before the check on `fd`, so a failed creation is noted too.
    posix::NoteNameChanged(native);
    if (fd < 0) return false;
    file.handle_ = fd;
    return true;
}

bool Backend::WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
    if (file.handle_ == OutputFile::kInvalid) return false;
    return posix::WriteFully(static_cast<int>(file.handle_), data, size, 16 * posix::kMiB);
}

// CloseOutputFile neither flushes nor reports errors, so a caller that needs the data durable
// calls this first.
bool Backend::FlushOutputFile(OutputFile& file) {
    if (file.handle_ == OutputFile::kInvalid) return false;
    return posix::SyncFd(static_cast<int>(file.handle_));
}

void Backend::CloseOutputFile(OutputFile& file) {
    if (file.handle_ == OutputFile::kInvalid) return;
    ::close(static_cast<int>(file.handle_));
    file.handle_ = OutputFile::kInvalid;
}

}  // namespace vt4::platform
