// The texture steps as the tests drive them: an extraction into a game
// folder opened for it, and the installed list written and read whole.
#pragma once

#include <string>
#include <vector>

#include "core/change_log.h"
#include "core/game_folder.h"
#include "media/texture_bundle.h"

namespace vt4::test {

struct Extraction {
    bool ok = false;
    // Every entry's relative path (backslashes), in the bundle's order.
    std::vector<std::wstring> relativePaths;
    // The full path of every file noted as new, when no change record was
    // given (they are noted in one of the extraction's own then).
    std::vector<std::wstring> notedFiles;
    std::wstring log;  // everything the run log printed
};

// Extracts `bundle` into `gameDir`, opened for the step alone, each change
// noted in `changes` or, without it, in a record kept in memory.
Extraction ExtractInto(const std::wstring& gameDir, const TextureBundle& bundle, ChangeLog* changes = nullptr);

// The files below the texture folders of `gameDir`, relative with '/'.
std::vector<std::string> TextureFilesIn(const std::wstring& gameDir);

// The installed list written whole from `relativePaths` through its writer.
bool WriteListed(const GameFolder& folder, const TextureBundle& bundle, const std::vector<std::wstring>& relativePaths);
// Every path the installed list names, as ForEachListedTexture hands them over.
bool ReadListed(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths);

}  // namespace vt4::test
