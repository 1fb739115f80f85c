#include "media/texture_list.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_lines.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/streams.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// The list is written in pieces of this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

std::uint64_t PathHash(std::wstring_view path) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the characters
    for (const wchar_t c : path) {
        hash ^= static_cast<std::uint64_t>(c);
        hash *= 1099511628211ull;
    }
    // A final mix, so that paths differing near their end spread too.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

std::uint32_t ShortPathHash(std::wstring_view path) { return static_cast<std::uint32_t>(PathHash(path) >> 32); }

// Calls `line` with every line of the file at `path` (ForEachLineOf, LF
// included), read block by block. False when it cannot be opened or read to
// its end.
bool ForEachFileLine(const std::wstring& path, const std::function<void(std::string_view)>& line) {
    platform::InputFile file;
    std::uint64_t size = 0;
    if (!file.Open(path) || !file.Size(size)) return false;
    return ForEachLineOf(file, size, [&line](std::string_view text) {
               line(text);
               return true;
           }) == LinesRead::Read;
}

// The path a line of the list names, when it passes the path rule: the
// relative path with backslashes. A blank line and a comment name none.
bool ListedPath(std::string_view line, std::wstring& relative) {
    std::string path = Trim(line);
    if (path.empty() || path[0] == '#') return false;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!IsAllowedTexturePath(path)) return false;
    relative = TextureRelativePath(path);
    return true;
}

}  // namespace

bool ForEachListedTexture(const std::wstring& gameDir, const std::function<void(const std::wstring&)>& each) {
    const std::wstring listPath = JoinPath(gameDir, TextureListName);
    // Paths are one when they match as Windows (and the POSIX layer) match
    // names, without regard to ASCII letter case: a second spelling names
    // the same file, which may be the user's own by then. The first reading
    // only finds the candidates for a repeat, since the second tells one
    // exactly: 32 bits of each path's hash do (two paths of 100,000 meet by
    // chance about once, and such a pair only keeps its two paths in
    // memory), in a deque, which grows by blocks and never holds two copies.
    std::deque<std::uint32_t> hashes;
    std::wstring relative;
    if (!ForEachFileLine(listPath, [&](std::string_view line) {
            if (ListedPath(line, relative)) hashes.push_back(ShortPathHash(AsciiLower(relative)));
        }))
        return false;
    std::sort(hashes.begin(), hashes.end());
    std::vector<std::uint32_t> repeated;
    for (std::size_t i = 1; i < hashes.size(); ++i)
        if (hashes[i] == hashes[i - 1] && (repeated.empty() || repeated.back() != hashes[i]))
            repeated.push_back(hashes[i]);
    hashes = std::deque<std::uint32_t>();

    // Only the paths of a repeated hash are held, to tell a path listed again
    // from another of the same hash.
    std::set<std::wstring> seen;
    return ForEachFileLine(listPath, [&](std::string_view line) {
        if (!ListedPath(line, relative)) return;
        std::wstring folded = AsciiLower(relative);
        if (std::binary_search(repeated.begin(), repeated.end(), ShortPathHash(folded)) &&
            !seen.insert(std::move(folded)).second)
            return;
        each(relative);
    });
}

bool ReadTextureList(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths) {
    return ForEachListedTexture(gameDir, [&](const std::wstring& relative) { relativePaths.push_back(relative); });
}

bool ReadableTextureList(const std::wstring& gameDir, bool& hasBytes) {
    hasBytes = false;
    return ForEachFileLine(JoinPath(gameDir, TextureListName), [&](std::string_view) { hasBytes = true; });
}

// ---- Writing -------------------------------------------------------------------------

TextureListWriter::~TextureListWriter() { Abandon(); }

bool TextureListWriter::Begin(const GameFolder& folder, const TextureBundle& bundle) {
    Abandon();
    folder_ = &folder;
    failed_ = false;
    buffered_ = "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle " + bundle.bundleId +
                "; uninstall removes these files\r\n";
    // Created new beside the list, relative to the held game folder: a
    // leftover of a run that was cut short, or a link planted under the new
    // name, must not receive the lines.
    if (!folder.CreateReplacement(TextureListName, file_)) failed_ = true;
    return !failed_;
}

bool TextureListWriter::WriteBuffered() {
    if (!failed_ && !buffered_.empty() && !file_.Write(buffered_.data(), buffered_.size())) failed_ = true;
    buffered_.clear();
    return !failed_;
}

bool TextureListWriter::Add(const std::wstring& relativePath) {
    if (failed_ || !file_.IsOpen()) return false;
    buffered_.append(WideToUtf8(relativePath)).append("\r\n");
    return buffered_.size() < kBlockBytes || WriteBuffered();
}

bool TextureListWriter::Commit() {
    if (!folder_ || !file_.IsOpen()) return false;
    if (!WriteBuffered() || !file_.FlushAndClose()) {
        Abandon();
        return false;
    }
    // Noted as replaced, then moved onto the list, as every state file: a
    // link planted at the list's name goes itself, and the file it leads to
    // is never written. A move whose flush failed has still taken place; any
    // other failure removes the new file.
    const bool made = static_cast<bool>(folder_->PutReplacement(TextureListName));
    folder_ = nullptr;
    buffered_.clear();
    return made;
}

void TextureListWriter::Abandon() noexcept {
    if (!folder_) return;
    try {
        if (file_.IsOpen()) file_.Close();
        folder_->RemoveOwn(std::wstring(TextureListName) + NewSuffix);
    } catch (...) {
        // An allocation failure while giving up must not end the program;
        // the next run removes the leftover new file.
    }
    folder_ = nullptr;
    buffered_.clear();
}

bool WriteTextureList(const GameFolder& folder, const TextureBundle& bundle,
                      const std::vector<std::wstring>& relativePaths) {
    TextureListWriter writer;
    if (!writer.Begin(folder, bundle)) return false;
    for (const std::wstring& path : relativePaths)
        if (!writer.Add(path)) return false;
    return writer.Commit();
}

// ---- Matching paths ------------------------------------------------------------------

void TexturePathHashes::Add(const std::wstring& relativePath) { hashes_.push_back(PathHash(AsciiLower(relativePath))); }

void TexturePathHashes::Seal() {
    std::sort(hashes_.begin(), hashes_.end());
    hashes_.erase(std::unique(hashes_.begin(), hashes_.end()), hashes_.end());
    hashes_.shrink_to_fit();
}

bool TexturePathHashes::Contains(const std::wstring& relativePath) const {
    return std::binary_search(hashes_.begin(), hashes_.end(), PathHash(AsciiLower(relativePath)));
}

}  // namespace vt4
