// The movie list: every row taken names a file that stays in the movie
// folder, within the list's field widths.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "media/movies.h"

using namespace vt4;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<MovieEntry> movies = ParseMovieList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const MovieEntry& movie : movies) {
        VT4_FUZZ_REQUIRE(IsPlainMovieName(movie.fileName));
        VT4_FUZZ_REQUIRE(movie.fileName.size() <= 259 && !movie.digest.empty() && movie.digest.size() <= 79);
        VT4_FUZZ_REQUIRE(movie.fileName.find('\0') == std::string::npos);
    }
    return 0;
}
