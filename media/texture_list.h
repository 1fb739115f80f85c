// The installed texture list "vt4patch-textures.txt": the only memory of which
// files belong to the installed textures, and their removal through it.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "media/texture_bundle.h"
#include "media/texture_extract.h"

namespace vt4 {

// Writes the list: a comment line naming the bundle, then each relative path,
// CR LF after every line. False when it could not be written completely.
bool WriteTextureList(const std::wstring& gameDir, const TextureBundle& bundle,
                      const std::vector<std::wstring>& relativePaths);
// The same from the lines after the comment line, as ExtractTextureBundle
// makes them.
bool WriteTextureListLines(const std::wstring& gameDir, const TextureBundle& bundle, const std::string& lines);
// Calls `each` with every relative path of such lines (UTF-8, CR LF after
// each), as a wide string, in their order.
void ForEachListLine(const std::string& lines, const std::function<void(std::wstring)>& each);

// The files the installed list names that pass the path rule, each once, in
// the list's order, relative to the game folder with backslashes. False when
// there is no list or it cannot be read.
bool ReadTextureList(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths);

// Deletes every listed file that passes the path rule and is not in `keep`,
// then the folders that became empty; without `keep` the list goes too.
// Prints "Removed %d upscaled texture file(s)" when it deleted any. With
// `setAside`, files are reported to it and moved to their name with
// TextureAsideSuffix instead of being deleted (and their folders stay), so
// that a run failing later can put them back; the run deletes them once it
// has succeeded.
void RemoveInstalledTextures(const std::wstring& gameDir, const std::set<std::wstring>* keep,
                             ChangeLog* setAside = nullptr);

}  // namespace vt4
