// What the window knows of the texture bundle files next to the program: the
// checkbox's texts and whether the textures can be chosen come from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt4::ui {

struct TextureOffer {
    bool complete = false;       // every part is there and fully downloaded
    std::size_t partsFound = 0;  // part files found; 0 when none
    std::uint64_t unpackedBytes = 0;
    std::wstring problem;         // why a found bundle is not complete
    bool noDecompressor = false;  // complete, but the system cannot decode it
    bool underWine = false;       // the program runs under Wine

    // The textures can be installed from it.
    bool Offered() const { return complete && !noDecompressor; }
};

// The bundle found in `directory` (the program's own folder), read once at
// start-up, and whether the system has the decompressor it needs: the
// window says so before the install is started, as the install decides.
TextureOffer FindTextureOffer(const std::wstring& directory);

}  // namespace vt4::ui
