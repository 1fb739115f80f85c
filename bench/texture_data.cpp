// Writes texture-like files for the texture benchmark: the source folder of a
// bundle, in vt4patch-hd-textures/ and vt4patch-hd-normals/.
//   vt4bench_texture_data <folder> <files> <MiB>
// Most files hold a slowly changing high half and a noisy low half of every
// byte, about 2:1 under LZMS; every 40th file is noise (the bundle stores it
// as it is) and two of every 50 repeat earlier files (copy entries). The sizes
// vary around the mean and add up to exactly <MiB> MiB. Contents depend only
// on the file's number, so the same arguments give the same files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

void Fill(std::vector<unsigned char>& out, std::uint32_t seed, bool noise) {
    std::uint32_t state = Mix(seed) | 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = noise ? static_cast<unsigned char>(state >> 24)
                       : static_cast<unsigned char>(((i / 256 + seed) << 4) | ((state >> 28) & 0x0F));
    }
}

std::string PathOf(std::uint32_t i) {
    const char* folder = i % 4 == 3 ? "vt4patch-hd-normals" : "vt4patch-hd-textures";
    char name[64];
    std::snprintf(name, sizeof name, "%s/set%02u/tex%05u.dds", folder, i % 37, i);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vt4bench_texture_data <folder> <files> <MiB>\n");
        return 64;
    }
    const fs::path folder = argv[1];
    const std::uint32_t files = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const std::uint64_t total = std::strtoull(argv[3], nullptr, 10) << 20;
    if (files < 2 || total < files) {
        std::fprintf(stderr, "vt4bench_texture_data: need at least 2 files and a byte for each\n");
        return 64;
    }
    // Pairs of sizes around the mean that add up to twice the mean; the last
    // file takes what is left. Repeats come in pairs too (files 48 and 49 of
    // every 50 repeat files 46 and 47, which are no repeats), so the sum holds.
    const std::uint64_t mean = total / files;
    auto sizeOf = [mean](std::uint32_t key) {
        const std::uint64_t offset = Mix(key / 2 + 7) % (mean / 2 + 1);
        return key % 2 == 0 ? mean / 2 + offset : mean + mean / 2 - offset;
    };
    std::vector<unsigned char> bytes;
    std::uint64_t written = 0;
    for (std::uint32_t i = 0; i < files; ++i) {
        const bool repeat = i >= 50 && i % 50 >= 48;
        const std::uint32_t source = repeat ? i - 2 : i;
        const std::uint64_t size = i + 1 == files ? total - written : sizeOf(source);
        bytes.resize(static_cast<std::size_t>(size));
        Fill(bytes, source, source % 40 == 39);
        const fs::path path = folder / PathOf(i);
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "vt4bench_texture_data: could not write %s\n", path.string().c_str());
            return 1;
        }
        written += size;
    }
    std::printf("%u files, %llu bytes in %s\n", files, static_cast<unsigned long long>(written),
                folder.string().c_str());
    return 0;
}
