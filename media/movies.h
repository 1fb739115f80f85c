// The embedded upscaled movies and their folder "vt4patch-hd".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/install_record.h"
#include "core/change_log.h"
#include "core/game_folder.h"

namespace vt4 {

class GameFolder;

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

// The install run's status line and plan line for the movies.
void PrintMovieStatus(const std::vector<MovieEntry>& movies, bool moviesOn);
void PrintMoviePlan(const std::vector<MovieEntry>& movies, bool moviesOn, const InstallRecord& previous);

// The movie step of an install run. Fills the new record's movie entries.
// Every change goes through `folder`, which notes it first; a recorded movie
// that changed since is set aside before it is written anew. On failure it
// has printed its error; the run rolls back what was noted.
bool ApplyMovies(const GameFolder& folder, const std::vector<MovieEntry>& movies, bool moviesOn,
                 const InstallRecord& previous, InstallRecord& record);

// Deletes the recorded movies that still match, and the folder when the
// entries say the patch made it, each through `folder`: a name reached
// through a link, or a file of more than one name, is left alone with a
// warning. When the folder notes its changes (an update) each movie is set
// aside instead, moved to its name with TextureAsideSuffix, so that a run
// failing later puts it back; the run deletes it once it has succeeded, and
// the folder stays until then. A movie that could not be removed or set
// aside is named in a warning, and its entry goes to `stays` (with
// "hd_dir_created" when the entries hold it): it is still the patch's. True
// when none stays.
bool RemoveRecordedMovies(const GameFolder& folder, const InstallRecord& entries, InstallRecord* stays = nullptr);
// The same on a game folder opened for it, its changes noted in `setAside`
// when given.
bool RemoveRecordedMovies(const std::wstring& gameDir, const InstallRecord& entries, ChangeLog* setAside = nullptr,
                          InstallRecord* stays = nullptr);

}  // namespace vt4
