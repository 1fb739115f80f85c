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
// Each change is reported to `changes` first. On failure it has printed its
// error; the run rolls back what was reported.
bool ApplyMovies(const std::wstring& gameDir, const std::vector<MovieEntry>& movies, bool moviesOn,
                 const InstallRecord& previous, ChangeLog& changes, InstallRecord& record);

// Deletes the recorded movies that still match, and the folder when the
// entries say the patch made it. With `setAside` (an update) each movie is
// reported to it and moved to its name with TextureAsideSuffix instead, so
// that a run failing later puts it back; the run deletes it once it has
// succeeded, and the folder stays until then. A movie that could not be
// removed or set aside is named in a warning, and its entry goes to `stays`
// (with "hd_dir_created" when the entries hold it): it is still the patch's.
// True when none stays.
bool RemoveRecordedMovies(const std::wstring& gameDir, const InstallRecord& entries, ChangeLog* setAside = nullptr,
                          InstallRecord* stays = nullptr);
// The same through `folder`, the game folder a run holds, for a run that
// keeps no change log (the uninstall): each recorded movie that still matches
// is found below the held folder without following a link and deleted
// relative to the folder that holds it; a name refused (a link, the movie
// folder a link) is left alone with a warning and is not the patch's.
bool RemoveRecordedMovies(const GameFolder& folder, const InstallRecord& entries, InstallRecord* stays);

}  // namespace vt4
