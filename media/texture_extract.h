// Installing a complete texture bundle: the parts are read in order on the
// calling thread, stored and LZMS entries are verified and written by 1 to 8
// decoder threads, which share out the copy entries once every other entry is
// written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/change_log.h"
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

// Installs every file of `bundle` below `gameDir` (the folder opened for the
// step alone), reporting the files and
// bytes written as the progress of the step "Upscaled textures".
// `relativePaths` receives the relative path of every entry (backslashes),
// `textureFiles` the full path of every file written. Each folder made, file written and existing file set
// aside is reported to `changes` first, when given (without it an existing
// file is overwritten). On failure it prints one "error: " line and returns
// false; the run rolls back what was reported.
bool ExtractTextureBundle(const std::wstring& gameDir, const TextureBundle& bundle,
                          std::vector<std::wstring>& relativePaths, SharedFileList& textureFiles,
                          ChangeLog* changes = nullptr, SharedFileList* keptAsBackup = nullptr);
// The same for the run, which needs neither the files written (its journal
// undoes them) nor the paths kept: `eachPath` receives the relative path of
// every entry as it is read, in the order of `relativePaths` above, and
// writes the installed list with it; its false fails the extraction with
// "could not write" and the list's name.
bool ExtractTextureBundle(const std::wstring& gameDir, const TextureBundle& bundle,
                          const std::function<bool(const std::wstring&)>& eachPath, ChangeLog* changes,
                          SharedFileList* keptAsBackup = nullptr);
// The same in the run's game folder, every change through it (and noted in
// its change log).
bool ExtractTextureBundle(const GameFolder& folder, const TextureBundle& bundle,
                          const std::function<bool(const std::wstring&)>& eachPath,
                          SharedFileList* keptAsBackup = nullptr);

}  // namespace vt4
