// The embedded upscaled movies and their folder "vt4patch-hd".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/install_record.h"
#include "core/change_log.h"
#include "core/game_folder.h"
#include "media/movie_list.h"

namespace vt4 {

class GameFolder;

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
