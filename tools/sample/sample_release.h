// The deterministic sample release: a game folder of the supported release and
// the payload the program embeds, made from fixed seeds so that every build
// makes the same bytes. Used by the vt4sample tool and by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt4::sample {

using Bytes = std::vector<unsigned char>;

struct File {
    std::string path;  // relative, "/" between folders
    Bytes bytes;
};

// The 32 core files of the game, VT4Hire.exe first, as the manifest lists them.
std::vector<File> CoreFiles();
// A fresh game folder: the core files, Assets/Binaries/imagehlp.dll and a stock
// options.ini.
std::vector<File> GameFiles();

inline constexpr std::size_t MovieCount = 21;
struct Movie {
    int resourceId;
    std::string fileName;
    std::uint64_t size;
};
// The 21 movies; with `fullSize` they have the real release's sizes
// (278,976,750 bytes together), else small ones.
std::vector<Movie> Movies(bool fullSize);
// The bytes of movie `index` (0-based) at `size`.
Bytes MovieBytes(std::size_t index, std::uint64_t size);

inline constexpr std::size_t DinputSize = 355840;
inline constexpr std::size_t DdrawSize = 540160;
Bytes ProxyDll(const std::string& name, std::size_t size);

// "<digest> *<path>" lines after a six-line comment header.
std::string CoreManifest(const std::vector<std::string>& digests);
// "<id> <name> <digest>" rows separated by LF.
std::string MovieList(const std::vector<Movie>& movies, const std::vector<std::string>& digests);

}  // namespace vt4::sample
