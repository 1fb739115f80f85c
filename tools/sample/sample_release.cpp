#include "tools/sample/sample_release.h"

#include <array>

namespace vt4::sample {
namespace {

// splitmix64: a small, fixed generator so that the bytes never change.
struct Random {
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

std::uint64_t Seed(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

Bytes Noise(const std::string& name, std::size_t size, const std::string& head) {
    Bytes out(size);
    Random r(Seed(name));
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t v = r.Next();
        for (int b = 0; b < 8; ++b) out[i + b] = static_cast<unsigned char>(v >> (8 * b));
    }
    for (std::uint64_t v = r.Next(); i < size; ++i, v >>= 8) out[i] = static_cast<unsigned char>(v);
    for (std::size_t k = 0; k < head.size() && k < size; ++k) out[k] = static_cast<unsigned char>(head[k]);
    return out;
}

std::string HeadFor(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    if (ext == ".exe" || ext == ".dll") return "MZ";
    return "VT4" + path + "\n";
}

struct CoreFile {
    const char* path;
    std::size_t size;
};

// VT4Hire.exe and 31 more; three of them in Assets/Binaries.
constexpr std::array<CoreFile, 32> kCoreFiles = {{
    {"VT4Hire.exe", 460800},
    {"VT4Engine.dll", 155648},
    {"VT4Core.dll", 77824},
    {"VT4Audio.dll", 24576},
    {"VT4Net.dll", 34816},
    {"VT4Script.dll", 51200},
    {"VT4Data.dll", 21504},
    {"VT4Pack.dll", 14336},
    {"VT4Movie.dll", 46464},
    {"VT4Mixer.dll", 89088},
    {"VT4Image.dll", 93184},
    {"VT4Lib.dll", 100365},
    {"VT4Runtime.dll", 66573},
    {"VT4Lobby.dll", 5376},
    {"VT4Lang.dll", 18432},
    {"Content.vt4pak", 131072},
    {"Shell.vt4pak", 65536},
    {"Sounds.vt4pak", 98304},
    {"Textures.vt4pak", 114688},
    {"Mission.vt4pak", 81920},
    {"Rigs.vt4pak", 57344},
    {"Weapons.vt4pak", 16384},
    {"Fonts.vt4pak", 12288},
    {"Video.vt4pak", 32768},
    {"Campaign.vt4pak", 49152},
    {"Multiplayer.vt4pak", 40960},
    {"Readme.txt", 4608},
    {"License.txt", 2304},
    {"vt4hire.ico", 559},
    {"Assets/Binaries/vt4shell.dll", 28672},
    {"Assets/Binaries/vt4render.dll", 69632},
    {"Assets/Binaries/vt4input.dll", 11264},
}};

// The game's own settings as shipped, Windows text with CR LF.
const char kStockOptions[] =
    "[graphics options]\r\n"
    "videodriverindex=1\r\n"
    "detailtexture=false\r\n"
    "multitexture=true\r\n"
    "lightmaps=false\r\n"
    "culturals=true\r\n"
    "footsteps=true\r\n"
    "missionmusic=true\r\n"
    "noblend=false\r\n"
    "antialias=false\r\n"
    "vertexlighting=true\r\n"
    "simplelighting=true\r\n"
    "mipbias=0\r\n"
    "shadowmode=1\r\n"
    "fontsmall=-2\r\n"
    "fontmedium=-2\r\n"
    "fontlarge=-2\r\n"
    "fontlarge2=-2\r\n"
    "fontlarge3=-2\r\n"
    "screenwidth=800\r\n"
    "screenheight=600\r\n"
    "bitdepth=16\r\n"
    "fancywater=false\r\n"
    "movietextures=true\r\n"
    "maxlights=4\r\n"
    "compositing=1\r\n"
    "effectlod=1.000000\r\n"
    "lod=-15000.000000\r\n"
    "loadradius=2\r\n"
    "hidesky=false\r\n"
    "useextendedvisibility=0\r\n"
    "\r\n"
    "[sound options]\r\n"
    "lowendsound=false\r\n"
    "radius=1.000000\r\n"
    "hardwaremixing=false\r\n"
    "\r\n"
    "[special commands]\r\n"
    "killgame=false\r\n"
    "autotorsocenter=2\r\n"
    "huddamagemode=true\r\n"
    "hudtargetdamagemode=true\r\n"
    "\r\n"
    "[network options]\r\n"
    "connectiontype=lan\r\n"
    "connectionspeed=100000\r\n"
    "packetsize=472\r\n"
    "DefaultConnection=LAN\r\n";

constexpr std::array<const char*, MovieCount> kMovieNames = {{
    "intro.mp4",         "logo_studio.mp4",   "logo_publisher.mp4", "credits.mp4",       "op01_briefing.mp4",
    "op01_outro.mp4",    "op02_briefing.mp4", "op02_outro.mp4",     "op03_briefing.mp4", "op03_outro.mp4",
    "op04_briefing.mp4", "op04_outro.mp4",    "op05_briefing.mp4",  "op05_outro.mp4",    "op06_briefing.mp4",
    "op06_outro.mp4",    "finale_win.mp4",    "finale_loss.mp4",    "hq_arrival.mp4",    "hq_lance.mp4",
    "tutorial.mp4",
}};

// The real release's movie sizes: 4,209 to 67,192,626 bytes, 278,976,750 together.
constexpr std::array<std::uint64_t, MovieCount> kFullSizes = {{
    67192626, 4209,     9437184, 23068672, 14680064, 8388608,  15728640, 7340032, 16777216, 6291456, 12582912,
    7864320,  13631488, 5767168, 11534336, 6815744,  20971520, 9961472,  5242880, 4718592,  0,  // last: the rest
}};

}  // namespace

std::vector<File> CoreFiles() {
    std::vector<File> files;
    files.reserve(kCoreFiles.size());
    for (const CoreFile& f : kCoreFiles) files.push_back({f.path, Noise(f.path, f.size, HeadFor(f.path))});
    return files;
}

std::vector<File> GameFiles() {
    std::vector<File> files = CoreFiles();
    const std::string lib = "Assets/Binaries/imagehlp.dll";
    files.push_back({lib, Noise(lib, 30720, "MZ")});
    const std::string options(kStockOptions);
    files.push_back({"options.ini", Bytes(options.begin(), options.end())});
    return files;
}

std::vector<Movie> Movies(bool fullSize) {
    std::vector<Movie> movies;
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < MovieCount; ++i) {
        std::uint64_t size = kFullSizes[i];
        if (i + 1 == MovieCount) size = 278976750ull - used;
        used += size;
        if (!fullSize) size = 4209 + size / 4096;  // 4 KB to 20 KB
        movies.push_back({1000 + static_cast<int>(i), kMovieNames[i], size});
    }
    return movies;
}

Bytes MovieBytes(std::size_t index, std::uint64_t size) {
    return Noise(std::string("movie:") + kMovieNames[index], static_cast<std::size_t>(size),
                 std::string("\0\0\0\x18"
                             "ftypmp42",
                             12));
}

Bytes ProxyDll(const std::string& name, std::size_t size) { return Noise("proxy:" + name, size, "MZ"); }

std::string CoreManifest(const std::vector<std::string>& digests) {
    const auto files = CoreFiles();
    std::string text =
        "# Vanteon 4: Hirelings core manifest\n"
        "# release 3.1c, file version 51.03.01.0030\n"
        "# VT4Hire.exe " +
        digests.at(0) +
        "\n"
        "# SHA-256 of every core file, relative to the game folder\n"
        "# format: <sha256> *<path>\n"
        "# sample release made by vt4sample\n";
    for (std::size_t i = 0; i < files.size(); ++i) text += digests.at(i) + " *" + files[i].path + "\n";
    return text;
}

std::string MovieList(const std::vector<Movie>& movies, const std::vector<std::string>& digests) {
    std::string text;
    for (std::size_t i = 0; i < movies.size(); ++i) {
        if (i) text += "\n";
        text += std::to_string(movies[i].resourceId) + " " + movies[i].fileName + " " + digests.at(i);
    }
    return text;
}

}  // namespace vt4::sample
