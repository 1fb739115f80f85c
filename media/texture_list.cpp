#include "media/texture_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_lines.h"
#include "core/game_folder.h"
#include "core/name_keys.h"
#include "core/paths.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/streams.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// The list is written in pieces of this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

// The keys of the listed paths that one reading holds at most: about a
// megabyte, however long the list.
constexpr std::size_t kKeysAtOnce = std::size_t{1} << 18;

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

// The path a line of the list names, when it passes the path rule: in
// UTF-8 with forward slashes. A blank line and a comment name none.
bool ListedPath(std::string_view line, std::string& path) {
    path = Trim(line);
    if (path.empty() || path[0] == '#') return false;
    std::replace(path.begin(), path.end(), '\\', '/');
    return IsAllowedTexturePath(path);
}

// 32 bits of the key of a listed path folded as Windows matches names.
std::uint32_t ShortKey(const std::string& path) { return static_cast<std::uint32_t>(NameKey(AsciiLower(path)) >> 32); }

// The short keys that more than one listed path has, in sorted order: each
// one a candidate for a path listed again, which the caller tells exactly.
// The list is read as often as it takes to hold at most kKeysAtOnce keys at a
// time, each reading taking the keys of one range: when a reading has too
// many, the upper part of its range is left to the next one.
bool RepeatedKeys(const std::wstring& listPath, std::vector<std::uint32_t>& repeated) {
    constexpr std::uint64_t kEnd = std::uint64_t{1} << 32;
    std::vector<std::uint32_t> keys, again;
    std::string path;
    // Sorted, each key once; the keys met more than once go to `again`.
    const auto compact = [&] {
        std::sort(keys.begin(), keys.end());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (kept > 0 && keys[kept - 1] == keys[i]) {
                if (again.empty() || again.back() != keys[i]) again.push_back(keys[i]);
            } else {
                keys[kept++] = keys[i];
            }
        }
        keys.resize(kept);
    };
    for (std::uint64_t from = 0; from < kEnd;) {
        std::uint64_t to = kEnd;
        keys.clear();
        again.clear();
        const bool read = ForEachFileLine(listPath, [&](std::string_view line) {
            if (!ListedPath(line, path)) return;
            const std::uint32_t key = ShortKey(path);
            if (key < from || key >= to) return;
            keys.push_back(key);
            if (keys.size() < kKeysAtOnce) return;
            compact();
            if (keys.size() <= kKeysAtOnce / 2) return;
            // The keys are distinct now, so the range shrinks past `from`.
            to = keys[kKeysAtOnce / 2];
            keys.resize(kKeysAtOnce / 2);
            again.erase(std::remove_if(again.begin(), again.end(), [&](std::uint32_t k) { return k >= to; }),
                        again.end());
        });
        if (!read) return false;
        compact();
        // `again` may have come out of order across compactions.
        std::sort(again.begin(), again.end());
        again.erase(std::unique(again.begin(), again.end()), again.end());
        repeated.insert(repeated.end(), again.begin(), again.end());
        from = to;
    }
    return true;
}

}  // namespace

bool ForEachListedTexture(const std::wstring& gameDir, const std::function<void(const std::wstring&)>& each) {
    const std::wstring listPath = JoinPath(gameDir, TextureListName);
    // Paths are one when they match as Windows (and the POSIX layer) match
    // names, without regard to ASCII letter case: a second spelling names
    // the same file, which may be the user's own by then. Only the paths of a
    // key that more than one path has are held, to tell a path listed again
    // from another of the same key; two paths of 100,000 meet so by chance
    // about once.
    std::vector<std::uint32_t> repeated;
    if (!RepeatedKeys(listPath, repeated)) return false;
    NameSet seen;
    std::string path;
    return ForEachFileLine(listPath, [&](std::string_view line) {
        if (!ListedPath(line, path)) return;
        if (std::binary_search(repeated.begin(), repeated.end(), ShortKey(path)) && !seen.Add(AsciiLower(path))) return;
        each(TextureRelativePath(path));
    });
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

// ---- Matching paths ------------------------------------------------------------------

void TexturePathSet::Add(const std::wstring& relativePath) { paths_.Add(WideToUtf8(AsciiLower(relativePath))); }

bool TexturePathSet::Contains(const std::wstring& relativePath) const {
    return paths_.Holds(WideToUtf8(AsciiLower(relativePath)));
}

}  // namespace vt4
