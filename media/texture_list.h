// The installed texture list "vt4patch-textures.txt": the only memory of which
// files belong to the installed textures; their removal through it is
// media/texture_removal.h. The list is read and written as a stream, so that
// memory stays flat however many files it names.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/name_keys.h"
#include "media/texture_bundle.h"
#include "media/texture_extract.h"
#include "platform/new_files.h"

namespace vt4 {

class GameFolder;

// Writes the list as the extraction names its files: a comment line naming
// the bundle, then each relative path, CR LF after every line. It goes to a
// new file beside the list's name, made through the game folder
// (GameFolder::CreateReplacement: whatever was left at that name, a link
// included, goes itself first and is never followed), and Commit flushes it,
// notes the list as replaced and moves it onto the list
// (GameFolder::PutReplacement). A writer that was not committed removes its
// file.
class TextureListWriter {
public:
    TextureListWriter() = default;
    ~TextureListWriter();
    TextureListWriter(const TextureListWriter&) = delete;
    TextureListWriter& operator=(const TextureListWriter&) = delete;

    // `folder` must outlive the writer.
    bool Begin(const GameFolder& folder, const TextureBundle& bundle);
    bool Add(const std::wstring& relativePath);
    // False when the list could not be written completely, noted or moved
    // into place; the new file is gone then, unless the move itself happened.
    bool Commit();
    void Abandon() noexcept;

private:
    bool WriteBuffered();
    platform::NewFile file_;
    const GameFolder* folder_ = nullptr;  // while a list is being written
    std::string buffered_;
    bool failed_ = false;
};

// Calls `each` with every file the installed list names that passes the path
// rule, each once, where it is first listed, relative to the game folder with
// backslashes. Paths that differ only in ASCII letter case name one file, as
// on Windows and in the POSIX layer, and count as one. The list is read block
// by block, first for 32 bits of each path's key, to find the keys listed
// more than once (in as many readings as it takes to hold about a megabyte of
// keys at a time), then for the paths, of which only those with such a key
// are kept, to tell a repeat exactly. False when there is no list or it
// cannot be read; a list that fails on the last reading has had only some of
// its paths handed over.
bool ForEachListedTexture(const std::wstring& gameDir, const std::function<void(const std::wstring&)>& each);
// Whether the list at `gameDir` can be read to its end; `hasBytes` tells an
// empty file from one that holds anything.
bool ReadableTextureList(const std::wstring& gameDir, bool& hasBytes);

// Paths matched without regard to ASCII letter case, as Windows (and the
// POSIX layer) match file names: the paths of a new bundle, whose files an
// earlier list's removal must spare. Matched exactly, so that no path a
// bundle names can spare an older file that the new list does not name.
class TexturePathSet {
public:
    void Add(const std::wstring& relativePath);
    bool Contains(const std::wstring& relativePath) const;

private:
    NameSet paths_;  // folded, UTF-8
};

}  // namespace vt4
