/*
 * Splits text into lines and hands each to a callback that can stop the walk by returning false.
 * The forward file reader passes the complete lines of a block to the in-memory splitter and
 * carries an unfinished tail into the next block. The backward reader mirrors this from the end of
 * its range, carrying the rest of a line to the block before. Both file readers hand out views
 * into buffers they reuse, so a callback must copy what it wants to keep.
 */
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
        // Without a further LF the rest of the text is the last line: "a\nb" gives "a\n", then
        // "b". Empty text makes no call.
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
            // For a block "ab\ncd" last is 2 and whole is 3: "ab\n" is handed on now and "cd"
            // waits in begun.
            const std::size_t whole = last == std::string_view::npos ? 0 : last + 1;
            if (!ForEachLineOf(text.substr(0, whole), line)) return LinesRead::Stopped;
            begun.assign(text.substr(whole));
        }
        return begun.empty() || line(begun) ? LinesRead::Read : LinesRead::Stopped;
    } catch (const std::bad_alloc&) {
        return LinesRead::Unreadable;
    }
}

LinesRead ForEachLineBackwardOf(platform::InputFile& file, std::uint64_t begin, std::uint64_t end,
                                const std::function<bool(std::string_view line)>& line) {
    if (end <= begin) return LinesRead::Read;
    try {
        // The block just read, then the start of the line the later blocks
        // hold the rest of (what precedes their first LF).
        std::string text;
        std::string rest;
        for (std::uint64_t at = end; at > begin;) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(at - begin, kReadBlock));
            at -= count;
            text.resize(count);
            if (!file.Seek(at) || !file.ReadExact(text.data(), count)) return LinesRead::Unreadable;
            text += rest;
            // Before the block's first LF a line runs on from the block
            // before, unless the range starts here.
            std::size_t first = 0;
            if (at > begin) {
                const std::size_t lf = text.find('\n');
                // With no LF, or one only at the very end, the text is still a single line that
                // may start in an earlier block, so all of it is carried over.
                if (lf == std::string::npos || lf + 1 == text.size()) {
                    rest.swap(text);
                    continue;
                }
                first = lf + 1;
            }
            for (std::size_t stop = text.size(); stop > first;) {
                // The line's own LF is at stop - 1, so the search starts before it: in "a\nb\n"
                // with stop 4 it finds index 1, and the line is "b\n".
                const std::size_t lf = stop >= 2 ? text.rfind('\n', stop - 2) : std::string::npos;
                const std::size_t start = lf == std::string::npos || lf + 1 < first ? first : lf + 1;
                if (!line(std::string_view(text).substr(start, stop - start))) return LinesRead::Stopped;
                stop = start;
            }
            // The part before first ends a line begun in the block before; the swap hands it over
            // without a copy.
            text.resize(first);
            rest.swap(text);
        }
        return LinesRead::Read;
    } catch (const std::bad_alloc&) {
        return LinesRead::Unreadable;
    }
}

}  // namespace vt4
