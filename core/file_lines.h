// Text read line by line: from memory, or from a file a block at a time, so
// that only a line that runs on from one block into the next is held however
// long the file (the run journal, the installed texture list).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/streams.h"

namespace vt4 {

// Hands `line` each line of `text` with its LF, and last what follows the
// last LF, when anything does; false when `line` returned false.
bool ForEachLineOf(std::string_view text, const std::function<bool(std::string_view line)>& line);

enum class LinesRead { Read, Unreadable, Stopped };

// The same for the first `size` bytes of `file`, read a block at a time: a
// line that runs on into the next block is put together first. Stopped when
// `line` returned false; Unreadable when a read failed or memory for a line
// could not be had.
LinesRead ForEachLineOf(platform::InputFile& file, std::uint64_t size,
                        const std::function<bool(std::string_view line)>& line);

// The lines of the bytes `begin` to `end` of `file`, last first, each with its
// LF, read a block at a time from the end: only a line that runs on from one
// block into the one before is held. `begin` is where a line starts and
// `end` where one ends (what precedes `end` is an LF, or nothing). Stopped
// when `line` returned false; Unreadable when a read failed or memory for a
// line could not be had.
LinesRead ForEachLineBackwardOf(platform::InputFile& file, std::uint64_t begin, std::uint64_t end,
                                const std::function<bool(std::string_view line)>& line);

}  // namespace vt4
