// Installing a complete texture bundle: the parts are read in order on the
// calling thread, stored and LZMS entries are verified and written by 1 to 8
// decoder threads, which share out the copy entries once every other entry is
// written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/game_folder.h"
#include "core/shared_file_list.h"
#include "media/texture_bundle.h"

namespace vt4 {

// Most bytes of entry data waiting for a decoder at once (beside the limit of
// 32 jobs); one job always goes through, however large.
// Why no texture can be installed where the system has no LZMS decompressor
// (cabinet.dll without the Compression API: Windows 7, Wine, Proton).
inline constexpr wchar_t TexturesNeedWindows8[] = L"the textures need Windows 8 or later (cabinet.dll compression)";

inline constexpr std::uint64_t MaxQueuedTextureBytes = sizeof(void*) >= 8 ? 512ull << 20 : 128ull << 20;

// Installs every file of `bundle` in the run's game folder, every change
// through it and noted first in its change log, reporting the files and
// bytes written as the progress of the step "Upscaled textures". A file in
// the way that the installed list does not name is the user's own: kept as a
// backup when it has none yet, which `keptAsBackup` receives when given; any
// other is set aside.
// `eachPath` receives the relative path (backslashes) of every entry as it is
// read, in the bundle's order, and writes the installed list with it; its
// false fails the extraction with "could not write" and the list's name. On
// failure it prints one "error: " line and returns false; the run rolls back
// what was noted.
bool ExtractTextureBundle(const GameFolder& folder, const TextureBundle& bundle,
                          const std::function<bool(const std::wstring&)>& eachPath,
                          SharedFileList* keptAsBackup = nullptr);

}  // namespace vt4
