// The embedded movie list (resource 106): the movies it names, their names'
// rule and their size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt4 {

struct MovieEntry {
    int resourceId = 0;
    std::string fileName;  // UTF-8, at most 259 bytes
    std::string digest;    // at most 79 characters
};

// The rows of a movie list text, split at LF, each read as a decimal id and
// two blank-separated words of at most 259 and 79 characters. Rows that do
// not yield all three, or whose file name is no plain file name, are skipped.
std::vector<MovieEntry> ParseMovieList(std::string_view text);
// The embedded movie list; empty when it is missing.
std::vector<MovieEntry> LoadMovieList();
// The sum of the movies' resource sizes in bytes; a missing one counts 0.
std::uint64_t MovieSizeBytes(const std::vector<MovieEntry>& movies);
// Whole mebibytes, rounded down, as the plan and the window show them.
inline std::uint64_t MovieSizeMebibytes(std::uint64_t bytes) { return bytes / 1048576; }

// A name that stays inside the movie folder: not empty, not "." or "..", and
// without '/', '\', ':' or a control character below 0x20. The UTF-8 form
// must also pass IsAllowedPathComponent: no device name, no dot or blank at
// its end; nor may it be a name the patch keeps for its own files
// (IsReservedName).
bool IsPlainMovieName(std::string_view name);
bool IsPlainMovieName(std::wstring_view name);

}  // namespace vt4
