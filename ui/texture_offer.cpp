#include "ui/texture_offer.h"

namespace vt4::ui {

// This build reads no bundle files: the window offers the textures as not
// found, and tells the user where the files belong.
TextureOffer FindTextureOffer(const std::wstring& directory) {
    (void)directory;
    return TextureOffer();
}

}  // namespace vt4::ui
