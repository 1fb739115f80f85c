// The lines an install run prints about the movies before it changes anything.
#pragma once

#include <vector>

#include "core/install_record.h"
#include "media/movie_list.h"

namespace vt4 {

// The install run's status line and plan line for the movies.
void PrintMovieStatus(const std::vector<MovieEntry>& movies, bool moviesOn);
void PrintMoviePlan(const std::vector<MovieEntry>& movies, bool moviesOn, const InstallRecord& previous);

}  // namespace vt4
