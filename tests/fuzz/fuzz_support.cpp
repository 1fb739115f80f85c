#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "core/runlog.h"
#include "core/text.h"

namespace vt4::fuzz {
namespace {

namespace fs = std::filesystem;

void RemoveScratch();

const fs::path& Root() {
    static const fs::path root = [] {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "vt4fuzz-%08x", static_cast<unsigned>(random()));
            const fs::path candidate = (error ? fs::path("/tmp") : base) / name;
            // A folder that exists already belongs to someone else.
            if (fs::create_directory(candidate, error) && !error) {
                std::atexit(RemoveScratch);
                return candidate;
            }
        }
        std::fprintf(stderr, "fuzz: no scratch folder could be made\n");
        std::abort();
    }();
    return root;
}

void RemoveScratch() {
    std::error_code error;
    fs::remove_all(Root(), error);
}

int DropMessage(const wchar_t*) { return 0; }

}  // namespace

std::string ScratchRoot() { return Root().string(); }

std::wstring ScratchPath(const std::string& relative) {
    return Utf8ToWide(relative.empty() ? Root().string() : (Root() / relative).string());
}

void ClearScratch() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root(), error)) fs::remove_all(entry.path(), error);
}

void WriteScratchFile(const std::string& relative, const std::string& bytes) {
    const fs::path path = Root() / relative;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz: could not write %s\n", path.c_str());
        std::abort();
    }
}

bool ReadScratchFile(const std::string& relative, std::string& bytes) {
    std::ifstream in(Root() / relative, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::pair<std::string, std::string>> ScratchFiles(const std::string& relative) {
    std::vector<std::pair<std::string, std::string>> files;
    const fs::path folder = Root() / relative;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::string bytes;
        const std::string name = it->path().lexically_relative(folder).generic_string();
        ReadScratchFile((fs::path(relative) / name).string(), bytes);
        files.emplace_back(name, std::move(bytes));
    }
    std::sort(files.begin(), files.end());
    return files;
}

void SilenceRunLog() {
    // Bound for the rest of the process.
    static SinkEvents quiet(DropMessage);
    static const RunEventsScope scope(&quiet);
}

std::uint8_t FuzzInput::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

std::uint32_t FuzzInput::Number(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return value;
}

std::string FuzzInput::Line() {
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
    std::string line(reinterpret_cast<const char*>(data_) + start, pos_ - start);
    if (pos_ < size_) ++pos_;
    return line;
}

std::string FuzzInput::Block() {
    const std::size_t length = Number(2);
    const std::size_t take = std::min(length, size_ - pos_);
    std::string block(reinterpret_cast<const char*>(data_) + pos_, take);
    pos_ += take;
    return block;
}

std::string FuzzInput::Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return rest;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines = SplitAtLf(text);
    for (std::string& line : lines)
        while (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

bool IsSubsequence(const std::vector<std::string>& needles, const std::vector<std::string>& haystack) {
    std::size_t at = 0;
    for (const std::string& needle : needles) {
        while (at < haystack.size() && haystack[at] != needle) ++at;
        if (at == haystack.size()) return false;
        ++at;
    }
    return true;
}

void PropertyFailed(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

std::string VdfQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace vt4::fuzz
