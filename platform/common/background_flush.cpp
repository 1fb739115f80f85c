#include <system_error>

#include "platform/files.h"

namespace vt4::platform {
namespace {

#ifdef _WIN32
// Under Wine a flush on a thread of its own measured no faster than the same
// flush inline (see the figures above kWriteThroughPiece in
// platform/win32/files.cpp).
constexpr bool kFlushBeside = false;
#else
constexpr bool kFlushBeside = true;
#endif

bool FlushAndClose(NewFile& file) {
    const bool flushed = file.Flush();
    return file.Close() && flushed;
}

}  // namespace

BackgroundFlush::~BackgroundFlush() { Wait(); }

void BackgroundFlush::Start(NewFile& file) {
    Wait();
    started_ = true;
    if (kFlushBeside) {
        try {
            thread_ = std::thread([this, &file] { result_ = FlushAndClose(file); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the flush only loses its head start.
        }
    }
    result_ = FlushAndClose(file);
}

bool BackgroundFlush::Wait() {
    if (thread_.joinable()) thread_.join();
    const bool result = started_ && result_;
    started_ = false;
    result_ = false;
    return result;
}

}  // namespace vt4::platform
