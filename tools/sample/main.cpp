// vt4sample: makes the sample release.
//   vt4sample payload <folder> [--full-size]   the payload folder the build embeds
//   vt4sample game <folder>                    a fresh game folder of the supported release
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sample/sample_release.h"

namespace fs = std::filesystem;
using vt4::sample::Bytes;

namespace {

std::string Sha256Hex(const Bytes& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr)) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

bool Write(const fs::path& path, const void* data, std::size_t size) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::fprintf(stderr, "vt4sample: could not write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

bool Write(const fs::path& path, const Bytes& bytes) { return Write(path, bytes.data(), bytes.size()); }
bool Write(const fs::path& path, const std::string& text) { return Write(path, text.data(), text.size()); }

int MakeGame(const fs::path& folder) {
    if (fs::exists(folder) && !fs::is_empty(folder)) {
        std::fprintf(stderr, "vt4sample: %s exists and is not empty\n", folder.string().c_str());
        return 1;
    }
    for (const auto& file : vt4::sample::GameFiles())
        if (!Write(folder / file.path, file.bytes)) return 1;
    std::printf("sample game folder: %s\n", folder.string().c_str());
    return 0;
}

int MakePayload(const fs::path& folder, bool fullSize) {
    std::vector<std::string> coreDigests;
    for (const auto& file : vt4::sample::CoreFiles()) coreDigests.push_back(Sha256Hex(file.bytes));
    bool ok = Write(folder / "supported-exe.sha256", coreDigests.at(0) + "  VT4Hire.exe\n") &&
              Write(folder / "core-manifest.txt", vt4::sample::CoreManifest(coreDigests)) &&
              Write(folder / "dinput.dll", vt4::sample::ProxyDll("dinput.dll", vt4::sample::DinputSize)) &&
              Write(folder / "ddraw.dll", vt4::sample::ProxyDll("ddraw.dll", vt4::sample::DdrawSize));
    const auto movies = vt4::sample::Movies(fullSize);
    std::vector<std::string> movieDigests;
    for (std::size_t i = 0; ok && i < movies.size(); ++i) {
        const Bytes bytes = vt4::sample::MovieBytes(i, movies[i].size);
        movieDigests.push_back(Sha256Hex(bytes));
        ok = Write(folder / "movies" / movies[i].fileName, bytes);
    }
    ok = ok && Write(folder / "movies.txt", vt4::sample::MovieList(movies, movieDigests));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "game") == 0 && argc == 3) return MakeGame(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "payload") == 0) {
        const bool full = argc == 4 && std::strcmp(argv[3], "--full-size") == 0;
        if (argc == 3 || full) return MakePayload(argv[2], full);
    }
    std::fprintf(stderr,
                 "usage: vt4sample game <folder>\n"
                 "       vt4sample payload <folder> [--full-size]\n");
    return 64;
}
