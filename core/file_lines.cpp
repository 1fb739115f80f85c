#include "core/file_lines.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace vt4 {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

}  // namespace

bool ForEachLineOf(std::string_view text, const std::function<bool(std::string_view line)>& line) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (!line(text.substr(at, next - at))) return false;
        at = next;
    }
    return true;
}

LinesRead ForEachLineOf(platform::InputFile& file, std::uint64_t size,
                        const std::function<bool(std::string_view line)>& line) {
    try {
        std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBlock)));
        std::string begun;  // a line the earlier blocks hold the start of
        for (std::uint64_t left = size; left > 0;) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
            if (!file.ReadExact(block.data(), count)) return LinesRead::Unreadable;
            left -= count;
            std::string_view text(block.data(), count);
            if (!begun.empty()) {
                const std::size_t end = text.find('\n');
                if (end == std::string_view::npos) {
                    begun.append(text);
                    continue;
                }
                begun.append(text.substr(0, end + 1));
                if (!line(begun)) return LinesRead::Stopped;
                begun.clear();
                text.remove_prefix(end + 1);
            }
            // What follows the block's last LF begins a line of the next.
            const std::size_t last = text.rfind('\n');
            const std::size_t whole = last == std::string_view::npos ? 0 : last + 1;
            if (!ForEachLineOf(text.substr(0, whole), line)) return LinesRead::Stopped;
            begun.assign(text.substr(whole));
        }
        return begun.empty() || line(begun) ? LinesRead::Read : LinesRead::Stopped;
    } catch (const std::bad_alloc&) {
        return LinesRead::Unreadable;
    }
}

}  // namespace vt4
