// What the window knows of the texture bundle files next to the program: the
// checkbox's texts and whether the textures can be chosen come from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt4::ui {

struct TextureOffer {
    bool complete = false;         // every part is there and fully downloaded
    std::size_t partsFound = 0;    // part files found; 0 when none
    std::uint64_t unpackedBytes = 0;
    std::wstring problem;          // why a found bundle is not complete
};

// The bundle found in `directory` (the program's own folder), read once at
// start-up.
TextureOffer FindTextureOffer(const std::wstring& directory);

}  // namespace vt4::ui
