// The lines an install run prints about the movies before it changes anything.
#include "media/movie_plan.h"

#include "core/runlog.h"
#include "platform/display_path.h"

namespace vt4 {

void PrintMovieStatus(const std::vector<MovieEntry>& movies, bool moviesOn) {
    if (movies.empty()) {
        LogPrint(L"Upscaled movies: not included in this build\n");
        return;
    }
    LogPrint(L"Upscaled movies: %ls\n", moviesOn ? L"on" : L"off");
}

void PrintMoviePlan(const std::vector<MovieEntry>& movies, bool moviesOn, const InstallRecord& previous) {
    // A build without movies leaves the installed ones alone, so it announces
    // neither an install nor a removal.
    if (movies.empty()) return;
    if (moviesOn) {
        const unsigned long long mebibytes = MovieSizeMebibytes(MovieSizeBytes(movies));
        LogPrint(L"  - install %zu upscaled movies in %ls (%llu MB)\n", movies.size(),
                 platform::DisplayPath(std::wstring(MovieFolderName) + L"\\").c_str(), mebibytes);
        return;
    }
    const auto it = previous.find(record_key::HdMovies);
    if (it != previous.end() && it->second == "1")
        LogPrint(L"  - remove the upscaled movies from %ls\n",
                 platform::DisplayPath(std::wstring(MovieFolderName) + L"\\").c_str());
}

}  // namespace vt4
